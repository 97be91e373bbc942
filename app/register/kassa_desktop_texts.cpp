/*
 * Builds the short texts of the desktop register's frame and reads the typed service percent. Each
 * function works from its arguments alone and changes nothing. The check row takes its amount from
 * the check's own pricing and its table name from the lookup here.
 */
#include "app/register/kassa_desktop_texts.h"

#include "app/register/check_doc.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"

#include <algorithm>

QString cashierButtonName(const std::optional<Employee>& cashier)
{
    if (!cashier)
        return QStringLiteral("Кассир");
    return cashier->name.section(QLatin1Char(' '), 0, 0);
}

QString serviceFeeButtonText(qint64 percent)
{
    if (percent <= 0)
        return QStringLiteral("Обсл. —");
    return QStringLiteral("Обсл. %1%").arg(percent);
}

std::optional<qint64> parseServicePercent(const QString& text)
{
    bool ok = false;
    // The whole trimmed text must be a number: " 15 " gives 15, while "10%" and "7.5" are refused.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 100)
        return std::nullopt;
    return value;
}

QString tableNameOf(const AppState& app, qint64 tableId)
{
    for (const RestTable& table : app.tables)
        if (table.id == tableId)
            return table.name;
    return QStringLiteral("Стол");
}

QString checkRowSubtitle(const CheckDoc& check, const AppState& app)
{
    QString text = QStringLiteral("%1 поз. · ").arg(check.lines.size()) + sum(check.dueFor(app));
    // A table takes precedence over the takeaway mark, so at most one of the two is appended.
    if (check.tableId)
        text += QStringLiteral(" · 🍽 ") + tableNameOf(app, *check.tableId);
    else if (check.orderType == kTakeaway)
        text += QStringLiteral(" · 🥡");
    return text;
}
