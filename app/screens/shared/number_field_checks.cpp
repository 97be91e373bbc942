/*
 * Judges the text of a number field and returns its value or a Russian error. Each check passes
 * the text through read, then handles a blank field, a refused text and the range, in that order.
 */
#include "app/screens/shared/number_field_checks.h"

#include "app/utils/typed_number.h"

namespace {

const QString kBlank = QStringLiteral("Введите число");
const QString kPercent = QStringLiteral("Введите целое число от 0 до 100");
const QString kAmount = QStringLiteral("Введите сумму цифрами, например 1 500");
const QString kNegativeAmount = QStringLiteral("Сумма не может быть отрицательной");
const QString kShare = QStringLiteral("Введите число от 0 до 100");

FieldNumber refused(const QString& error)
{
    // A refusal carries no value, so ok() and value agree.
    return {std::nullopt, error};
}

// The shared reader decides what the text is; these fields only word its refusal their own way.
TypedNumber read(const QString& text, bool fraction, bool negative)
{
    return readNumberField(text, NumberField{QString(), fraction, negative});
}

}  // namespace

FieldNumber checkPercentField(const QString& text, BlankField blank)
{
    const TypedNumber typed = read(text, false, false);
    // An allowed blank is fine yet has no value, so a caller must test value as well as ok().
    if (typed.isEmpty())
        return blank == BlankField::Allowed ? FieldNumber{} : refused(kBlank);
    if (!typed.isNumber() || typed.whole > 100)
        return refused(kPercent);
    return {typed.whole, {}};
}

FieldNumber checkAmountField(const QString& text, BlankField blank)
{
    // Negative numbers are let through the reader here so that "-5" gets its own message instead
    // of the general one.
    const TypedNumber typed = read(text, false, true);
    if (typed.isEmpty())
        return blank == BlankField::Allowed ? FieldNumber{} : refused(kBlank);
    if (!typed.isNumber())
        return refused(kAmount);
    if (typed.whole < 0)
        return refused(kNegativeAmount);
    return {typed.whole, {}};
}

QString checkSharePercentField(const QString& text, BlankField blank)
{
    const TypedNumber typed = read(text, true, false);
    if (typed.isEmpty())
        return blank == BlankField::Allowed ? QString() : kBlank;
    // The fractional value is compared, so 100 passes and 100,5 is refused.
    return typed.isNumber() && typed.value <= 100 ? QString() : kShare;
}
