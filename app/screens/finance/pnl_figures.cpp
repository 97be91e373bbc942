/*
 * Folds receipts and transactions into two buckets, the current and the previous calendar month,
 * and turns the sums into statement rows. profitAndLoss makes one pass over the receipts for sales
 * and cost, then one over the transactions for expenses; the small helpers decide the month.
 * Expense sums stay negative throughout, so profit is reached by adding them to the margin. Totals
 * are built with saturating arithmetic, so a huge sum stops at the limit instead of wrapping.
 * plValue and plPercent format a row's figures separately, so the rows keep plain numbers.
 */
#include "app/screens/finance/pnl_figures.h"

#include "app/screens/finance/finance_figures.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"

#include <QMap>

namespace finance {

namespace {

// Year and month are compared together, so March of one year does not match March of another.
struct Month {
    int year = 0;
    int month = 0;
    bool operator==(const Month&) const = default;
};

Month monthOf(const QDate& day)
{
    return {day.year(), day.month()};
}

// The month number of a date text "15.03 10:00"; 0 when it has none.
int monthOfText(const QString& dateText)
{
    // For "15.03 10:00" the part before the space is "15.03", whose second piece "03" reads as 3.
    // Text without a dot, or with letters there, ends as 0.
    const QStringList pieces = dateText.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return 0;
    bool read = false;
    const int month = pieces.at(1).toInt(&read);
    return read ? month : 0;
}

// Which column an expense goes to: 1 current, -1 previous, 0 neither.
int expenseColumn(const TxItem& tx, const Month& current, const Month& previous)
{
    // A booking day is matched by year and month. The fallback below has the month number alone,
    // and its 0 for unreadable text matches neither column, since real months start at 1.
    if (const std::optional<QDate> day = bookingDay(tx)) {
        const Month booked = monthOf(*day);
        return booked == current ? 1 : booked == previous ? -1 : 0;
    }
    const int month = monthOfText(tx.date);
    return month == current.month ? 1 : month == previous.month ? -1 : 0;
}

// The sums passed in are negative, so the total is too; an empty map gives 0.
qint64 sumOf(const QMap<QString, qint64>& sums)
{
    qint64 total = 0;
    for (const qint64 value : sums)
        total = saturatingAdd(total, value);
    return total;
}

// Whole percent of sales spent on cost: cost 450 of sales 1000 gives 45. Sales below 1 give no
// value, which also keeps the division away from zero.
std::optional<qint64> costShare(qint64 cost, qint64 sales)
{
    if (sales < 1)
        return std::nullopt;
    return mulDivRounded(cost, 100, sales);
}

}  // namespace

// The braces fill the fields in declaration order, so reordering the members of PlRow would
// silently change what these two factories build.
PlRow PlRow::data(const QString& label, qint64 prev, qint64 cur, bool bold)
{
    return {label, prev, cur, bold, false};
}

PlRow PlRow::header(const QString& label)
{
    return {label, 0, 0, false, true};
}

// Month 1 is at index 0. QStringList::value returns an empty string for an index out of range, so
// 0 or 13 gives no name rather than a failure.
QString monthName(int month)
{
    static const QStringList names{QStringLiteral("Январь"),   QStringLiteral("Февраль"), QStringLiteral("Март"),
                                   QStringLiteral("Апрель"),   QStringLiteral("Май"),     QStringLiteral("Июнь"),
                                   QStringLiteral("Июль"),     QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                                   QStringLiteral("Октябрь"),  QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    return names.value(month - 1);
}

PnlStatement profitAndLoss(const QList<Receipt>& receipts, const QList<TxItem>& transactions, const QDateTime& now)
{
    const QDate today = now.date();
    const Month current = monthOf(today);
    // Stepping back from the first of the month carries the year along: 15 January 2025 becomes 1
    // December 2024.
    const Month previous = monthOf(QDate(today.year(), today.month(), 1).addMonths(-1));

    PnlStatement s;
    s.curMonthName = monthName(current.month);
    s.prevMonthName = monthName(previous.month);
    for (const Receipt& receipt : receipts) {
        if (receipt.status == QStringLiteral("Возврат") || !receipt.createdAt || !receipt.createdAt->isValid())
            continue;
        // The month is taken in local time, so a receipt stored as 31 March 22:00 UTC counts as
        // April where clocks are three hours ahead.
        const Month sold = monthOf(receipt.createdAt->toLocalTime().date());
        // Cost is derived from the receipt: a sum of 1000 with a profit of 600 leaves a cost of
        // 400.
        const qint64 cost = saturatingSub(receipt.sum, receipt.profit);
        if (sold == current) {
            s.curSales = saturatingAdd(s.curSales, receipt.sum);
            s.curCost = saturatingAdd(s.curCost, cost);
        } else if (sold == previous) {
            s.prevSales = saturatingAdd(s.prevSales, receipt.sum);
            s.prevCost = saturatingAdd(s.prevCost, cost);
        }
    }

    // Category name → negative sum, sorted by name in character-code order.
    QMap<QString, qint64> prevExpenses;
    QMap<QString, qint64> curExpenses;
    for (const TxItem& tx : transactions) {
        if (tx.category == QStringLiteral("Продажи") || tx.amount >= 0)
            continue;
        const int column = expenseColumn(tx, current, previous);
        if (column == 1)
            curExpenses[tx.category] = saturatingAdd(curExpenses.value(tx.category), tx.amount);
        else if (column == -1)
            prevExpenses[tx.category] = saturatingAdd(prevExpenses.value(tx.category), tx.amount);
    }
    // Used as a sorted set of the categories of both months. A category found in one month still
    // gets a row, with 0 from value() for the other.
    QMap<QString, bool> categories;
    for (auto it = prevExpenses.cbegin(); it != prevExpenses.cend(); ++it)
        categories.insert(it.key(), true);
    for (auto it = curExpenses.cbegin(); it != curExpenses.cend(); ++it)
        categories.insert(it.key(), true);

    s.empty = s.curSales == 0 && s.prevSales == 0 && categories.isEmpty();
    if (s.empty)
        return s;

    const qint64 prevMargin = saturatingSub(s.prevSales, s.prevCost);
    const qint64 curMargin = saturatingSub(s.curSales, s.curCost);
    s.rows.append(PlRow::header(QStringLiteral("Доходы")));
    s.rows.append(PlRow::data(QStringLiteral("Продажи"), s.prevSales, s.curSales));
    // Costs are gathered as positive sums and negated here, so a cost of 400 appears as an outflow
    // of −400.
    s.rows.append(PlRow::data(QStringLiteral("Себестоимость"), saturatingSub(0, s.prevCost), saturatingSub(0, s.curCost)));
    s.rows.append(PlRow::data(QStringLiteral("Маржа"), prevMargin, curMargin, true));
    if (!categories.isEmpty()) {
        s.rows.append(PlRow::header(QStringLiteral("Расходы")));
        for (auto it = categories.cbegin(); it != categories.cend(); ++it)
            s.rows.append(PlRow::data(it.key(), prevExpenses.value(it.key()), curExpenses.value(it.key())));
    }
    // Expenses are already negative, hence the addition: a margin of 600 and expenses of −250 give
    // 350.
    s.rows.append(PlRow::data(QStringLiteral("Операционная прибыль"), saturatingAdd(prevMargin, sumOf(prevExpenses)),
                              saturatingAdd(curMargin, sumOf(curExpenses)), true));

    const std::optional<qint64> prevShare = costShare(s.prevCost, s.prevSales);
    const std::optional<qint64> curShare = costShare(s.curCost, s.curSales);
    // The current share decides whether there is a note; the previous one only chooses between the
    // comparison and the single figure.
    if (curShare) {
        s.costNote = prevShare ? QStringLiteral("Себестоимость: %1% → %2%").arg(*prevShare).arg(*curShare)
                               : QStringLiteral("Себестоимость: %1% от продаж").arg(*curShare);
    }
    return s;
}

QString plValue(qint64 value)
{
    return value < 0 ? QStringLiteral("\u2212") + groupNum(magnitude(value)) : groupNum(value);
}

QString plPercent(qint64 value, qint64 sales)
{
    if (value == 0)
        return QStringLiteral("—");
    // The magnitude drops the sign, so −400 against sales of 1000 reads "40%".
    return QString::number(mulDivRounded(magnitude(value), 100, sales < 1 ? 1 : sales)) + QStringLiteral("%");
}

}  // namespace finance
