// The table reports of the statistics screen: products, categories, workshops, ABC, staff and
// clients.
#include "app/screens/stats/people_figures.h"
#include "app/screens/stats/product_figures.h"
#include "app/screens/stats/stats_parts.h"
#include "app/screens/stats/stats_screen.h"
#include "app/screens/stats/stats_table.h"
#include "app/state/app_state.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/widgets/list_card.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace statsparts;

namespace {

// The widths are shared by the captions and the cells under them. Header and table are separate
// widgets that place their columns on their own, so a width changed in only one of them would
// shift the captions away from the numbers.
constexpr int kCountWidth = 52;
constexpr int kMoneyWidth = 84;
constexpr int kPercentWidth = 52;

// Puts the multiplication sign before the number, so 12 reads "×12". The cell is kCountWidth wide,
// so a caption above it has to use the same width.
TableCell countCell(qint64 count)
{
    return {QStringLiteral("×") + QString::number(count), kCountWidth, plainCell()};
}

// The card of the best employee, in the light accent tint.
class TintedCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The fill is the whole background of the card. The pen is switched off because a QPainter
    // otherwise outlines the shape in its current pen.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(AppTheme::accentTint));
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// Returns a card without a parent, so the caller has to put it into a layout that takes it over.
// The labels get their parent through the layouts: those in the inner column become children of
// the card once that column is added to the row. The stretch of 1 gives the text the spare width
// and leaves the trophy at its own size.
QWidget* bestEmployeeCard(const stats::EmployeeRow& best)
{
    auto* card = new TintedCard;
    card->setObjectName(QStringLiteral("bestEmployee"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* trophy = new AppLabel(QStringLiteral("🏆"), AppTheme::sans({.size = 28}));
    row->addWidget(trophy);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(new AppLabel(QStringLiteral("ЛУЧШИЙ СОТРУДНИК"),
                                  AppTheme::sans({.size = 10.5, .weight = 700, .color = AppTheme::color(AppTheme::accentText),
                                                  .letterSpacing = 0.8})));
    auto* name = new AppLabel(best.name, AppTheme::sans({.size = 15, .weight = 700}));
    name->setObjectName(QStringLiteral("bestName"));
    stack->addWidget(name);
    stack->addWidget(new AppLabel(QStringLiteral("Выручка — ") + sum(best.revenue),
                                  AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)})));
    row->addLayout(stack, 1);
    return card;
}

}  // namespace

// Builds the products report from the top items and the product list. The rows are shown in the
// order itemRows returns for the current sort key, and nothing is sorted again here. With no rows,
// the hint card replaces the table, its header and the footnote.
void StatsScreen::itemsBody(QVBoxLayout* reportColumn)
{
    const QList<stats::ItemRow> items = stats::itemRows(_app.topItems, _app.products, _sort);
    if (items.isEmpty()) {
        reportColumn->addWidget(emptyCard(QStringLiteral("Пока нет продаж — проведите первый чек на Кассе")));
        return;
    }
    QList<HeadColumn> heads;
    // Read by position together with itemSortColumns(): count, revenue, profit. A further sort
    // column needs a further width here, or widths.at(i) goes out of range, and a further cell in
    // each row below.
    const QList<int> widths{kCountWidth, kMoneyWidth, kMoneyWidth};
    QPointer<StatsScreen> self(this);
    for (qsizetype i = 0; i < stats::itemSortColumns().size(); ++i) {
        const stats::SortColumn& column = stats::itemSortColumns().at(i);
        const bool active = column.key == _sort;
        // Copied because the handler below runs on a click, long after this loop and its column
        // reference are gone.
        const QString key = column.key;
        heads.append({stats::sortCaption(column, _sort), widths.at(i),
                      active ? AppTheme::color(AppTheme::accentText) : QColor(), [self, key] {
                          // The sort is changed from the event loop, after the click handler has
                          // returned, so whatever setSort does to the page cannot disturb the
                          // header in the middle of its own click.
                          QMetaObject::invokeMethod(self, [self, key] {
                              // The screen can be deleted between the click and this delivery; the
                              // QPointer is null then and the click is dropped.
                              if (self)
                                  self->setSort(key);
                          }, Qt::QueuedConnection);
                      }});
    }
    QList<TableRow> rows;
    rows.reserve(items.size());
    for (const stats::ItemRow& item : items) {
        TableRow row;
        row.title = item.emoji + QLatin1Char(' ') + item.name;
        row.titleStyle = titleCell();
        // Same order and widths as the captions in heads, since nothing else ties a number to its
        // caption.
        row.cells = {countCell(item.count), {groupNum(item.revenue), kMoneyWidth, boldCell()},
                     {groupNum(item.profit), kMoneyWidth, greenCell()}};
        rows.append(row);
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("itemsCard"));
    card->addRow(tableHeader(QStringLiteral("Товар"), heads));
    card->addRow(new StatsTable(rows));
    reportColumn->addWidget(card);
    reportColumn->addWidget(footNote(QStringLiteral("Тапните по заголовку колонки, чтобы отсортировать")));
}

// Builds the categories report. It has no header row: each row carries its figures in the subtitle
// and a single labelled cell. The card is made only when there are groups, so an empty report
// consists of the hint alone.
void StatsScreen::catsBody(QVBoxLayout* reportColumn)
{
    const QList<stats::CategoryRow> groups = stats::categoryRows(_app.topItems, _app.products, _app.categories);
    if (groups.isEmpty()) {
        reportColumn->addWidget(emptyCard(QStringLiteral("Пока нет продаж по категориям")));
        return;
    }
    QList<TableRow> rows;
    for (const stats::CategoryRow& group : groups) {
        // One percentage feeds both the colours and the label, so the two cannot disagree. It is
        // taken from the totals of the whole category, not averaged over its products.
        const qint64 percent = stats::foodCostPercent(group.totals.cost, group.totals.revenue);
        const stats::Tones tones = stats::foodCostTones(percent);
        TableRow row;
        row.lead = TableRow::Lead::Emoji;
        row.leadText = stats::categoryEmoji(group.category.id);
        row.title = group.category.name;
        row.titleStyle = titleCell(600);
        row.subtitle = stats::categoryLine(group.totals);
        // A valid background colour is what makes StatsTable paint this cell as a pill. The pill
        // is as wide as its text plus padding, and 90 pixels is the limit.
        row.cells = {{stats::foodCostLabel(percent), 90, AppTheme::sans({.size = 11.5, .weight = 700, .color = tones.text}),
                      tones.background}};
        rows.append(row);
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("catsCard"));
    card->addRow(new StatsTable(rows));
    reportColumn->addWidget(card);
    reportColumn->addWidget(footNote(QStringLiteral("Food cost — доля себестоимости в выручке: до 30% — норма, выше 40% "
                                                    "— пересмотрите цены"),
                                     14));
}

// Builds the workshops report. A group's name serves both as the title and as the key for its
// emoji. The three cells of each row line up with the three captions of the header below.
void StatsScreen::shopsBody(QVBoxLayout* reportColumn)
{
    const QList<stats::WorkshopRow> groups = stats::workshopRows(_app.topItems, _app.products);
    if (groups.isEmpty()) {
        reportColumn->addWidget(emptyCard(QStringLiteral("Пока нет продаж по цехам")));
        return;
    }
    QList<TableRow> rows;
    for (const stats::WorkshopRow& group : groups) {
        TableRow row;
        row.lead = TableRow::Lead::Emoji;
        row.leadText = stats::workshopEmoji(group.workshop);
        row.title = group.workshop;
        row.titleStyle = titleCell(600);
        row.cells = {countCell(group.totals.count), {groupNum(group.totals.revenue), kMoneyWidth, boldCell()},
                     {groupNum(saturatingSub(group.totals.revenue, group.totals.cost)), kMoneyWidth, greenCell()}};
        rows.append(row);
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("shopsCard"));
    card->addRow(tableHeader(QStringLiteral("Цех"), {{QStringLiteral("Кол-во"), kCountWidth},
                                                     {QStringLiteral("Выручка"), kMoneyWidth},
                                                     {QStringLiteral("Прибыль"), kMoneyWidth}}));
    card->addRow(new StatsTable(rows));
    reportColumn->addWidget(card);
}

// Shows rows that arrive already graded: the group and the three percentages are read from each
// map, not worked out here, and the order of abcRows is kept.
void StatsScreen::abcBody(QVBoxLayout* reportColumn)
{
    if (_app.abcRows.isEmpty()) {
        reportColumn->addWidget(emptyCard(QStringLiteral("ABC-анализ появится после накопления продаж")));
        return;
    }
    QList<TableRow> rows;
    for (const QVariantMap& entry : _app.abcRows) {
        // A missing key gives an invalid QVariant, whose toString() is empty. The row is then
        // still listed, with an empty group passed on to abcGroupTones.
        const QString group = entry.value(QStringLiteral("group")).toString();
        const stats::Tones tones = stats::abcGroupTones(group);
        TableRow row;
        row.title = entry.value(QStringLiteral("name")).toString();
        row.titleStyle = titleCell();
        // The percentages are handed over as raw QVariants, which leaves the treatment of a
        // missing or odd value to abcPercent.
        row.cells = {{stats::abcPercent(entry.value(QStringLiteral("salesPct"))), kPercentWidth, plainCell()},
                     {stats::abcPercent(entry.value(QStringLiteral("revenuePct"))), kPercentWidth, plainCell()},
                     {stats::abcPercent(entry.value(QStringLiteral("profitPct"))), kPercentWidth, plainCell()},
                     {group, 30, AppTheme::sans({.size = 11, .weight = 700, .color = tones.text}), tones.background}};
        rows.append(row);
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("abcCard"));
    // The last caption is empty but keeps the 30 pixels of the group letter. Without it the three
    // percentage captions would slide right, off their columns.
    card->addRow(tableHeader(QStringLiteral("Товар"), {{QStringLiteral("Прод."), kPercentWidth},
                                                       {QStringLiteral("Выручка"), kPercentWidth},
                                                       {QStringLiteral("Прибыль"), kPercentWidth},
                                                       {QString(), 30}}));
    card->addRow(new StatsTable(rows));
    reportColumn->addWidget(card);

    // The legend: our own fixed text, so its colours may be markup.
    const auto letter = [](const QString& name, QRgb color) {
        // QColor::name() gives the "#rrggbb" form without alpha, which the style attribute
        // accepts: 0xff336699 becomes "#336699". Both placeholders are filled by one arg() call,
        // so a percent sign in an inserted value is not expanded again.
        return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(QColor::fromRgba(color).name(), name);
    };
    auto* legend = new QLabel(letter(QStringLiteral("A"), AppTheme::success) +
                              QStringLiteral(" — локомотивы: дают 80% выручки, держите в наличии. ") +
                              letter(QStringLiteral("B"), AppTheme::warning) +
                              QStringLiteral(" — середина: можно продвигать. ") + letter(QStringLiteral("C"), AppTheme::danger) +
                              QStringLiteral(" — кандидаты на замену или пересмотр цены."));
    legend->setTextFormat(Qt::RichText);
    legend->setWordWrap(true);
    AppTheme::applyStyle(legend, AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
    reportColumn->addWidget(new AppCard(legend, QMargins(14, 12, 14, 12)));
}

// Builds the staff report. Unlike the other tables it has no early return: without employees the
// list card is still added, only without a table in it.
void StatsScreen::empBody(QVBoxLayout* reportColumn)
{
    const QList<stats::EmployeeRow> staff = stats::employeeRows(_app.employees);
    // first() needs a non-empty list, so hasBestEmployee has to be false for an empty one. The
    // card takes the first row as the best, so it depends on employeeRows putting that person at
    // the front.
    if (stats::hasBestEmployee(staff))
        reportColumn->addWidget(bestEmployeeCard(staff.first()));
    QList<TableRow> rows;
    for (const stats::EmployeeRow& e : staff) {
        TableRow row;
        row.lead = TableRow::Lead::Initials;
        row.leadText = stats::employeeInitials(e.name);
        row.title = e.name;
        row.titleStyle = titleCell(600);
        row.subtitle = stats::employeeLine(e);
        row.cells = {{groupNum(e.revenue), 110, boldCell(13.5)}};
        rows.append(row);
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("staffCard"));
    // A table of no rows would be 0 pixels high. The minimum height keeps a strip of the empty
    // card on the page instead.
    if (!rows.isEmpty())
        card->addRow(new StatsTable(rows));
    else
        card->setMinimumHeight(12);
    reportColumn->addWidget(card);
    if (stats::showsFirstSalesNote(staff))
        reportColumn->addWidget(footNote(QStringLiteral("Выручка появится после первых продаж на Кассе")));
}

// Builds the clients report in the order clientRanking returns. Each row shows the amount spent
// and the bonus balance, both read from the client record and not summed here from receipts.
void StatsScreen::clientsBody(QVBoxLayout* reportColumn)
{
    const QList<Client> ranked = stats::clientRanking(_app.clients);
    if (ranked.isEmpty()) {
        reportColumn->addWidget(emptyCard(QStringLiteral("Клиентов пока нет — добавьте в разделе «Маркетинг»")));
        return;
    }
    QList<TableRow> rows;
    rows.reserve(ranked.size());
    for (const Client& client : ranked) {
        TableRow row;
        row.lead = TableRow::Lead::Initials;
        row.leadText = client.initials();
        row.title = client.name;
        row.titleStyle = titleCell(600);
        row.subtitle = stats::clientLine(client);
        row.cells = {{groupNum(client.totalSpent), kMoneyWidth, boldCell()},
                     {groupNum(client.bonus), 70,
                      AppTheme::sans({.size = 12.5, .weight = 600, .color = AppTheme::color(AppTheme::accentText)})}};
        rows.append(row);
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("clientsCard"));
    card->addRow(tableHeader(QStringLiteral("Клиент"), {{QStringLiteral("Покупки"), kMoneyWidth},
                                                        {QStringLiteral("Бонусы"), 70}}));
    card->addRow(new StatsTable(rows));
    reportColumn->addWidget(card);
    reportColumn->addWidget(
        footNote(QStringLiteral("«Покупки» — сумма всех оплаченных чеков клиента (растёт при продаже на Кассе)")));
}
