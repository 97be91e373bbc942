#pragma once

// The pieces of the open-checks dropdown that both register layouts share: the transparent layer
// over the register's body that closes the dropdown on a tap outside the card, and the white card
// with a soft shadow that holds the rows.

#include <QWidget>
#include <functional>

class DropdownLayer : public QWidget {
    Q_OBJECT
public:
    DropdownLayer(std::function<void()> onOutside, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onOutside;
};

class DropdownCard : public QWidget {
    Q_OBJECT
public:
    explicit DropdownCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
