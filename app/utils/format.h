#pragma once

// How numbers are written on screens and receipts: thousands grouped by a space, a decimal comma,
// the minus sign U+2212. Rounding is done on the exact value of the number, halves away from
// zero (2.5 gives 3, 0.125 with two decimals gives 0,13), never by printf-style ties-to-even.
// Money is passed as a 64-bit integer, so large amounts never go through a double.

#include <QString>
#include <QValidator>
#include <concepts>
#include <type_traits>

QString groupNum(qint64 value, int decimals = 0);
// A value that is not finite is written as 0.
QString groupNum(double value, int decimals = 0);
template <std::integral T>
    requires(!std::same_as<T, bool> && (std::is_signed_v<T> || sizeof(T) < sizeof(qint64)))
QString groupNum(T value, int decimals = 0)
{
    return groupNum(qint64(value), decimals);
}

// Money in whole sum: groupNum, a no-break space and "сум".
QString sum(qint64 value);
QString sum(double value);
template <std::integral T>
    requires(!std::same_as<T, bool> && (std::is_signed_v<T> || sizeof(T) < sizeof(qint64)))
QString sum(T value)
{
    return sum(qint64(value));
}

// A quantity: whole values without decimals, others with as many decimals as their shortest
// decimal text has, one to three.
QString qty(double value);

// A text field's content and selection, as an input formatter sees it. -1 marks no selection.
struct EditValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    friend bool operator==(const EditValue&, const EditValue&) = default;
};

// Money input: only the digits are kept and shown grouped, with the caret at the end. Input that
// would not fit a 64-bit integer is refused. As a QValidator of a QLineEdit it rewrites the text
// on every edit; QLineEdit undoes an edit the validator calls Invalid.
class MoneyFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    // The value to show after an edit turned oldValue into newValue.
    static EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue);

    State validate(QString& input, int& pos) const override;
};
