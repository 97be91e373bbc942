// The profit-and-loss tab.
#include "app/screens/finance/finance_tabs.h"
#include "app/screens/finance/pnl_figures.h"
#include "app/state/app_state.h"
#include "app/widgets/list_card.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace finance {

namespace {

// Every line has its own layout, so a fixed cell width is what keeps the two month columns aligned
// from row to row.
constexpr int kValueWidth = 92;

// The caption takes all the spare width and pushes the cells to the right edge. Either cell may be
// null, as in section headers, and is then skipped. The layout makes the widgets children of the
// row.
QWidget* line(QWidget* caption, QWidget* prev, QWidget* cur)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 9, 14, 9);
    layout->setSpacing(8);
    layout->addWidget(caption, 1);
    for (QWidget* cell : {prev, cur}) {
        if (!cell)
            continue;
        cell->setFixedWidth(kValueWidth);
        layout->addWidget(cell);
    }
    return row;
}

AppLabel* rightAligned(const QString& text, const TextStyle& style)
{
    auto* label = new AppLabel(text, style);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Stacks the figure over its share of sales. `sales` must belong to the same month as `value`, or
// the percentage is meaningless.
QWidget* valueCell(qint64 value, qint64 sales, bool bold, QColor color)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* figure = rightAligned(plValue(value), AppTheme::sans({.size = 14, .weight = bold ? 700 : 500, .color = color}));
    figure->setObjectName(QStringLiteral("plValue"));
    column->addWidget(figure);
    column->addWidget(rightAligned(plPercent(value, sales), AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::faint)})));
    return cell;
}

TextStyle captionStyle()
{
    return AppTheme::sans({.size = 11, .weight = 700, .color = AppTheme::color(AppTheme::faint)});
}

}  // namespace

// Works out the statement afresh from the app state on each call and appends the result to
// `column`. The widgets hold finished texts, so changed receipts or transactions show up after
// another build.
void buildPnlTab(AppState& app, QVBoxLayout* column)
{
    const PnlStatement statement = profitAndLoss(app.receipts, app.transactions, app.now());
    // An empty statement has month names but no rows, so a card would show a bare heading line.
    if (statement.empty) {
        column->addSpacing(30);
        column->addWidget(new EmptyState(QStringLiteral("📊"), QStringLiteral("Пока нет данных для P&L"),
                                         QStringLiteral("Отчёт строится из ваших продаж и расходов за текущий и прошлый месяц.")));
        return;
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("pnlCard"));
    // The blank widget stands in for the caption and takes its stretch, which puts the month names
    // right above their value columns.
    card->addRow(line(new QWidget, rightAligned(statement.prevMonthName, captionStyle()),
                      rightAligned(statement.curMonthName, captionStyle())));
    const QColor ink = AppTheme::color(AppTheme::ink);
    for (const PlRow& row : statement.rows) {
        QWidget* shown = nullptr;
        if (row.isHeader) {
            shown = line(new AppLabel(row.label.toUpper(), captionStyle()), nullptr, nullptr);
        } else {
            // Red is kept for a negative current total, in the bold rows. Ordinary cost and
            // expense rows are negative by nature and stay in the ink colour, as does the previous
            // month.
            const QColor curColor = row.bold && row.cur < 0 ? AppTheme::color(AppTheme::danger) : ink;
            shown = line(new AppLabel(row.label, AppTheme::sans({.size = 14, .weight = row.bold ? 700 : 400})),
                         valueCell(row.prev, statement.prevSales, row.bold, ink),
                         valueCell(row.cur, statement.curSales, row.bold, curColor));
        }
        shown->setObjectName(QStringLiteral("plRow"));
        // The accessible name keeps the label's own case, while a header is drawn in capitals.
        shown->setAccessibleName(row.label);
        // Bold rows get a tinted background; the others pass an invalid QColor, meaning no colour
        // of their own.
        card->addRow(shown, row.bold ? AppTheme::color(AppTheme::background) : QColor());
    }
    column->addWidget(card);
    // A statement with rows can still lack the note, for example when this month has expenses but
    // no sales yet.
    if (statement.costNote) {
        auto* note = new QWidget;
        auto* row = new QHBoxLayout(note);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* emoji = new AppLabel(QStringLiteral("📈"));
        emoji->setFont(AppTheme::emojiFont(20));
        // Top alignment keeps the emoji level with the title when the hint below it wraps to
        // several lines.
        row->addWidget(emoji, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* title = new AppLabel(*statement.costNote, AppTheme::sans({.size = 14, .weight = 700}));
        title->setObjectName(QStringLiteral("costNote"));
        texts->addWidget(title);
        auto* hint = new AppLabel(QStringLiteral("Считается из тех. карт проданных блюд. Если доля растёт — проверьте закупочные "
                                                 "цены и порции в тех. картах."),
                                  AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
        hint->setWordWrap(true);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        column->addWidget(new AppCard(note, QMargins(16, 14, 16, 14)));
    }
}

}  // namespace finance
