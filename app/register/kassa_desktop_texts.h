#pragma once

// The texts of the desktop register's frame, worked out without any window: the cashier button,
// the service-fee button and its typed percent, a table's name and the second line of a check in
// the checks dropdown.

#include "app/models.h"

#include <QString>
#include <optional>

class AppState;
class CheckDoc;

// The first word (up to the first blank) of the cashier's name; "Кассир" without a cashier.
QString cashierButtonName(const std::optional<Employee>& cashier);

// "Обсл. —" for a percent of 0 or less, else "Обсл. 10%".
QString serviceFeeButtonText(qint64 percent);

// A typed service percent: the trimmed text read as a whole number from 0 to 100; none for
// anything else (a fraction, a negative number, a word, an empty field).
std::optional<qint64> parseServicePercent(const QString& text);
// The field's message for a typed percent that is refused.
inline const QString kServicePercentError = QStringLiteral("Введите целое число от 0 до 100");

// The name of the first table with that id; "Стол" when none has it.
QString tableNameOf(const AppState& app, qint64 tableId);

// "3 поз. · 45 000 сум · 🥡": the number of lines, the amount due and the table or takeaway mark.
QString checkRowSubtitle(const CheckDoc& check, const AppState& app);
