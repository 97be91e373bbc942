#pragma once

// The open-checks dropdown of both register layouts: the transparent layer over the register's
// body that closes the dropdown on a tap outside the card, the white card with a soft shadow, and
// the card's rows.

#include "app/screens/kassa/register_forms.h"

#include <QWidget>
#include <functional>

class AppState;
class KassaController;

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

// A card with one row per open check ("Чек №3", the layout's second line, the active one tinted
// and ticked) and "＋  Создать новый чек" below a line. A row switches to its check, the last one
// adds a check and says so in a toast over `context`; both then call `close`.
DropdownCard* checksDropdownCard(RegisterLayout layout, const AppState& app, KassaController& controller, std::function<void()> close,
                                 QWidget* context);
