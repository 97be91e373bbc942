/*
 * Filters clients by name first and by phone digits second, keeping the list's order.
 */
#include "app/register/client_search.h"

#include "app/utils/number_readers.h"

bool clientMatches(const Client& client, const QString& query)
{
    if (query.isEmpty())
        return true;
    if (client.name.toLower().contains(query.toLower()))
        return true;
    // Comparing digits only lets "90 12" find "+90-12". A query without digits must stop here,
    // since every phone contains the empty text.
    const QString digits = digitsOnly(query);
    return !digits.isEmpty() && digitsOnly(client.phone).contains(digits);
}

QList<Client> matchingClients(const QList<Client>& clients, const QString& query)
{
    QList<Client> out;
    for (const Client& client : clients)
        if (clientMatches(client, query))
            out.append(client);
    return out;
}
