#pragma once

// What the client picker shows and decides, worked out without any window: a client's group
// discount and the texts of a client row and of the toast after attaching. Which clients a query
// lists is client_search's.

#include "app/models.h"
#include "app/register/client_search.h"

#include <QList>
#include <QString>

// The percent of the first group with exactly the client's group name; 0 when none has it.
qint64 groupDiscountOf(const QList<ClientGroup>& groups, const Client& client);

// "Анна прикреплён" below 1 %, else "Анна — скидка 10%".
QString attachedToastText(const QString& name, qint64 percent);

// The grey second line of a row: the phone, " · " and the group name.
QString clientDetailsText(const Client& client);
// "💎 1 200 бон." for a bonus above 0, else empty.
QString clientBonusText(qint64 bonus);
// "📒 долг 50 000 · погасить" for a debt above 0, else empty.
QString clientDebtText(qint64 debt);
// "−10%", also for 0.
QString discountPillText(qint64 percent);
