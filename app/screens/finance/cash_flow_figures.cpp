/*
 * Turns the transaction, account and employee lists into the figures the finance tabs show,
 * without changing its input. Transactions are split by sign and merged per category, the two
 * sides are summed, and only then is each side sorted by size. Money sums saturate at the qint64
 * limits instead of wrapping.
 */
#include "app/screens/finance/cash_flow_figures.h"

#include "app/screens/finance/finance_figures.h"
#include "app/utils/exact_math.h"

#include <algorithm>

namespace finance {

namespace {

// The search is linear and compares the exact category text. A new category goes to the end, and
// that first-met order is what the stable sort later keeps for equal totals.
void addTo(QList<CategoryTotal>& totals, const QString& category, qint64 amount)
{
    for (CategoryTotal& entry : totals) {
        if (entry.category == category) {
            entry.total = saturatingAdd(entry.total, amount);
            return;
        }
    }
    totals.append({category, amount});
}

qint64 sumOf(const QList<CategoryTotal>& totals)
{
    qint64 total = 0;
    for (const CategoryTotal& entry : totals)
        total = saturatingAdd(total, entry.total);
    return total;
}

void largestFirst(QList<CategoryTotal>& totals)
{
    std::stable_sort(totals.begin(), totals.end(),
                     [](const CategoryTotal& a, const CategoryTotal& b) { return a.total > b.total; });
}

}  // namespace

qint64 CashFlow::net() const
{
    return saturatingSub(inflowTotal, outflowTotal);
}

CashFlow cashFlow(const QList<TxItem>& transactions, const QList<Account>& accounts)
{
    CashFlow flow;
    for (const TxItem& tx : transactions) {
        // Amounts 100, -30 and -20 give inflows of 100, outflows of 50 and a net of 50.
        if (tx.amount < 0)
            addTo(flow.outflows, tx.category, magnitude(tx.amount));
        else
            addTo(flow.inflows, tx.category, tx.amount);
    }
    flow.inflowTotal = sumOf(flow.inflows);
    flow.outflowTotal = sumOf(flow.outflows);
    largestFirst(flow.inflows);
    largestFirst(flow.outflows);
    for (const Account& account : accounts)
        flow.balance = saturatingAdd(flow.balance, account.balance);
    return flow;
}

QList<RoleCount> staffByRole(const QList<Employee>& employees)
{
    QList<RoleCount> counts;
    for (const Employee& employee : employees) {
        auto found = std::find_if(counts.begin(), counts.end(), [&](const RoleCount& c) { return c.role == employee.role; });
        if (found == counts.end())
            counts.append({employee.role, 1});
        else
            ++found->count;
    }
    return counts;
}

}  // namespace finance
