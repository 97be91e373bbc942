#pragma once

// Readers of numbers typed into fields. None of them depends on the locale: a decimal comma and a
// decimal point are both accepted where a fraction is allowed, blanks around the text are
// ignored, and a text that is not a number, or a number that is not finite or does not fit,
// reads as none. A caller decides what none means (0 for a new record, the previous value of an
// edited one, or the field's error). A form's fields read through typed_number.h, which gives
// the field's error in Russian as well.

#include <QString>
#include <optional>

// A real number: "1,5", " 2.25 ", "-3", "1 500,5" (blanks between digit groups are allowed).
// NaN, infinities, exponents and hexadecimal texts read as none.
std::optional<double> readReal(const QString& text);

// A whole number with an optional leading sign ("-", "+" or the minus sign U+2212); blanks
// between digit groups are allowed ("1 500" is 1500). A fraction or any other character reads as
// none.
std::optional<qint64> readWhole(const QString& text);

// A whole number of at least 0 written grouped or plain: "1 500", "1 500" (no-break space) and
// "1500" all read as 1500.
std::optional<qint64> readGrouped(const QString& text);

// Only the digits of a text, every other character dropped ("+998 90 123" gives "99890123").
QString digitsOnly(const QString& text);

// The number the digits of a text make, every other character dropped; none when there is no
// digit or the number does not fit 64 bits.
std::optional<qint64> readDigits(const QString& text);
