#include "app/widgets/dropdown.h"

#include "app/theme.h"
#include "app/widgets/icons.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

Dropdown::Dropdown(const QStringList& options, const QString& value, std::function<void(const QString&)> onPick,
                   int height, QWidget* parent)
    : QComboBox(parent)
{
    addItems(options);
    setCurrentIndex(std::max<qsizetype>(0, options.indexOf(shownValue(options, value))));
    setFixedHeight(height);
    setFont(AppTheme::sansFont(13));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    setStyleSheet(QStringLiteral(
        "QComboBox { background: #FFFFFF; border: 1px solid #D1CEC2; border-radius: 10px;"
        " padding: 0 10px; color: #141413; }"
        "QComboBox:focus { border-color: #D97757; }"
        "QComboBox::drop-down { border: none; width: 24px; }"
        "QComboBox QAbstractItemView { background: #FFFFFF; color: #141413; selection-background-color: #F0EEE6;"
        " selection-color: #141413; border: 1px solid #E3E0D5; }"));
    connect(this, &QComboBox::activated, this, [this, onPick = std::move(onPick)](int index) {
        const QString text = itemText(index);
        if (!text.isEmpty() && onPick)
            onPick(text);
    });
}

QString Dropdown::shownValue(const QStringList& options, const QString& value)
{
    if (options.contains(value))
        return value;
    return options.isEmpty() ? QString() : options.first();
}

bool Dropdown::pick(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    emit activated(index);
    return true;
}

void Dropdown::paintEvent(QPaintEvent*)
{
    // As the combo box draws itself, but a text longer than the box ends in an ellipsis
    // instead of being cut off mid-word.
    QStylePainter stylePainter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    stylePainter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    stylePainter.drawControl(QStyle::CE_ComboBoxLabel, option);
    stylePainter.end();
    // The style sheet hides the native arrow; the kit draws its own.
    QPainter painter(this);
    painter.setFont(AppTheme::iconFont(20));
    painter.setPen(AppTheme::color(AppTheme::muted));
    painter.drawText(QRect(width() - 30, 0, 24, height()), Qt::AlignCenter, QString(QChar(Icons::expandMore)));
}
