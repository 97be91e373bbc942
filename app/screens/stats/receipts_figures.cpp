/*
 * Decides which receipts the report shows, words their rows and adds up the payments by day. The
 * pills hand out keys that receiptPasses() compares with the receipts, and selectReceipts()
 * returns positions instead of copies. payRows() counts the six past days from the receipts but
 * takes today's row from totals kept elsewhere, so the two kinds of row have different sources.
 */
#include "app/screens/stats/receipts_figures.h"

#include "app/state/ordered_totals.h"
#include "app/state/receipt_tally.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"

#include <algorithm>
#include <array>

namespace stats {

namespace {

// The key for "no filter" in both pill rows; receiptPasses() and selectReceipts() test for the
// same text.
const QString kAll = QStringLiteral("all");

}  // namespace

QList<Choice> waiterChoices(const QList<Employee>& employees)
{
    QList<Choice> out{{kAll, QStringLiteral("Все")}};
    QStringList seen;
    for (const Employee& e : employees) {
        // Receipts are matched by waiter name alone, so two employees with one name share a pill.
        if (e.name.isEmpty() || seen.contains(e.name))
            continue;
        seen.append(e.name);
        out.append({e.name, e.name});
    }
    return out;
}

const QList<Choice>& paymentChoices()
{
    // The keys are beginnings of words because receiptPasses() searches for them inside the label:
    // "Карт" is found in "Карточка".
    static const QList<Choice> list{{kAll, QStringLiteral("Все оплаты")},
                                    {QStringLiteral("Налич"), QStringLiteral("💵 Нал")},
                                    {QStringLiteral("Карт"), QStringLiteral("💳 Карта")},
                                    {QStringLiteral("Бонус"), QStringLiteral("💎 Бонусы")}};
    return list;
}

bool receiptPasses(const Receipt& receipt, const QString& waiter, const QString& payment)
{
    // The waiter is a whole employee's name: "Анна" does not take the receipts of "Анна Ли".
    if (waiter != kAll && receipt.waiter != waiter)
        return false;
    return payment == kAll || receipt.payment.contains(payment);
}

QList<qsizetype> selectReceipts(const QList<Receipt>& receipts, const QString& waiter, const QString& payment)
{
    QList<qsizetype> out;
    // With both filters open every receipt passes, so the tests are skipped and the full size is
    // reserved at once.
    const bool everything = waiter == kAll && payment == kAll;
    out.reserve(everything ? receipts.size() : 0);
    for (qsizetype i = 0; i < receipts.size(); ++i)
        if (everything || receiptPasses(receipts.at(i), waiter, payment))
            out.append(i);
    return out;
}

QString receiptNumberText(const Receipt& receipt)
{
    return QStringLiteral("№") + QString::number(receipt.id) + QLatin1Char(' ');
}

QString receiptProfitText(const Receipt& receipt)
{
    return QLatin1Char('+') + groupNum(std::max<qint64>(0, receipt.profit));
}

bool isRefund(const Receipt& receipt)
{
    return receipt.status == QStringLiteral("Возврат");
}

QString receiptStatusText(const Receipt& receipt)
{
    return isRefund(receipt) ? QStringLiteral("Возврат") : QStringLiteral("Проведён");
}

QString payDayLabel(const QDate& date)
{
    static const QStringList months{QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"),
                                    QStringLiteral("апр"), QStringLiteral("мая"), QStringLiteral("июн"),
                                    QStringLiteral("июл"), QStringLiteral("авг"), QStringLiteral("сен"),
                                    QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    // Qt counts weekdays and months from 1, the lists from 0. value() gives an empty text for an
    // index out of range, as with an invalid date.
    return weekdayNames().value(date.dayOfWeek() - 1) + QStringLiteral(", ") + QString::number(date.day()) +
           QLatin1Char(' ') + months.value(date.month() - 1);
}

QList<PayRow> payRows(const QList<Receipt>& receipts, const QDateTime& nowLocal, const OrderedTotals& todayStats,
                      const OrderedTotals& paymentSplit)
{
    const QDate today = nowLocal.date();
    std::array<PayRow, 6> past{};  // index: days back − 1
    for (const Receipt& receipt : receipts) {
        if (isRefund(receipt))
            continue;
        // Compares calendar dates, not spans of 24 hours: a sale at 23:50 is one day old at 00:10.
        const qint64 age = saleMoment(receipt, nowLocal).date().daysTo(today);
        // Today (0) is left out because its row comes from the totals below, and future dates are
        // negative. The check also keeps the index valid: age 1 uses past[0], age 6 past[5].
        if (age < 1 || age > 6)
            continue;
        PayRow& row = past[age - 1];
        const TenderAmounts tenders = receiptTenders(receipt);
        row.checks += 1;
        row.cash = saturatingAdd(row.cash, tenders.cash);
        row.card = saturatingAdd(row.card, tenders.card);
        row.revenue = saturatingAdd(row.revenue, receipt.sum);
    }
    QList<PayRow> rows;
    // Counts down so that the oldest day comes first. A day without sales still gets a row of
    // zeros, which keeps the table at seven rows.
    for (int back = 6; back >= 1; --back) {
        PayRow row = past[back - 1];
        row.day = payDayLabel(today.addDays(-back));
        rows.append(row);
    }
    PayRow now;
    now.day = QStringLiteral("Сегодня");
    now.checks = todayStats.value(QStringLiteral("checks"));
    now.cash = paymentSplit.value(QStringLiteral("Наличные"));
    now.card = paymentSplit.value(QStringLiteral("Карточка"));
    now.revenue = todayStats.value(QStringLiteral("revenue"));
    now.today = true;
    rows.append(now);
    return rows;
}

}  // namespace stats
