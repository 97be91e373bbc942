#pragma once

// The one reading of a number that a user types into a form: the field's value, nothing when the
// field is empty, or the field's error in Russian. Every back-office form reads its amounts,
// prices, quantities, percents and counts through it, so none of them turns a typo into 0.
//
// What a text reads as (blanks around it are ignored):
// - "1500", "1 500" (blanks, also no-break ones, between digit groups), "+5": the number;
// - "2,5" and "2.5": 2.5 where the field takes a fraction; a whole field refuses any decimal
//   mark, "1,0" too;
// - "", "   ": empty, which the form takes as 0 or as the value it had;
// - "-5", "−5": refused unless the field takes a value below 0;
// - "abc6000", "5 кг", "inf", "nan", "1e999", "0x10", and also "1e3": refused. Nobody types an
//   exponent or a hexadecimal number into a till; such a text is a slip, never a value.

#include <QString>
#include <initializer_list>
#include <optional>

struct NumberField {
    QString caption;        // names the field in its error: "Цена", "Количество «Рис»"
    bool fraction = false;  // a decimal comma or point is read (quantities, weights, limits)
    bool negative = false;  // a value below 0 is accepted
};

struct TypedNumber {
    enum Kind { Empty, Number, Refused };
    Kind kind = Empty;
    double value = 0;  // the number, for Number
    qint64 whole = 0;  // the number of a whole field, exact, for Number
    QString error;     // "Цена: введите число", for Refused

    bool isEmpty() const { return kind == Empty; }
    bool isNumber() const { return kind == Number; }
    bool isRefused() const { return kind == Refused; }
    // The number, or 0 for an empty or refused field.
    double orZero() const { return kind == Number ? value : 0; }
    qint64 wholeOrZero() const { return kind == Number ? whole : 0; }
};

TypedNumber readNumberField(const QString& text, const NumberField& field);

// The error of the first refused field, in the order given; none when every field reads.
std::optional<QString> firstFieldError(std::initializer_list<TypedNumber> fields);
