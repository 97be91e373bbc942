#pragma once

// The checks of the number fields of the marketing and staff forms, without windows: what the shared
// reader (app/utils/typed_number.h) reads, with a range and an error worded for the field. The number a
// field holds, or the error in Russian shown under it. Blanks around the text are ignored and digit
// groups may be split by blanks ("1 500"); NaN, infinities, exponents and any other text are
// refused. A form that finds an error saves nothing.

#include <QString>
#include <optional>

struct FieldNumber {
    std::optional<qint64> value;  // none when refused, or for a blank field that may stay blank
    QString error;                // empty when the field is fine
    bool ok() const { return error.isEmpty(); }
};

// Whether a blank field is refused or simply holds nothing.
enum class BlankField { Refused, Allowed };

// A whole percent from 0 to 100.
FieldNumber checkPercentField(const QString& text, BlankField blank);
// An amount of sum: a whole number of at least 0.
FieldNumber checkAmountField(const QString& text, BlankField blank);
// A share of sales in percent from 0 to 100, where a decimal comma is allowed ("2,5"); the error,
// or an empty text when the field is fine.
QString checkSharePercentField(const QString& text, BlankField blank);
