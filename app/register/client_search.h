#pragma once

// Finding a client by what the cashier types, as the client picker and the debtors list do.

#include "app/models.h"

#include <QList>
#include <QString>

// The query exactly as typed (not trimmed): empty matches everybody; otherwise the client's name
// contains it regardless of case, or the query has digits and the digits of the phone contain
// them.
bool clientMatches(const Client& client, const QString& query);

// The matching clients in list order.
QList<Client> matchingClients(const QList<Client>& clients, const QString& query);
