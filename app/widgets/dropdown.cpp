/*
 * Shows one choice among texts and reports a user's pick through onPick. A kept value absent from
 * the options gets an extra disabled entry at index 0, and missing_ records this, so the activated
 * handler and pick() both refuse that index. Painting goes in two passes: the style draws the box
 * and the shortened text, then the arrow is drawn over it by hand.
 */
#include "app/widgets/dropdown.h"

#include "app/theme.h"
#include "app/widgets/icons.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Where the kit's arrow starts, counted from the box's right edge.
constexpr int kArrowLeftFromRight = 30;

bool isMissing(const QStringList& options, const QString& value)
{
    // An empty option list does not count as missing: the box then stays blank rather than marked.
    return !options.isEmpty() && !options.contains(value);
}

}  // namespace

Dropdown::Dropdown(const QStringList& options, const QString& value, std::function<void(const QString&)> onPick,
                   int height, QWidget* parent)
    : QComboBox(parent), missing_(isMissing(options, value))
{
    addItems(options);
    if (missing_) {
        // Shown as the first entry, which the list offers but does not let anyone pick.
        insertItem(0, missingValueLabel(value));
        if (auto* items = qobject_cast<QStandardItemModel*>(model()))
            items->item(0)->setEnabled(false);
        setItemData(0, AppTheme::color(AppTheme::danger), Qt::ForegroundRole);
        setCurrentIndex(0);
    } else {
        // With no options indexOf gives -1, which leaves nothing selected.
        setCurrentIndex(static_cast<int>(options.indexOf(value)));
    }
    // Set before the style sheet, whose [missing="true"] rule reads the property when it is
    // applied.
    setProperty("missing", missing_);
    setFixedHeight(height);
    setFont(AppTheme::sansFont(13));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The width hint follows the 4-character minimum, not the longest option, so a long name does
    // not widen the form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    setStyleSheet(QStringLiteral(
        "QComboBox { background: #FFFFFF; border: 1px solid #D1CEC2; border-radius: 10px;"
        " padding: 0 10px; color: #141413; }"
        "QComboBox[missing=\"true\"] { color: #BF4D43; }"
        "QComboBox:focus { border-color: #D97757; }"
        "QComboBox::drop-down { border: none; width: 24px; }"
        "QComboBox QAbstractItemView { background: #FFFFFF; color: #141413; selection-background-color: #F0EEE6;"
        " selection-color: #141413; border: 1px solid #E3E0D5; }"));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so filling the
    // box calls no handler.
    connect(this, &QComboBox::activated, this, [this, onPick = std::move(onPick)](int index) {
        const QString text = itemText(index);
        if (missing_ && index == 0)
            return;
        if (!text.isEmpty() && onPick)
            onPick(text);
    });
}

QString Dropdown::missingValueLabel(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Не выбрано") : value + QStringLiteral(" — нет в списке");
}

QString Dropdown::shownValue(const QStringList& options, const QString& value)
{
    // Mirrors the constructor's cases, so a change to one needs the other.
    if (options.contains(value))
        return value;
    return options.isEmpty() ? QString() : missingValueLabel(value);
}

bool Dropdown::pick(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly);
    if (index < 0 || (missing_ && index == 0))
        return false;
    setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted here to reach onPick.
    emit activated(index);
    return true;
}

void Dropdown::paintEvent(QPaintEvent*)
{
    // As QComboBox draws itself, but a value wider than the box ends with "…" instead of being
    // cut mid-letter.
    QStylePainter box(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    box.drawComplexControl(QStyle::CC_ComboBox, option);
    // The text may run up to the kit's own arrow.
    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A 200 px box with text starting at 10 gives 200 - 30 - 10 = 160 px, unless the style offers
    // more.
    const int room = std::max(text.width(), width() - kArrowLeftFromRight - text.left());
    option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, room);
    box.drawControl(QStyle::CE_ComboBoxLabel, option);
    // Ended before the next painter starts, since a widget takes one active painter at a time.
    box.end();
    // The style sheet hides the native arrow; the kit draws its own.
    QPainter painter(this);
    painter.setFont(AppTheme::iconFont(20));
    painter.setPen(AppTheme::color(AppTheme::muted));
    painter.drawText(QRect(width() - kArrowLeftFromRight, 0, 24, height()), Qt::AlignCenter, QString(QChar(Icons::expandMore)));
}
