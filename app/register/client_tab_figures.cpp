/*
 * Works out the discount percent and the short texts of the client picker from a client's stored
 * fields and the list of groups.
 */
#include "app/register/client_tab_figures.h"

#include "app/utils/format.h"

qint64 groupDiscountOf(const QList<ClientGroup>& groups, const Client& client)
{
    // Names are compared exactly, case included, and the first match wins.
    for (const ClientGroup& group : groups)
        if (group.name == client.group)
            return group.percent;
    return 0;
}

QString attachedToastText(const QString& name, qint64 percent)
{
    // A client of an unknown group has 0 percent and gets this text.
    if (percent < 1)
        return name + QStringLiteral(" прикреплён");
    return name + QStringLiteral(" — скидка %1%").arg(percent);
}

QString clientDetailsText(const Client& client)
{
    return client.phone + QStringLiteral(" · ") + client.group;
}

QString clientBonusText(qint64 bonus)
{
    return bonus > 0 ? QStringLiteral("💎 ") + groupNum(bonus) + QStringLiteral(" бон.") : QString();
}

QString clientDebtText(qint64 debt)
{
    // A zero or negative debt gives an empty text.
    return debt > 0 ? QStringLiteral("📒 долг ") + groupNum(debt) + QStringLiteral(" · погасить") : QString();
}

QString discountPillText(qint64 percent)
{
    return QStringLiteral("−%1%").arg(percent);
}
