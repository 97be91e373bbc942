#pragma once

// The building blocks of the desktop register: a clickable box that knows when the mouse is over
// it, the dialog frame with a title row and "✕", the text field, the stepper, small and square
// buttons, the menu row and the confirmation dialog. Every tappable block carries its label as
// accessible name, so tests and assistive tools find it.

#include "app/theme.h"
#include "app/widgets/hairline.h"
#include "app/widgets/route_result.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <functional>

class QPainter;
class QTimer;

// How a HoverBox is drawn, normally and under the mouse. An invalid hover colour keeps the normal.
struct HoverLook {
    QColor fill = Qt::transparent;
    QColor hoverFill{};
    QColor border = Qt::transparent;
    QColor hoverBorder{};
    qreal borderWidth = 0;
    qreal hoverBorderWidth = -1;  // below 0: as borderWidth
    qreal radius = 12;
    bool hoverShadow = false;
};

// Draws the box of `look` over `rect`, as hovered or pressed when `hot`.
void paintHoverLook(QPainter& painter, const QRect& rect, const HoverLook& look, bool hot);

// A rounded box that reacts to the mouse: the look changes while hovered, the hand cursor shows,
// a left click runs the action and a right click emits secondaryTapped(); so does a long press
// where it is switched on, and that press then runs no action. Children are laid out by a layout
// set on it; labels inside pass their clicks on to the box.
class HoverBox : public QAbstractButton {
    Q_OBJECT
public:
    // How long a press must be held to count as a long press.
    static constexpr int kLongPressMs = 500;

    explicit HoverBox(const HoverLook& look = {}, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setLook(const HoverLook& look);
    const HoverLook& look() const { return _look; }
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    bool isHovered() const { return _hovered; }
    void setLongPressEnabled(bool enabled) { _longPress = enabled; }

signals:
    void secondaryTapped();
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    HoverLook _look;
    std::function<void()> _onTap;
    bool _hovered = false;
    bool _longPress = false;
    bool _held = false;  // this press became a long press
    QTimer* _holdTimer = nullptr;
};

// A HoverBox holding one centred text label. `name` is set as text and accessible name.
HoverBox* textBox(const QString& label, const TextStyle& style, const HoverLook& look, std::function<void()> onTap,
                  QWidget* parent = nullptr);

// The desktop text field: white, rounded 12, a 1 px ring that turns into a 2 px accent ring
// while focused. It filters nothing.
class DesktopInput : public QLineEdit {
    Q_OBJECT
public:
    explicit DesktopInput(const QString& text = {}, const QString& hint = {}, QWidget* parent = nullptr);
};

// A stepper button: an equal share of its row, 46 px high, light grey, darker under the mouse.
HoverBox* qtyStepButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
// The small "−"/"+" of a line row: 21 × 21 px with a thin ring.
HoverBox* miniButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
// A square 50 × 50 px button of the check's action row.
HoverBox* squareButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
// A chip: accent-filled with white text when selected, white with grey text otherwise.
HoverBox* chipButton(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
// A full-width 48 px bar in the error colours (deleting a table or a hall).
HoverBox* dangerBar(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

// One entry of a menu: the emoji on a 34 × 34 tile, the label and a chevron; a divider above it
// when asked.
struct MenuRowSpec {
    QString icon;
    QString label;
    QColor labelColor = AppTheme::color(AppTheme::ink);
    bool dividerAbove = false;
    QColor iconBg = AppTheme::color(AppTheme::tile);
};
HoverBox* menuRow(const MenuRowSpec& spec, std::function<void()> onTap, QWidget* parent = nullptr);

// The desktop dialog: a title row (serif, bold, 20) with a "✕" that closes it, then `body`,
// at most 440 px wide; a tap outside closes it. The body closes it with ModalRoute::closeFrom.
RouteResult showDesktopDialog(QWidget* context, const QString& title, QWidget* body);

// The desktop confirmation: the emoji, the title, the text, a red confirm button and "Отмена".
// The confirm button closes the dialog and then runs the action.
struct ConfirmSpec {
    QString emoji;
    QString title;
    QString text;
    QString confirmLabel;
};
RouteResult showDesktopConfirm(QWidget* context, const ConfirmSpec& spec, std::function<void()> onConfirm);

// A caption in grey capitals above a dialog's field.
class AppLabel;
AppLabel* fieldCaption(const QString& text, QWidget* parent = nullptr);
