/*
 * Turns a field's text into a TypedNumber through checks that stop at the first refusal: empty,
 * not a number, below 0, then the whole reading. A refused field carries a single error, headed by
 * its caption.
 */
#include "app/utils/typed_number.h"

#include "app/utils/number_readers.h"

namespace {

TypedNumber refused(const NumberField& field, const QString& what)
{
    return {TypedNumber::Refused, 0, 0, field.caption + QStringLiteral(": ") + what};
}

}  // namespace

TypedNumber readNumberField(const QString& text, const NumberField& field)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> real = readReal(text);
    if (!real)
        return refused(field, QStringLiteral("введите число"));
    if (*real < 0 && !field.negative)
        return refused(field, QStringLiteral("введите число не меньше 0"));
    // whole stays 0 here, so wholeOrZero() gives 0 for "2,5" in such a field.
    if (field.fraction)
        return {TypedNumber::Number, *real, 0, {}};
    const std::optional<qint64> whole = readWhole(text);
    // Past 2^53 the double may round, while whole stays exact.
    if (whole)
        return {TypedNumber::Number, double(*whole), *whole, {}};
    // Digits and one decimal mark read as a real number: either a fraction or too many digits.
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')))
        return refused(field, QStringLiteral("введите целое число"));
    return refused(field, QStringLiteral("слишком большое число"));
}

std::optional<QString> firstFieldError(std::initializer_list<TypedNumber> fields)
{
    for (const TypedNumber& field : fields)
        if (field.isRefused())
            return field.error;
    return std::nullopt;
}
