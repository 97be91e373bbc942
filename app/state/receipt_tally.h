#pragma once

// How one stored receipt counts in the figures of the day it was sold on: the moment it counts
// at and its takings per tender. The day's statistics and the reports of past days read a
// receipt the same way.

#include "app/models.h"

#include <QDateTime>

// The local moment a receipt counts at: its creation time, or `nowLocal` for a receipt of this
// device whose server time has not come back yet (or whose time cannot be read).
QDateTime saleMoment(const Receipt& receipt, const QDateTime& nowLocal);

// A receipt's takings per tender.
struct TenderAmounts {
    qint64 cash = 0;
    qint64 card = 0;
    qint64 bonus = 0;
    qint64 debt = 0;
};

// The stored split; a receipt stored before the split existed puts its whole sum on the one
// tender its payment label names ("Налич", "Карт" or "Серт", "долг", "Бонус", in that order of
// precedence), or on none.
TenderAmounts receiptTenders(const Receipt& receipt);
