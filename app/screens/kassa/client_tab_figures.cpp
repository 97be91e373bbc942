/*
 * Holds the client picker's filtering and wording as plain functions without state, so they depend
 * on nothing but their arguments.
 */
#include "app/screens/kassa/client_tab_figures.h"

#include "app/utils/format.h"

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// Matches by name without regard to case, then by phone digits. With the phone "8 (12) 34-56", the
// query "12-34" becomes "1234" and is found in "8123456".
bool clientMatches(const Client& client, const QString& query)
{
    if (query.isEmpty())
        return true;
    if (client.name.toLower().contains(query.toLower()))
        return true;
    const QString digits = digitsOf(query);
    // A query without digits must stop here: every string contains the empty string, so each phone
    // would match.
    return !digits.isEmpty() && digitsOf(client.phone).contains(digits);
}

QList<Client> matchingClients(const QList<Client>& clients, const QString& query)
{
    QList<Client> out;
    for (const Client& client : clients)
        if (clientMatches(client, query))
            out.append(client);
    return out;
}

// Groups are linked by name, and the first with an equal name wins. No match means no discount.
qint64 groupDiscountOf(const QList<ClientGroup>& groups, const Client& client)
{
    for (const ClientGroup& group : groups)
        if (group.name == client.group)
            return group.percent;
    return 0;
}

QString attachedToastText(const QString& name, qint64 percent)
{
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
    // The empty result tells the row to leave the label out.
    return bonus > 0 ? QStringLiteral("💎 ") + groupNum(bonus) + QStringLiteral(" бон.") : QString();
}

QString clientDebtText(qint64 debt)
{
    return debt > 0 ? QStringLiteral("📒 долг ") + groupNum(debt) + QStringLiteral(" · погасить") : QString();
}

QString discountPillText(qint64 percent)
{
    return QStringLiteral("−%1%").arg(percent);
}
