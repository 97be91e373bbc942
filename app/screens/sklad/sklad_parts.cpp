/*
 * Builds the small styled widgets that the stock page and its forms are put together from, and the
 * day stamp for their records. These are free functions without shared state: each call makes new
 * widgets and returns the outermost one, or the column layout, without a parent of its own
 * choosing. The caller therefore has to place the returned widget in a layout or under a parent,
 * which then owns it.
 */
#include "app/screens/sklad/sklad_parts.h"

#include "app/screens/sklad/stock_balance.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

QString stockToday(const AppState& app)
{
    return stockDayStamp(app.now().date());
}

QLabel* columnHead(const QString& text, Qt::Alignment alignment)
{
    auto* label = new AppLabel(text.toUpper(), AppTheme::sans({.size = 9.5, .weight = 700, .color = AppTheme::color(AppTheme::faint), .letterSpacing = 0.4}));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QLineEdit* numberCell(const QString& text, std::function<void(const QString&)> onChange, const QString& hint, int height)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setFixedHeight(height);
    edit->setFont(AppTheme::sansFont(12.5));
    edit->setStyleSheet(QStringLiteral("QLineEdit{background:#FFFFFF;border:1px solid #D1CEC2;border-radius:8px;padding:0 6px;}"
                                       "QLineEdit:focus{border:1.5px solid #D97757;}"));
    // textEdited fires for typing but not for setText(), so filling the cell from code never
    // reaches onChange. The callback is called without a check, so it must not be an empty
    // function.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [onChange = std::move(onChange)](const QString& t) { onChange(t); });
    return edit;
}

QLabel* greyNote(const QString& text)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::faint)}));
    label->setWordWrap(true);
    return label;
}

QLabel* emojiTile(const QString& emoji, int size, qreal emojiSize, QRgb fill, int radius)
{
    auto* tile = new AppLabel(emoji, AppTheme::sans({.size = emojiSize}));
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // QColor::name() gives #rrggbb and drops the alpha, so a half-transparent fill such as
    // 0x80FFFFFF is drawn as solid #ffffff.
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(QColor::fromRgba(fill).name()).arg(radius));
    return tile;
}

PrimaryButton* formButton(const QString& label, std::function<void()> onTap)
{
    auto* button = new PrimaryButton(label, std::move(onTap));
    button->setFullWidth(true);
    return button;
}

QWidget* hLine(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // A null entry takes up the free space: {a, nullptr, b} leaves a at the left edge and pushes b
    // to the right one.
    for (QWidget* w : widgets) {
        if (w)
            layout->addWidget(w);
        else
            layout->addStretch(1);
    }
    return line;
}

QWidget* actionRow(const QString& emoji, const QString& title, const QString& subtitle, std::function<void()> onTap)
{
    auto* row = new TapRow(std::move(onTap));
    row->setAccessibleName(title);
    row->row()->setContentsMargins(0, 9, 0, 9);
    row->row()->setSpacing(12);
    row->row()->addWidget(emojiTile(emoji, 40, 18, AppTheme::tile, 12));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new AppLabel(title, AppTheme::sans({.size = 14.5, .weight = 600})));
    auto* sub = new AppLabel(subtitle, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::faint)}));
    // An explicit minimum replaces the one taken from the text, so a long subtitle is squeezed
    // instead of forcing the row wider than its sheet.
    sub->setMinimumWidth(10);
    texts->addWidget(sub);
    row->row()->addLayout(texts, 1);
    row->row()->addWidget(new IconLabel(Icons::chevronRight, 17, AppTheme::color(AppTheme::faint)));
    return row;
}

QWidget* statTile(const QString& label, const QString& value, QRgb color)
{
    auto* tile = new QWidget;
    tile->setAccessibleName(label);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new AppLabel(label, AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::faint)})));
    auto* shown = new AppLabel(value, AppTheme::sans({.size = 15, .weight = 700, .color = QColor::fromRgba(color)}));
    // The same name is given in each tile, so a search for the value has to start from the tile
    // and not from the sheet around it.
    shown->setObjectName(QStringLiteral("value"));
    layout->addWidget(shown);
    return tile;
}

QVBoxLayout* listColumn(QWidget* host)
{
    // The layout installs itself on the host, which must not have a layout yet; Qt refuses a
    // second one.
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 2, 16, 24);
    column->setSpacing(0);
    return column;
}
