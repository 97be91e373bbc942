/*
 * Builds the register's clickable boxes, its text field and its two dialog frames around one
 * self-painted button. HoverBox turns mouse events into one of two outcomes, the stored action or
 * secondaryTapped(), and paints through paintHoverLook() from a HoverLook plus its hovered and
 * pressed state. The factory functions only vary look, size and layout; several start from
 * textBox() and then override its margins or size. The dialogs put such boxes into a content
 * widget and pass it to showAppDialog(). Their closing buttons are created with an empty action
 * and get the real one afterwards, because it needs the button's own pointer.
 */
#include "app/screens/kassa/kassa_desktop_controls.h"

#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Qt::transparent counts as a valid colour, so a look can switch its fill off on hover; only a
// default-constructed QColor falls back to the normal one.
QColor orNormal(const QColor& hover, const QColor& normal)
{
    return hover.isValid() ? hover : normal;
}

}  // namespace

// The action is read at each click, not bound here, so setOnTap() can replace it at any time; with
// an empty one a click does nothing.
HoverBox::HoverBox(const HoverLook& look, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), _look(look), _onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for instance in a text field.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) {
            auto action = _onTap;  // the action may rebuild the view that owns this box
            action();
        }
    });
}

// The hover state is kept, so a look set while the mouse is over the box shows in its hovered form
// at once. The layout is not touched.
void HoverBox::setLook(const HoverLook& look)
{
    _look = look;
    update();
}

void paintHoverLook(QPainter& painter, const QRect& rect, const HoverLook& look, bool hot)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = hot ? orNormal(look.hoverFill, look.fill) : look.fill;
    const QColor border = hot ? orNormal(look.hoverBorder, look.border) : look.border;
    // A hover width of 0 is a real value that removes the border; only a negative one means "as
    // normal".
    const qreal width = hot && look.hoverBorderWidth >= 0 ? look.hoverBorderWidth : look.borderWidth;
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // stroke inside the rect. A hover shadow takes 1 px more left and right and 2 px at the
    // bottom. With a 1 px border in a 100 × 40 rect the hovered box ends at y = 37.5, and its
    // shadow, drawn 2 px lower, at 39.5, so nothing is cut off.
    const QRectF box = QRectF(rect).adjusted(width / 2 + (hot && look.hoverShadow ? 1 : 0), width / 2,
                                             -width / 2 - (hot && look.hoverShadow ? 1 : 0),
                                             -width / 2 - (hot && look.hoverShadow ? 2 : 0));
    if (hot && look.hoverShadow) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(0x14141413));
        painter.drawRoundedRect(box.translated(0, 2), look.radius, look.radius);
    }
    painter.setBrush(fill);
    // Qt draws a pen of width 0 as a one-pixel line, so having no border needs Qt::NoPen.
    painter.setPen(width > 0 && border.alpha() > 0 ? QPen(border, width) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, look.radius, look.radius);
    painter.restore();
}

// The pressed state counts as hot too, so a press shows even when no enter event came before it.
// The button's text() is not painted here; a visible label has to be a child widget.
void HoverBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintHoverLook(painter, rect(), _look, _hovered || isDown());
}

// The flag changes before the signal goes out, so a listener that calls isHovered() gets the new
// value; leaveEvent() keeps the same order.
void HoverBox::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    emit hoverChanged(true);
    QAbstractButton::enterEvent(event);
}

void HoverBox::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    emit hoverChanged(false);
    QAbstractButton::leaveEvent(event);
}

// Accepting the event keeps it from going on to the parent widgets, which could otherwise open a
// menu of their own.
void HoverBox::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit secondaryTapped();
}

// The base class runs first because it sets the down state that the timer checks. Only a left
// press with long press enabled starts the timer, which is created on first use and restarted by
// each later press.
void HoverBox::mousePressEvent(QMouseEvent* event)
{
    _held = false;
    QAbstractButton::mousePressEvent(event);
    if (!_longPress || event->button() != Qt::LeftButton)
        return;
    if (!_holdTimer) {
        _holdTimer = new QTimer(this);
        _holdTimer->setSingleShot(true);
        _holdTimer->setInterval(kLongPressMs);
        connect(_holdTimer, &QTimer::timeout, this, [this] {
            // The base class clears the down state when the pointer leaves the box, so a press
            // dragged outside is no long press. The time still runs from the press itself: leaving
            // at 200 ms and returning at 400 ms still fires at 500 ms.
            if (!isDown())
                return;
            _held = true;
            setDown(false);  // the release that follows is no tap
            emit secondaryTapped();
        });
    }
    _holdTimer->start();
}

// The timer stops before the base class emits the click, so a release after 300 ms is a plain tap
// with no long press following it. After a long press the button is no longer down, and the base
// class then emits no click.
void HoverBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (_holdTimer)
        _holdTimer->stop();
    QAbstractButton::mouseReleaseEvent(event);
    _held = false;
}

void HoverBox::mouseMoveEvent(QMouseEvent* event)
{
    // While the left button is held, the base class sets the down state again as soon as the
    // pointer moves inside the box, and the release would then click.
    if (_held) {
        event->accept();  // moving on after a long press must not turn it back into a tap
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

// The label ignores the mouse so that presses land on the box. Callers that need a small box reset
// the 10 px side margins through layout().
HoverBox* textBox(const QString& label, const TextStyle& style, const HoverLook& look, std::function<void()> onTap,
                  QWidget* parent)
{
    auto* box = new HoverBox(look, std::move(onTap), parent);
    box->setText(label);
    box->setAccessibleName(label);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 0, 10, 0);
    // The fonts have no full-width plus; the label draws the plain one, the name keeps the text.
    auto* text = new AppLabel(QString(label).replace(QChar(0xFF0B), QLatin1Char('+')), style, box);
    text->setObjectName(QStringLiteral("label"));
    text->setAlignment(Qt::AlignCenter);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text);
    return box;
}

// Border and padding add up to 14 px in both states, 1 + 13 normally and 2 + 12 with focus, so the
// text does not shift sideways when the ring thickens.
DesktopInput::DesktopInput(const QString& text, const QString& hint, QWidget* parent) : QLineEdit(text, parent)
{
    setPlaceholderText(hint);
    setFont(AppTheme::sansFont(13.5));
    setMinimumHeight(44);
    setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; color: #141413; border: 1px solid #D1CEC2;"
                                 " border-radius: 12px; padding: 0px 13px; }"
                                 "QLineEdit:focus { border: 2px solid #D97757; padding: 0px 12px; }"));
}

HoverBox* qtyStepButton(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* box = textBox(label, AppTheme::sans({.size = 14.5, .weight = 700}),
                        {.fill = AppTheme::color(AppTheme::tile), .hoverFill = AppTheme::color(AppTheme::line)},
                        std::move(onTap), parent);
    box->setFixedHeight(46);
    // Expanding lets buttons in the same row share its width; the height stays as set above.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// Lays out its own label instead of using textBox(), whose side margins of 10 px each would leave
// 1 px of the 21 for the sign.
HoverBox* miniButton(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* box = new HoverBox({.fill = AppTheme::color(AppTheme::white),
                              .hoverFill = AppTheme::color(AppTheme::tile),
                              .border = AppTheme::color(AppTheme::border),
                              .borderWidth = 1,
                              .radius = 6},
                             std::move(onTap), parent);
    box->setText(label);
    box->setAccessibleName(label);
    box->setFixedSize(21, 21);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new AppLabel(label, AppTheme::sans({.size = 12, .weight = 700, .color = AppTheme::color(AppTheme::muted)}), box);
    text->setAlignment(Qt::AlignCenter);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text);
    return box;
}

HoverBox* squareButton(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* box = textBox(label, AppTheme::sans({.size = 18}),
                        {.fill = AppTheme::color(AppTheme::white),
                         .hoverFill = AppTheme::color(AppTheme::tile),
                         .border = AppTheme::color(AppTheme::border),
                         .borderWidth = 1,
                         .radius = 12},
                        std::move(onTap), parent);
    box->layout()->setContentsMargins(0, 0, 0, 0);
    box->setFixedSize(50, 50);
    return box;
}

// The selection is settled at creation, so a changed choice needs new chips. A selected chip names
// no hover fill and keeps its accent colour under the mouse. The "selected" property makes the
// state readable from outside.
HoverBox* chipButton(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
{
    const HoverLook look = selected ? HoverLook{.fill = AppTheme::color(AppTheme::accent), .radius = 10}
                                    : HoverLook{.fill = AppTheme::color(AppTheme::white),
                                                .hoverFill = AppTheme::color(AppTheme::tile),
                                                .border = AppTheme::color(AppTheme::line),
                                                .borderWidth = 1,
                                                .radius = 10};
    auto* box = textBox(label,
                        AppTheme::sans({.size = 13.5, .weight = 600,
                                        .color = AppTheme::color(selected ? AppTheme::white : AppTheme::muted)}),
                        look, std::move(onTap), parent);
    box->setProperty("selected", selected);
    box->setFixedHeight(36);
    return box;
}

HoverBox* dangerBar(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* box = textBox(label, AppTheme::sans({.size = 14.5, .weight = 600, .color = AppTheme::color(AppTheme::danger)}),
                        {.fill = AppTheme::color(AppTheme::dangerBg), .hoverFill = AppTheme::color(0xFFF3DAD6)},
                        std::move(onTap), parent);
    box->setFixedHeight(48);
    return box;
}

// The normal fill is left transparent, so the row shows whatever it lies on until it is hovered.
// The label takes all spare width, which keeps the chevron at the right edge.
HoverBox* menuRow(const MenuRowSpec& spec, std::function<void()> onTap, QWidget* parent)
{
    auto* box = new HoverBox({.hoverFill = AppTheme::color(AppTheme::background), .radius = 0}, std::move(onTap), parent);
    box->setText(spec.label);
    box->setAccessibleName(spec.label);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (spec.dividerAbove)
        column->addWidget(hairline(box));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* tile = new AppLabel(spec.icon, AppTheme::sans({.size = 16}), box);
    tile->setFont(AppTheme::emojiFont(16));
    tile->setFixedSize(34, 34);
    tile->setAlignment(Qt::AlignCenter);
    // QColor::name() yields #RRGGBB without alpha, so a translucent iconBg comes out opaque.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(spec.iconBg.name()));
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile);
    auto* label = new AppLabel(spec.label, AppTheme::sans({.size = 14.5, .weight = 500, .color = spec.labelColor}), box);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    auto* chevron = new IconLabel(Icons::chevronRight, 20, AppTheme::color(AppTheme::faint), box);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    column->addLayout(row);
    return box;
}

// `body` becomes a child of the content widget and shares its lifetime; the caller must not delete
// it or place it elsewhere.
RouteResult showDesktopDialog(QWidget* context, const QString& title, QWidget* body)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("desktopDialog"));
    content->setAccessibleName(title);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* titleLabel = new AppLabel(title, AppTheme::serif(700, 20), content);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setWordWrap(true);
    header->addWidget(titleLabel, 1);
    HoverBox* close = textBox(QStringLiteral("✕"), AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}),
                              {.fill = AppTheme::color(AppTheme::tile), .hoverFill = AppTheme::color(AppTheme::line),
                               .radius = 8},
                              {}, content);
    close->layout()->setContentsMargins(0, 0, 0, 0);
    close->setFixedSize(30, 30);
    close->setOnTap([close] { ModalRoute::closeFrom(close); });
    // Top alignment keeps the "✕" beside the first line when a long title wraps.
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    body->setParent(content);
    column->addWidget(body);
    return showAppDialog(context, content, DialogOptions{.maxWidth = 440, .radius = 20});
}

// Confirming closes with true and "Отмена" with false, so the outcome reaches the route as a
// result besides the callback. An empty `onConfirm` is allowed.
RouteResult showDesktopConfirm(QWidget* context, const ConfirmSpec& spec, std::function<void()> onConfirm)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("desktopConfirm"));
    content->setAccessibleName(spec.title);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    auto* emoji = new AppLabel(spec.emoji, AppTheme::sans({.size = 34}), content);
    emoji->setFont(AppTheme::emojiFont(34));
    emoji->setAlignment(Qt::AlignCenter);
    column->addWidget(emoji);
    auto* title = new AppLabel(spec.title, AppTheme::serif(700, 20), content);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = new AppLabel(spec.text, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}), content);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(6);
    HoverBox* confirm = dangerBar(spec.confirmLabel, {}, content);
    // The callback lives inside the button's action. HoverBox runs a local copy of that action, so
    // `onConfirm` stays valid even if closing the dialog destroys the button.
    confirm->setOnTap([confirm, onConfirm = std::move(onConfirm)] {
        ModalRoute::closeFrom(confirm, true);
        if (onConfirm)
            onConfirm();
    });
    column->addWidget(confirm);
    HoverBox* cancel = textBox(QStringLiteral("Отмена"), AppTheme::sans({.size = 14.5, .weight = 600}),
                               {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                .border = AppTheme::color(AppTheme::border), .borderWidth = 1},
                               {}, content);
    cancel->setFixedHeight(48);
    cancel->setOnTap([cancel] { ModalRoute::closeFrom(cancel, false); });
    column->addWidget(cancel);
    return showAppDialog(context, content, DialogOptions{.maxWidth = 400, .radius = 20});
}

AppLabel* fieldCaption(const QString& text, QWidget* parent)
{
    return new AppLabel(text, AppTheme::sans({.size = 11, .weight = 700, .color = AppTheme::color(AppTheme::muted),
                                              .letterSpacing = 0.4}),
                        parent);
}
