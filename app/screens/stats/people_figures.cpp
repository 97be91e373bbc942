/*
 * Prepares the employee and client lists of the statistics: it orders them by money, highest
 * first, and words their lines. Employees are first reduced to rows, and the checks on the leader
 * and on first sales then read those rows. The source lists are left unchanged.
 */
#include "app/screens/stats/people_figures.h"

#include "app/screens/stats/stats_figures.h"
#include "app/utils/format.h"
#include "app/utils/plural.h"

#include <algorithm>

namespace stats {

QList<EmployeeRow> employeeRows(const QList<Employee>& employees)
{
    QList<EmployeeRow> rows;
    rows.reserve(employees.size());
    for (const Employee& e : employees)
        rows.append({e.name, e.revenue, e.checks});
    // The stable sort keeps employees with equal revenue in their original order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EmployeeRow& a, const EmployeeRow& b) { return a.revenue > b.revenue; });
    return rows;
}

bool hasBestEmployee(const QList<EmployeeRow>& rows)
{
    // Looks at the first row alone, so the rows must come sorted from employeeRows.
    return !rows.isEmpty() && rows.first().revenue > 0;
}

bool showsFirstSalesNote(const QList<EmployeeRow>& rows)
{
    // Also true for an empty list, as all_of is.
    return std::all_of(rows.cbegin(), rows.cend(), [](const EmployeeRow& r) { return r.revenue == 0; });
}

QString checksWord(qint64 checks)
{
    return ruPlural(checks, QStringLiteral("чек"), QStringLiteral("чека"), QStringLiteral("чеков"));
}

QString employeeLine(const EmployeeRow& row)
{
    return QString::number(row.checks) + QLatin1Char(' ') + checksWord(row.checks) + QStringLiteral(" · средний ") +
           sum(averageCheck(row.revenue, row.checks));
}

QString employeeInitials(const QString& name)
{
    // A temporary employee carries the name, so the initials follow Employee's own rule.
    Employee e;
    e.name = name;
    return e.initials();
}

QList<Client> clientRanking(const QList<Client>& clients)
{
    QList<Client> ranked = clients;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Client& a, const Client& b) { return a.totalSpent > b.totalSpent; });
    return ranked;
}

QString clientLine(const Client& client)
{
    return client.group + QStringLiteral(" · ") + client.phone;
}

}  // namespace stats
