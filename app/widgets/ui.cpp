/*
 * Implements the shared widgets of the screens: labels, a card, buttons, a badge, an empty block,
 * a captioned text field and a product thumbnail. The buttons share one base that runs the stored
 * action and is disabled while there is none; the subclasses add size and look. Button and card
 * actions are copied before they run, as an action may replace itself. The field wraps an editor
 * that it can swap for another kind, carrying text and focus across. The thumbnail paints an emoji
 * box until a picture is ready.
 */
#include "app/widgets/ui.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <QValidator>
#include <QtMath>
#include <QVBoxLayout>

#include "app/widgets/local_image_io.h"
#include "app/widgets/network_image.h"

namespace {

// Scales the alpha the colour already has instead of setting it: 0.5 at an opacity of 0.4 becomes
// 0.2, so a translucent theme colour stays lighter in proportion.
QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// One UTF-16 unit, so an icon code has to fit in 16 bits.
QString iconText(Icons::Icon icon)
{
    return QString(QChar(icon));
}

// The label and optional icon of a button, centred in `box`.
void paintButtonContent(QPainter& painter, const QRect& box, const QString& label, const QFont& font,
                        Icons::Icon icon, int iconSize, int gap, QColor color)
{
    const QFontMetrics metrics(font);
    const int iconWidth = icon != Icons::none ? iconSize + gap : 0;
    // Only the label gives way when the box is too narrow; the icon keeps its room. qMax covers a
    // box narrower than the icon, where the difference would be negative.
    const QString text = metrics.elidedText(label, Qt::ElideRight, qMax(0, box.width() - iconWidth));
    const int textWidth = metrics.horizontalAdvance(text);
    // In a box 200 px wide, an 18 px icon, a gap of 8 and a label of 100 start at (200 - 26 - 100)
    // / 2 = 37 from the left, which puts the label at 63.
    int x = box.left() + (box.width() - iconWidth - textWidth) / 2;
    painter.setPen(color);
    if (icon != Icons::none) {
        painter.setFont(AppTheme::iconFont(iconSize));
        painter.drawText(QRect(x, box.top(), iconSize, box.height()), Qt::AlignCenter, iconText(icon));
        x += iconWidth;
    }
    painter.setFont(font);
    painter.drawText(QRect(x, box.top(), textWidth + 1, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

// Must count the icon and its gap as paintButtonContent() does, or the size hints built on it
// would not match what is painted.
int contentWidth(const QString& label, const QFont& font, Icons::Icon icon, int iconSize, int gap)
{
    const int iconWidth = icon != Icons::none ? iconSize + gap : 0;
    return iconWidth + QFontMetrics(font).horizontalAdvance(label);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Labels

AppLabel::AppLabel(const QString& text, const TextStyle& style, QWidget* parent) : QLabel(parent)
{
    // QLabel would otherwise guess the format, and text that looks like markup would lose its
    // tags.
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(style);
}

void AppLabel::setTextStyle(const TextStyle& style)
{
    AppTheme::applyStyle(this, style);
}

// The icon is a glyph of the icon font, centred in a square of `size` pixels. setColor() recolours
// it through the palette, because QLabel draws its text in the WindowText colour.
IconLabel::IconLabel(Icons::Icon icon, int size, QColor color, QWidget* parent)
    : QLabel(parent), color_(color)
{
    setTextFormat(Qt::PlainText);
    setFont(AppTheme::iconFont(size));
    setAlignment(Qt::AlignCenter);
    setFixedSize(size, size);
    setIcon(icon);
    setColor(color);
}

void IconLabel::setIcon(Icons::Icon icon)
{
    setText(iconText(icon));
}

void IconLabel::setColor(QColor color)
{
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// AppCard

namespace {
// Room around the card's box for its shadow (offset 0/1, blur 3).
const QMargins kCardShadow(1, 0, 1, 2);
constexpr qreal kCardRadius = 16;
}  // namespace

AppCard::AppCard(QWidget* child, const QMargins& padding, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), padding_(padding)
{
    layout_->setSpacing(0);
    setPadding(padding);
    setChild(child);
}

// The layout makes the card the child's parent. The old child is deleted later, not at once, so it
// can be replaced from inside its own signal handler. Null empties the card; the same child again
// changes nothing.
void AppCard::setChild(QWidget* child)
{
    if (child_ == child)
        return;
    if (child_)
        child_->deleteLater();
    child_ = child;
    if (child_)
        layout_->addWidget(child_);
}

void AppCard::setPadding(const QMargins& padding)
{
    padding_ = padding;
    // The shadow's room is added to the padding, so the content keeps its distance from the
    // painted box and not from the widget's edge: a padding of 16 all round becomes 17, 16, 17 and
    // 18 px at the left, top, right and bottom.
    layout_->setContentsMargins(padding + kCardShadow);
}

// The action decides whether the card is interactive: without one it shows the arrow, takes no
// focus, paints no hover tint, and its handlers pass clicks and keys to the base class.
void AppCard::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void AppCard::setBorderColor(QColor color)
{
    borderColor_ = color;
    update();
}

void AppCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre line of the 1 px border in the middle of its pixels;
    // drawn on the edge, it would blur over two.
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(kCardShadow)).adjusted(0.5, 0.5, -0.5, -0.5);

    // A soft shadow under the box: a few widening rings that fade out.
    const QColor shadow = AppTheme::color(AppTheme::cardShadow);
    // Widest first: ring 2 reaches 1 px out at 0.4 of the shadow's alpha, ring 1 half a pixel at
    // 0.7, and ring 0 has the size of the box at 1.0. The white body then covers the middle and
    // leaves the rim and the 1 px drop below.
    for (int ring = 2; ring >= 0; --ring) {
        QPainterPath path;
        path.addRoundedRect(box.translated(0, 1).adjusted(-ring * 0.5, -ring * 0.5, ring * 0.5, ring * 0.5),
                            kCardRadius + ring * 0.5, kCardRadius + ring * 0.5);
        painter.fillPath(path, withAlpha(shadow, 1.0 - ring * 0.3));
    }

    QPainterPath body;
    body.addRoundedRect(box, kCardRadius, kCardRadius);
    painter.fillPath(body, Qt::white);
    if (onTap_ && (hovered_ || pressed_))
        painter.fillPath(body, withAlpha(AppTheme::color(AppTheme::ink), pressed_ ? 0.08 : 0.04));
    const QColor borderColor = borderColor_.isValid() ? borderColor_ : AppTheme::color(AppTheme::line);
    painter.setPen(QPen(borderColor, 1));
    painter.drawPath(body);
}

// Accepting the press makes the card the receiver of the matching release, even when the pointer
// has moved off it. Other presses go to the base class, which ignores them so that the parent gets
// them.
void AppCard::mousePressEvent(QMouseEvent* event)
{
    if (onTap_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press on the card, and the action runs only when it ends
    // inside, so dragging off cancels the tap.
    if (onTap_ && pressed_ && event->button() == Qt::LeftButton) {
        pressed_ = false;
        update();
        if (rect().contains(event->position().toPoint())) {
            // A local copy, because a tapped() listener or the action itself may replace onTap_
            // while it runs. pressed_ is already reset, and nothing of the card is touched after
            // the call.
            auto onTap = onTap_;
            emit tapped();
            onTap();
        }
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AppCard::keyPressEvent(QKeyEvent* event)
{
    // Acts on the key press, not on its release, and sends the signal and the action in the same
    // order as a tap.
    if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        auto onTap = onTap_;
        emit tapped();
        onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppCard::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void AppCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    // Leaving drops the press too, so a release that comes later does nothing.
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Buttons

KitButton::KitButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // clicked() covers the mouse, the keyboard and a programmatic click(), so one connection
    // serves them all.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may replace the button's action or close what holds it.
        if (auto onTap = onTap_)
            onTap();
    });
}

void KitButton::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    updateEnabled();
}

// In this base, having an action is what enables a button; PrimaryButton adds its loading state.
// The subclasses call it at the end of their constructors, so a button made without an action
// starts disabled.
void KitButton::updateEnabled()
{
    setEnabled(static_cast<bool>(onTap_));
    update();
}

void KitButton::setIconCode(Icons::Icon icon)
{
    icon_ = icon;
    // The icon is part of the preferred width of the labelled buttons, so the layout has to ask
    // for it again.
    updateGeometry();
    update();
}

// Full width lets the layout stretch the button. For the primary and secondary buttons it also
// lowers the minimum width, so a long label is elided instead of forcing the layout wide.
void KitButton::setFullWidth(bool fullWidth)
{
    fullWidth_ = fullWidth;
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void KitButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// PrimaryButton

namespace {
constexpr int kPrimaryHeight = 48;
constexpr int kPrimaryPadding = 24;
constexpr int kButtonIcon = 18;
QFont primaryFont() { return AppTheme::sansFont(15, 600); }
}  // namespace

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : KitButton(label, std::move(onTap), parent), spinTimer_(new QTimer(this))
{
    // A tick adds 8 degrees about every 16 ms, so a full turn takes 45 ticks, roughly 0.7 s.
    spinTimer_->setInterval(16);
    connect(spinTimer_, &QTimer::timeout, this, [this] {
        spinAngle_ = (spinAngle_ + 8) % 360;
        update();
    });
    updateEnabled();
}

void PrimaryButton::setColor(QColor color)
{
    color_ = color;
    update();
}

// Leaves the label and the stored action alone, so the size hint does not change and the button
// comes back as it was when loading ends.
void PrimaryButton::setLoading(bool loading)
{
    if (loading_ == loading)
        return;
    loading_ = loading;
    updateEnabled();
}

void PrimaryButton::updateEnabled()
{
    // While loading the action is not wired: no click, no key press reaches it.
    setEnabled(hasAction() && !loading_);
    // The timer runs only while loading, so an idle button asks for no repaints of its own.
    if (loading_)
        spinTimer_->start();
    else
        spinTimer_->stop();
    update();
}

QColor PrimaryButton::currentFill() const
{
    // Asked before isEnabled(), since loading disables the button too: a loading one gets 0.75 of
    // its colour's alpha, not the 0.40 of one that is disabled for lack of an action.
    if (loading_)
        return withAlpha(color_, 0.75);
    if (!isEnabled())
        return withAlpha(color_, 0.40);
    return color_;
}

QSize PrimaryButton::sizeHint() const
{
    return QSize(contentWidth(text(), primaryFont(), icon_, kButtonIcon, 8) + 2 * kPrimaryPadding,
                 kPrimaryHeight);
}

QSize PrimaryButton::minimumSizeHint() const
{
    // A full-width button may shrink to 2 × 24 = 48 px and elide its label; the others ask for
    // room for the whole label.
    return QSize(fullWidth_ ? 2 * kPrimaryPadding : sizeHint().width(), kPrimaryHeight);
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(body, currentFill());
    if (isEnabled() && (hovered_ || isDown()))
        painter.fillPath(body, withAlpha(Qt::white, isDown() ? 0.16 : 0.08));
    if (hasFocus() && isEnabled())
        painter.strokePath(body, QPen(withAlpha(AppTheme::color(AppTheme::ink), 0.35), 2));

    if (loading_) {
        // The 20 px circle is pulled in by half of the 2.2 px pen, so the stroke stays inside it.
        const QRectF spinner(width() / 2.0 - 10 + 1.1, height() / 2.0 - 10 + 1.1, 20 - 2.2, 20 - 2.2);
        QPen pen(Qt::white, 2.2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // drawArc counts in sixteenths of a degree, anticlockwise; the negated start angle makes
        // the three-quarter arc turn clockwise.
        painter.drawArc(spinner, -spinAngle_ * 16, 270 * 16);
        return;
    }
    // Insets the content by half the padding that the size hint reserves, so a button up to 24 px
    // narrower than its hint still shows the whole label.
    paintButtonContent(painter, rect().adjusted(kPrimaryPadding / 2, 0, -kPrimaryPadding / 2, 0), text(),
                       primaryFont(), icon_, kButtonIcon, 8, Qt::white);
}

// SecondaryButton

namespace {
constexpr int kSecondaryHeight = 44;
constexpr int kSecondaryPadding = 20;
QFont secondaryFont() { return AppTheme::sansFont(14, 500); }
}  // namespace

SecondaryButton::SecondaryButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : KitButton(label, std::move(onTap), parent)
{
    updateEnabled();
}

void SecondaryButton::setTextColor(QColor color)
{
    textColor_ = color;
    update();
}

QSize SecondaryButton::sizeHint() const
{
    return QSize(contentWidth(text(), secondaryFont(), icon_, kButtonIcon, 6) + 2 * kSecondaryPadding,
                 kSecondaryHeight);
}

QSize SecondaryButton::minimumSizeHint() const
{
    return QSize(fullWidth_ ? 2 * kSecondaryPadding : sizeHint().width(), kSecondaryHeight);
}

void SecondaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(body, Qt::white);
    // An unset colour falls back to the theme's ink. The same colour tints the box on hover and
    // press and, at 0.38, draws the disabled label.
    const QColor ink = textColor_.isValid() ? textColor_ : AppTheme::color(AppTheme::ink);
    if (isEnabled() && (hovered_ || isDown()))
        painter.fillPath(body, withAlpha(ink, isDown() ? 0.08 : 0.04));
    const bool focusRing = hasFocus() && isEnabled();
    painter.setPen(QPen(focusRing ? AppTheme::color(AppTheme::accent) : AppTheme::color(AppTheme::border),
                        focusRing ? 2 : 1));
    painter.drawPath(body);
    paintButtonContent(painter, rect().adjusted(kSecondaryPadding / 2, 0, -kSecondaryPadding / 2, 0), text(),
                       secondaryFont(), icon_, kButtonIcon, 6, isEnabled() ? ink : withAlpha(ink, 0.38));
}

// TextButton

TextButton::TextButton(const QString& label, std::function<void()> onTap, QColor color, QWidget* parent)
    : KitButton(label, std::move(onTap), parent), color_(color)
{
    updateEnabled();
}

void TextButton::setColor(QColor color)
{
    color_ = color;
    update();
}

void TextButton::setBold(bool bold)
{
    bold_ = bold;
    // The weight changes between 600 and 700, which can change the label's width and with it the
    // size hint.
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const
{
    // Reserves 24 px beside the content while painting insets it by only 12, so the label is
    // elided once the button is more than 12 px narrower than this.
    return QSize(contentWidth(text(), AppTheme::sansFont(14, bold_ ? 700 : 600), icon_, kButtonIcon, 6) + 24, 40);
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // Half the height as the radius gives a pill: 20 px at the preferred height of 40.
    body.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    if (isEnabled() && (hovered_ || isDown() || hasFocus()))
        painter.fillPath(body, withAlpha(color_, isDown() ? 0.14 : 0.08));
    paintButtonContent(painter, rect().adjusted(6, 0, -6, 0), text(), AppTheme::sansFont(14, bold_ ? 700 : 600),
                       icon_, kButtonIcon, 6, isEnabled() ? color_ : withAlpha(color_, 0.38));
}

// IconButton

IconButton::IconButton(Icons::Icon icon, std::function<void()> onTap, QColor color, QWidget* parent)
    : KitButton(QString(), std::move(onTap), parent), color_(color)
{
    icon_ = icon;
    updateEnabled();
}

void IconButton::setColor(QColor color)
{
    color_ = color;
    update();
}

QSize IconButton::sizeHint() const
{
    return QSize(40, 40);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover, press and focus share one round tint, so focus can be seen on a button that has no
    // border.
    if (isEnabled() && (hovered_ || isDown() || hasFocus())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(AppTheme::color(AppTheme::ink), isDown() ? 0.10 : 0.06));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    painter.setPen(isEnabled() ? color_ : withAlpha(color_, 0.38));
    painter.setFont(AppTheme::iconFont(24));
    painter.drawText(rect(), Qt::AlignCenter, iconText(icon_));
}

// ---------------------------------------------------------------------------------------------
// StatusBadge

namespace {
QFont badgeFont() { return AppTheme::sansFont(12, 600); }
}  // namespace

StatusBadge::StatusBadge(const QString& label, QColor foreground, QColor background, QWidget* parent)
    : QWidget(parent), label_(label), foreground_(foreground), background_(background)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusBadge* StatusBadge::success(const QString& label, QWidget* parent)
{
    return new StatusBadge(label, AppTheme::color(AppTheme::success), AppTheme::color(AppTheme::successBg), parent);
}

StatusBadge* StatusBadge::danger(const QString& label, QWidget* parent)
{
    return new StatusBadge(label, AppTheme::color(AppTheme::danger), AppTheme::color(AppTheme::dangerBg), parent);
}

StatusBadge* StatusBadge::warning(const QString& label, QWidget* parent)
{
    return new StatusBadge(label, AppTheme::color(AppTheme::warning), AppTheme::color(AppTheme::warningBg), parent);
}

void StatusBadge::setLabel(const QString& label)
{
    label_ = label;
    updateGeometry();
    update();
}

QSize StatusBadge::sizeHint() const
{
    return sizeFor(label_);
}

// Needs no badge widget, so code that draws badges through paint() can reserve the room. Rounding
// up and adding 22 px, against the 20 px that paint() takes off, keeps the label whole at this
// size: a label 41.3 px wide gives 42 + 22 = 64, which leaves 44 for it.
QSize StatusBadge::sizeFor(const QString& label)
{
    const QFontMetricsF metrics(badgeFont());
    return QSize(qCeil(metrics.horizontalAdvance(label)) + 22, qCeil(metrics.height()) + 8);
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), label_, foreground_, background_);
}

void StatusBadge::paint(QPainter& painter, const QRect& rect, const QString& label, QColor foreground, QColor background)
{
    // The render hint, pen and font change below; saving them hands the caller's painter back as
    // it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter.fillPath(pill, background);
    painter.setPen(foreground);
    painter.setFont(badgeFont());
    painter.drawText(rect.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(badgeFont()).elidedText(label, Qt::ElideRight, rect.width() - 20));
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// EmptyState

EmptyState::EmptyState(const QString& emoji, const QString& title, const QString& subtitle,
                       const QString& actionLabel, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    // This stretch and the equal one at the end keep the block in the middle of the height.
    layout->addStretch(1);

    auto* emojiLabel = new AppLabel(emoji, TextStyle{AppTheme::emojiFont(48), AppTheme::color(AppTheme::ink)}, this);
    emojiLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(emojiLabel);
    layout->addSpacing(12);

    auto* titleLabel = new AppLabel(title, AppTheme::sans({.size = 17, .weight = 600}), this);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addSpacing(6);

    auto* subtitleLabel =
        new AppLabel(subtitle, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted), .height = 1.4}), this);
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);
    layout->addWidget(subtitleLabel);

    // Without a label there is no button and the action is dropped; a label without an action
    // gives a disabled button.
    if (!actionLabel.isEmpty()) {
        layout->addSpacing(18);
        actionButton_ = new PrimaryButton(actionLabel, std::move(action), this);
        layout->addWidget(actionButton_, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

// ---------------------------------------------------------------------------------------------
// LabeledField

namespace {

// The white rounded box of a field; its border follows the focus of the editor inside.
class FieldFrame : public QWidget {
public:
    explicit FieldFrame(QWidget* parent) : QWidget(parent) {}
    // Set by LabeledField::updateFrame(), which also asks for the repaint; changing the value
    // alone paints nothing.
    bool focused = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = focused ? 2 : 1;
        // Pulled in by half the pen, 0.5 or 1 px, so either border stays inside the widget and its
        // outer edge does not move when focus comes.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, Qt::white);
        painter.setPen(QPen(AppTheme::color(focused ? AppTheme::accent : AppTheme::border), width));
        painter.drawPath(path);
    }
};

// Text sets no hint even in a multi-line field, while Default follows the kind of editor.
Qt::InputMethodHints hintsFor(LabeledField::Keyboard keyboard, bool multiLine)
{
    switch (keyboard) {
    case LabeledField::Keyboard::Number:
        return Qt::ImhDigitsOnly;
    case LabeledField::Keyboard::Decimal:
        return Qt::ImhFormattedNumbersOnly;
    case LabeledField::Keyboard::Phone:
        return Qt::ImhDialableCharactersOnly;
    case LabeledField::Keyboard::Email:
        return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case LabeledField::Keyboard::Multiline:
        return Qt::ImhMultiLine;
    case LabeledField::Keyboard::Text:
        return Qt::ImhNone;
    case LabeledField::Keyboard::Default:
        break;
    }
    return multiLine ? Qt::ImhMultiLine : Qt::ImhNone;
}

}  // namespace

LabeledField::LabeledField(const QString& caption, const Options& options, QWidget* parent)
    : QWidget(parent), options_(options), obscure_(options.obscure)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    caption_ = new AppLabel(caption, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), this);
    layout->addWidget(caption_);

    frame_ = new FieldFrame(this);
    auto* frameLayout = new QHBoxLayout(frame_);
    frameLayout->setContentsMargins(14, 0, 14, 0);
    frameLayout->setSpacing(6);
    layout->addWidget(frame_);

    // Owned by the field and not by an editor, because buildEditor() may delete one editor and
    // hand the validator to the next.
    if (options_.validator)
        options_.validator->setParent(this);
    buildEditor();
    if (options_.suffix)
        setSuffix(options_.suffix);
}

LabeledField::LabeledField(const QString& caption, const QString& hint, QWidget* parent)
    : LabeledField(caption, Options{.hint = hint}, parent)
{
}

// Makes the editor that fits the current state, at construction and again when setObscure() needs
// the other kind. The text moves over; the cursor position and the undo history go with the old
// editor. Afterwards exactly one of lineEdit_ and textEdit_ is set, and the other methods choose
// their branch by that.
void LabeledField::buildEditor()
{
    // Read before the old editor is deleted; on the first call there is none and the text is
    // empty.
    const QString text = this->text();
    delete lineEdit_;
    delete textEdit_;
    lineEdit_ = nullptr;
    textEdit_ = nullptr;

    auto* frameLayout = static_cast<QHBoxLayout*>(frame_->layout());
    // QPlainTextEdit has no password mode, so hidden text uses the single-line editor even when
    // maxLines is 3.
    const bool multiLine = !obscure_ && options_.maxLines > 1;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, AppTheme::color(AppTheme::ink));
    palette.setColor(QPalette::PlaceholderText, AppTheme::color(AppTheme::faint));
    // Lets the white rounded box painted by FieldFrame show through the editor.
    palette.setColor(QPalette::Base, Qt::transparent);

    QWidget* editor = nullptr;
    if (multiLine) {
        textEdit_ = new QPlainTextEdit(frame_);
        textEdit_->setFrameShape(QFrame::NoFrame);
        textEdit_->setPlaceholderText(options_.hint);
        textEdit_->setFont(AppTheme::sansFont(15));
        textEdit_->setPalette(palette);
        textEdit_->viewport()->setAutoFillBackground(false);
        textEdit_->document()->setDocumentMargin(0);
        // Tab moves on to the next field instead of going into the text.
        textEdit_->setTabChangesFocus(true);
        const int lines = options_.maxLines;
        // Adds 14 px above and below the lines, the same padding the single-line editor has: three
        // lines at a spacing of 18 px make 54 + 28 = 82 px.
        textEdit_->setFixedHeight(QFontMetrics(textEdit_->font()).lineSpacing() * lines + 28);
        textEdit_->setContentsMargins(0, 14, 0, 14);
        // Filled before the signal is connected, so a rebuild neither runs the formatters nor
        // reports a change.
        textEdit_->setPlainText(text);
        connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
            applyFormatters();
            emit textChanged(this->text());
        });
        editor = textEdit_;
    } else {
        lineEdit_ = new QLineEdit(frame_);
        lineEdit_->setFrame(false);
        // Hidden text is masked with "•" by the application's style (AppTheme).
        lineEdit_->setStyleSheet(
            QStringLiteral("QLineEdit { border: none; background: transparent; padding: 14px 0px; }"));
        lineEdit_->setPlaceholderText(options_.hint);
        lineEdit_->setFont(AppTheme::sansFont(15));
        lineEdit_->setPalette(palette);
        lineEdit_->setEchoMode(obscure_ ? QLineEdit::Password : QLineEdit::Normal);
        if (options_.validator)
            lineEdit_->setValidator(options_.validator);
        lineEdit_->setText(text);
        // textEdited reports typing but not setText(), so a value set by the program skips the
        // formatters in this editor.
        connect(lineEdit_, &QLineEdit::textEdited, this, [this] { applyFormatters(); });
        connect(lineEdit_, &QLineEdit::textChanged, this, &LabeledField::textChanged);
        connect(lineEdit_, &QLineEdit::returnPressed, this, &LabeledField::submitted);
        // Keeps the text and selection as they stood before the next edit, which the formatters
        // get as the old value. With "23" selected in "1234" that is start 1 and end 3; without a
        // selection both are the cursor. States passed through while applyFormatters() writes are
        // not recorded.
        auto remember = [this] {
            if (formatting_ || !lineEdit_)
                return;
            const int start = lineEdit_->hasSelectedText() ? lineEdit_->selectionStart() : lineEdit_->cursorPosition();
            const int end = lineEdit_->hasSelectedText() ? lineEdit_->selectionEnd() : lineEdit_->cursorPosition();
            lastValue_ = {lineEdit_->text(), start, end};
        };
        connect(lineEdit_, &QLineEdit::cursorPositionChanged, this, remember);
        connect(lineEdit_, &QLineEdit::selectionChanged, this, remember);
        remember();
        editor = lineEdit_;
    }
    editor->setInputMethodHints(hintsFor(options_.keyboard, multiLine));
    editor->installEventFilter(this);
    // Index 0 keeps a rebuilt editor to the left of a suffix that is already in the frame.
    frameLayout->insertWidget(0, editor, 1);
    // Renewed with the editor, so that setFocus() on the field reaches the current one.
    setFocusProxy(editor);
}

// Passes an edit through the formatters in their order: each gets the same old value, lastValue_,
// and the result of the one before it. The outcome goes back into the editor if it differs and
// becomes the old value for the next edit.
void LabeledField::applyFormatters()
{
    if (formatting_ || options_.formatters.isEmpty())
        return;
    TextEditValue value;
    if (lineEdit_) {
        // Right after an edit nothing is selected, so the cursor stands for both ends.
        const int cursor = lineEdit_->cursorPosition();
        value = {lineEdit_->text(), cursor, cursor};
    } else {
        const QTextCursor cursor = textEdit_->textCursor();
        value = {textEdit_->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
    }
    const TextEditValue before = value;
    for (const InputFormatter& formatter : options_.formatters)
        value = formatter(lastValue_, value);
    // Writing to the editor raises its change signals again; the flag stops them from entering
    // this method a second time and from overwriting lastValue_ halfway.
    formatting_ = true;
    // An unchanged value is not written, since setting the text would clear the undo history and
    // move the cursor.
    if (value.text != before.text || value.selectionStart != before.selectionStart ||
        value.selectionEnd != before.selectionEnd) {
        const int length = static_cast<int>(value.text.size());
        // A formatter may return positions beyond the text it has shortened: 9 in a text of 6
        // characters becomes 6.
        const int start = qBound(0, value.selectionStart, length);
        const int end = qBound(0, value.selectionEnd, length);
        if (lineEdit_) {
            lineEdit_->setText(value.text);
            if (start == end)
                lineEdit_->setCursorPosition(start);
            else
                lineEdit_->setSelection(start, end - start);
        } else {
            textEdit_->setPlainText(value.text);
            QTextCursor cursor = textEdit_->textCursor();
            // The first call sets the anchor, the second takes the cursor to the end and leaves
            // the range between them selected; equal positions give a plain cursor.
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            textEdit_->setTextCursor(cursor);
        }
    }
    lastValue_ = value;
    formatting_ = false;
}

QString LabeledField::text() const
{
    if (lineEdit_)
        return lineEdit_->text();
    if (textEdit_)
        return textEdit_->toPlainText();
    return {};
}

void LabeledField::setText(const QString& text)
{
    if (lineEdit_)
        lineEdit_->setText(text);
    else if (textEdit_)
        textEdit_->setPlainText(text);
    // Moves the formatters' old value along, with the cursor taken to be at the end, so the next
    // typed character is compared with this text and not with the one before it.
    lastValue_ = {text, static_cast<int>(text.size()), static_cast<int>(text.size())};
}

// With maxLines of 1 the editor stays and only its echo mode changes. With more lines, hiding
// swaps the text editor for a line edit and showing swaps it back.
void LabeledField::setObscure(bool obscure)
{
    if (obscure_ == obscure)
        return;
    obscure_ = obscure;
    const bool wasMultiLine = textEdit_ != nullptr;
    const bool multiLine = !obscure_ && options_.maxLines > 1;
    if (wasMultiLine != multiLine) {
        // Taken before the rebuild, as the focused editor is deleted there and the new one starts
        // without focus.
        const bool hadFocus = focused_;
        buildEditor();
        if (hadFocus)
            setFocusToField();
    } else if (lineEdit_) {
        lineEdit_->setEchoMode(obscure_ ? QLineEdit::Password : QLineEdit::Normal);
    }
}

// Takes ownership of the widget and deletes the previous suffix at once; null just removes it. The
// right margin is 4 px beside a suffix and 14 px without one.
void LabeledField::setSuffix(QWidget* suffix)
{
    if (suffix_ == suffix)
        return;
    delete suffix_;
    suffix_ = suffix;
    auto* frameLayout = static_cast<QHBoxLayout*>(frame_->layout());
    if (suffix_) {
        suffix_->setParent(frame_);
        frameLayout->addWidget(suffix_, 0, Qt::AlignVCenter);
        frameLayout->setContentsMargins(14, 0, 4, 0);
    } else {
        frameLayout->setContentsMargins(14, 0, 14, 0);
    }
}

void LabeledField::setFocusToField()
{
    if (lineEdit_)
        lineEdit_->setFocus(Qt::OtherFocusReason);
    else if (textEdit_)
        textEdit_->setFocus(Qt::OtherFocusReason);
}

bool LabeledField::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lineEdit_ || watched == textEdit_) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Follows the editor only, so focus inside the suffix does not highlight the frame. The
        // event is passed on, because the editor still has to act on it.
        focused_ = event->type() == QEvent::FocusIn;
        updateFrame();
    }
    return QWidget::eventFilter(watched, event);
}

void LabeledField::updateFrame()
{
    static_cast<FieldFrame*>(frame_)->focused = focused_;
    frame_->update();
}

// ---------------------------------------------------------------------------------------------
// ProductThumb

QPixmap emojiBoxPixmap(const QString& emoji, int size, qreal radius, qreal devicePixelRatio)
{
    // Lists paint the same few emoji over and over: draw each box once.
    const QString key = QStringLiteral("emojiBox|%1|%2|%3|%4").arg(emoji).arg(size).arg(radius).arg(devicePixelRatio);
    // The key holds all four arguments, since a change in one of them changes the drawing.
    if (QPixmap cached; QPixmapCache::find(key, &cached))
        return cached;
    // Allocated in device pixels and then marked with the ratio, so the code below draws in
    // logical units: a size of 48 at a ratio of 2 gives 96 × 96 pixels.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.fillPath(path, AppTheme::color(AppTheme::tile));
    QFont font = AppTheme::emojiFont(size / 2.0);
    // The second family serves characters that the emoji font does not have, such as a plain
    // letter.
    font.setFamilies({QString::fromLatin1(AppTheme::emojiFamily), QString::fromLatin1(AppTheme::sansFamily)});
    painter.setFont(font);
    painter.setPen(AppTheme::color(AppTheme::ink));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter | Qt::TextSingleLine, emoji);
    // The painter has to let go of the pixmap before it is copied into the cache and returned.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

ProductThumb::ProductThumb(const QString& imagePath, const QString& emoji, int size, qreal radius, QWidget* parent)
    : QWidget(parent), size_(size), radius_(radius)
{
    setFixedSize(size, size);
    setImage(imagePath, emoji);
}

// Drops what was shown and settles empty paths and local files before it returns; a web picture
// comes later. pictureSettled() follows a download, good or failed, but is not sent for the other
// two.
void ProductThumb::setImage(const QString& imagePath, const QString& emoji)
{
    imagePath_ = imagePath;
    emoji_ = emoji;
    picture_ = QPixmap();
    // Stays the state for an empty path and for a local file that cannot be decoded.
    shows_ = Shows::Emoji;
    // Makes the downloads of earlier calls stale. If A was asked for as request 1 and then B as
    // request 2, a late A finds 2 here and leaves the widget alone.
    ++request_;
    const QString path = imagePath.trimmed();
    const qreal ratio = devicePixelRatioF();

    if (path.isEmpty()) {
        // Nothing to load: the emoji box at once.
    } else if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        shows_ = Shows::Loading;
        const quint64 request = request_;
        // The widget may be gone when the download ends; the pointer is null then.
        QPointer<ProductThumb> self(this);
        NetworkImage::load(QUrl(path), [self, request, ratio](const QImage& image) {
            if (!self || self->request_ != request)
                return;
            if (image.isNull()) {
                self->shows_ = Shows::Emoji;
            } else {
                self->picture_ = roundedCover(image, self->size_, self->radius_, ratio);
                self->shows_ = Shows::Picture;
            }
            self->update();
            emit self->pictureSettled();
        });
    } else if (auto picture = decodeLocalImage(path, size_, radius_, ratio)) {
        picture_ = *picture;
        shows_ = Shows::Picture;
    }
    update();
}

void ProductThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The loading state falls through to the emoji box too, so the square is not blank during a
    // download.
    if (shows_ == Shows::Picture && !picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    else
        paintEmojiBox(painter);
}

void ProductThumb::paintEmojiBox(QPainter& painter)
{
    // Asks for the pixel ratio at the time of painting, so the box stays sharp when the window
    // moves to a screen with another scale.
    painter.drawPixmap(0, 0, emojiBoxPixmap(emoji_, size_, radius_, devicePixelRatioF()));
}

// ---------------------------------------------------------------------------------------------

QWidget* centeredRow(QWidget* child, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // The layout makes the child a child of `row`, so it is deleted with it. The equal stretches
    // on both sides share the spare width.
    layout->addWidget(child);
    layout->addStretch(1);
    return row;
}
