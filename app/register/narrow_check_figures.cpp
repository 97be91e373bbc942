/*
 * Composes the narrow layout's check texts from the check and the application state. The summary
 * collects the parts that exist and joins them, so no stray separators appear; the row subtitle
 * always has its two figures.
 */
#include "app/register/narrow_check_figures.h"

#include "app/register/check_doc.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/utils/format.h"

#include <QStringList>

QString narrowCheckSummary(const CheckDoc& check, const AppState& app)
{
    QStringList parts;
    if (check.tableId) {
        QString place = QStringLiteral("🍽 ") + tableNameOf(app, *check.tableId);
        // A table without a guest count shows its name alone.
        if (check.guests >= 1)
            place += QStringLiteral(" · %1 гост.").arg(check.guests);
        parts.append(place);
    } else if (check.orderType == kTakeaway) {
        parts.append(QStringLiteral("🥡 Навынос"));
    }
    if (!check.lines.isEmpty()) {
        // Quantities are added, not lines: 1.5 and 2 give 3.5 here, while the row subtitle counts
        // 2.
        double units = 0;
        for (const CheckLine& line : check.lines)
            units += line.qty;
        parts.append(qty(units) + QStringLiteral(" поз."));
    }
    if (check.client)
        parts.append(check.client->name);
    return parts.isEmpty() ? QStringLiteral("Чек пуст") : parts.join(QStringLiteral(" · "));
}

QString narrowCheckRowSubtitle(const CheckDoc& check, const AppState& app)
{
    return QStringLiteral("%1 поз. · ").arg(check.lines.size()) + sum(check.dueFor(app));
}
