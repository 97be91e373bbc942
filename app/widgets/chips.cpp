/*
 * Builds pill buttons from a ChipChoice and hands a tapped pill's key to onPick. A tap does not
 * move the selection by itself: the dark fill moves when setSelected is called with the new key.
 * Row and group share helpers that pair chips and keys by index, so the two lists must keep the
 * same order. The row also scrolls to its selected chip after setSelected and after a resize of
 * itself or its strip.
 */
#include "app/widgets/chips.h"

#include "app/theme.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/keep_in_view.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace {

constexpr QRgb kSelectedFill = 0xFF2D2C28;

// Wires the chips of a choice: each reports its key; keys default to the labels.
template <class Owner>
QList<Chip*> makeChips(Owner* owner, const ChipChoice& choice, const ChipLook& look, QStringList& keys,
                       QWidget* parent)
{
    // Fills the owner's own key list, which later lookups by index rely on.
    keys = choice.keys.isEmpty() ? choice.labels : choice.keys;
    QList<Chip*> chips;
    // The shorter list sets the count: 3 labels with 2 keys give 2 chips, so a chip's index is
    // valid in keys as well.
    for (int i = 0; i < choice.labels.size() && i < keys.size(); ++i) {
        auto* chip = new Chip(choice.labels.at(i), keys.at(i) == choice.selected, look, parent);
        chip->setObjectName(QStringLiteral("chip:") + keys.at(i));
        const QString key = keys.at(i);
        // The handler and key are copied because the ChipChoice may be gone by the time of a tap.
        QObject::connect(chip, &QAbstractButton::clicked, owner, [onPick = choice.onPick, key] {
            if (onPick)
                onPick(key);
        });
        chips.append(chip);
    }
    return chips;
}

void select(const QList<Chip*>& chips, const QStringList& keys, const QString& key)
{
    // Chips sharing the key are all selected, and an unknown key clears the selection.
    for (int i = 0; i < chips.size(); ++i)
        chips.at(i)->setSelected(keys.at(i) == key);
}

Chip* chipOf(const QList<Chip*>& chips, const QStringList& keys, const QString& key)
{
    // keys may be longer than chips, so a key found past the last chip gives null.
    const qsizetype index = keys.indexOf(key);
    return index >= 0 && index < chips.size() ? chips.at(index) : nullptr;
}

}  // namespace

Chip::Chip(const QString& label, bool selected, const ChipLook& look, QWidget* parent)
    : QAbstractButton(parent), selected_(selected), look_(look)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(AppTheme::sansFont(look.fontSize, 600));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so the text is not clipped: an advance of 40.3 with padding 13 gives 41 + 26 + 2
    // = 69.
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * look_.horizontalPadding + 2;
    const int height = look_.height > 0 ? look_.height : int(std::ceil(metrics.height())) + 2 * look_.verticalPadding;
    return QSize(width, height);
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the border sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(kSelectedFill));
    } else {
        painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
        painter.setBrush(AppTheme::color(isDown() ? AppTheme::tile : AppTheme::white));
    }
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(selected_ ? QColor(Qt::white) : AppTheme::color(AppTheme::muted));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

ChipRow::ChipRow(const ChipChoice& choice, const ChipLook& look, QWidget* parent)
    : QScrollArea(parent), selected_(choice.selected)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(look.spacing);
    chips_ = makeChips(this, choice, look, keys_, strip);
    for (Chip* chip : chips_)
        line->addWidget(chip);
    line->addStretch(1);
    setWidget(strip);
    strip->setAutoFillBackground(false);  // setWidget turned it on: the page shows through
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Taken from the first chip, as the chips share one look and font; an empty row falls back to
    // look.height.
    setFixedHeight(chips_.isEmpty() ? look.height : chips_.first()->sizeHint().height());
}

void ChipRow::setSelected(const QString& key)
{
    selected_ = key;
    select(chips_, keys_, key);
    bringSelectedIntoView();
}

bool ChipRow::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area first takes the strip's new width into its range.
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::Resize)
        bringSelectedIntoView();
    return handled;
}

void ChipRow::resizeEvent(QResizeEvent* event)
{
    // The base class updates the scroll range first; scrolling before that could stop short at the
    // old range.
    QScrollArea::resizeEvent(event);
    bringSelectedIntoView();
}

void ChipRow::bringSelectedIntoView()
{
    scrollToShow(this, chip(selected_));
}

Chip* ChipRow::chip(const QString& key) const
{
    return chipOf(chips_, keys_, key);
}

QSize ChipRow::sizeHint() const
{
    return QSize(widget() ? widget()->sizeHint().width() : 0, height());
}

QSize ChipRow::minimumSizeHint() const
{
    // Zero width lets a narrow page shrink the row below its strip, which then scrolls.
    return QSize(0, height());
}

ChipGroup::ChipGroup(const ChipChoice& choice, const ChipLook& look, QWidget* parent)
    : QWidget(parent), selected_(choice.selected)
{
    auto* flow = new FlowLayout(this, look.spacing);
    chips_ = makeChips(this, choice, look, keys_, this);
    for (Chip* chip : chips_)
        flow->addWidget(chip);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width makes the parent layout ask how tall the wrapped lines are at the width it
    // gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipGroup::setSelected(const QString& key)
{
    selected_ = key;
    select(chips_, keys_, key);
}

Chip* ChipGroup::chip(const QString& key) const
{
    return chipOf(chips_, keys_, key);
}

ChipLook wrappingChipLook()
{
    // Height 0 makes Chip::sizeHint work from the text: 15 px of text gives 15 + 2 * 7 = 29.
    return ChipLook{.height = 0, .horizontalPadding = 12, .verticalPadding = 7, .fontSize = 12, .spacing = 6};
}
