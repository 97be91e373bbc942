#pragma once

// What the narrow register layout writes about a check, worked out without any window: the
// summary under the check panel's title and the second line of a check in the checks dropdown.

#include <QString>

class AppState;
class CheckDoc;

// "🍽 Стол 2 · 3 гост. · 3,5 поз. · Анна": the place (table with its guests, or takeaway), the
// quantity of all lines and the client, those that exist; "Чек пуст" when none does.
QString narrowCheckSummary(const CheckDoc& check, const AppState& app);

// "2 поз. · 45 000 сум": the number of lines (not of units) and the amount due.
QString narrowCheckRowSubtitle(const CheckDoc& check, const AppState& app);
