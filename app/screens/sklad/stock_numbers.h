#pragma once

// How the stock forms read what is typed into their number fields: a quantity is a real number
// with a decimal comma or point, a price or an amount a whole number. Besides the value the
// reading tells an empty field from a text that is no number and from one that spells a number
// that is not finite ("inf", "nan", "1e999"), which the forms refuse with the field's error.

#include <QString>

struct TypedNumber {
    enum Kind { Empty, Number, NotANumber, NotFinite };
    Kind kind = Empty;
    double value = 0;  // the number for Number, else 0
    qint64 whole = 0;  // the same for a whole sum (exact)

    bool isNumber() const { return kind == Number; }
    // The number, or 0 for anything else.
    double orZero() const { return kind == Number ? value : 0; }
    qint64 wholeOrZero() const { return kind == Number ? whole : 0; }
};

// A quantity: "2,5", " 3 ", "-1".
TypedNumber readQuantity(const QString& text);

// A whole sum: "12000", "1 500"; a fraction is no number.
TypedNumber readAmount(const QString& text);
