/*
 * Computes what a register sheet shows and prints from values its callers pass in: a role test,
 * row subtitles, a count of checks and the report rows. The functions do not call one another and
 * keep no state between calls, so their order is free. Reordering categories is the one operation
 * that changes its argument; the report rows read two keyed totals, one for the day and one for
 * the tenders.
 */
#include "app/register/functions_sheet_figures.h"

#include "app/register/shift_sheet_figures.h"
#include "app/utils/format.h"

#include <QSet>

bool isPrivilegedCashier(const std::optional<Employee>& cashier)
{
    static const QSet<QString> privileged{QStringLiteral("admin"), QStringLiteral("Владелец"),
                                          QStringLiteral("Управляющий"), QStringLiteral("Администратор зала")};
    return privileged.contains(cashier ? cashier->role : QString());
}

QString shiftRowSubtitle(const std::optional<Shift>& currentShift, qint64 cashBoxBalance, const QDateTime& now)
{
    if (!currentShift)
        return QStringLiteral("Наличные в ящике: ") + sum(cashBoxBalance);
    return QStringLiteral("Смена №") + QString::number(currentShift->id) + QStringLiteral(" · с ") +
           hm(currentShift->openedAt) + QStringLiteral(" · ") + currentShift->durationLabel(now);
}

QString debtsRowSubtitle(qint64 totalDebt)
{
    // Zero and negative totals both read as no debts; 1 is the smallest total written out.
    if (totalDebt < 1)
        return QStringLiteral("Долгов нет");
    return QStringLiteral("Общий долг: ") + sum(totalDebt);
}

int checksWithLines(const QList<CheckDoc>& checks)
{
    int count = 0;
    for (const CheckDoc& check : checks)
        if (!check.lines.isEmpty())
            ++count;
    return count;
}

bool moveCategory(QList<Category>& categories, int index, int step)
{
    const int target = index + step;
    // Both ends are checked before the swap, because swapItemsAt needs valid positions: index 0
    // with step -1 gives target -1 and is refused.
    if (index < 0 || index >= categories.size() || target < 0 || target >= categories.size())
        return false;
    categories.swapItemsAt(index, target);
    return true;
}

QStringList xReportLines(const QString& cafeName, const QDateTime& now)
{
    return {cafeName, QStringLiteral("Segodnya 09:00 - ") + hm(now)};
}

QList<ReportRow> xReportRows(const OrderedTotals& todayStats, const OrderedTotals& paymentSplit)
{
    // The labels are in Latin letters, while the tender keys are Russian names that must match the
    // split's keys, or the row prints 0.
    return {
        {QStringLiteral("Vyruchka"), printedAmount(todayStats.value(QStringLiteral("revenue")))},
        {QStringLiteral("Cheki"), QString::number(todayStats.value(QStringLiteral("checks")))},
        {QStringLiteral("Sredniy chek"), printedAmount(todayStats.value(QStringLiteral("avgCheck")))},
        {QStringLiteral("Pribyl"), printedAmount(todayStats.value(QStringLiteral("profit")))},
        {QStringLiteral("-"), QStringLiteral("-")},
        {QStringLiteral("Nalichnymi"), printedAmount(paymentSplit.value(QStringLiteral("Наличные")))},
        {QStringLiteral("Kartochkoy"), printedAmount(paymentSplit.value(QStringLiteral("Карточка")))},
        {QStringLiteral("V dolg"), printedAmount(paymentSplit.value(QStringLiteral("Долг")))},
        {QStringLiteral("Bonusami"), printedAmount(paymentSplit.value(QStringLiteral("Бонусы")))},
    };
}
