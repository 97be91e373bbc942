#pragma once

// A row of a list card that takes a tap: no box of its own (the card draws the box and the
// dividers), only a tint while pressed. Its content is laid out in `row()`.

#include <QAbstractButton>
#include <functional>

class QHBoxLayout;

class TapRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapRow(std::function<void()> onTap, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};
