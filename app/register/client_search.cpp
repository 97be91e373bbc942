#include "app/register/client_search.h"

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

bool clientMatches(const Client& client, const QString& query)
{
    if (query.isEmpty())
        return true;
    if (client.name.toLower().contains(query.toLower()))
        return true;
    const QString digits = digitsOf(query);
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
