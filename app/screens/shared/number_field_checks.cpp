#include "app/screens/shared/number_field_checks.h"

#include "app/utils/number_readers.h"

namespace {

const QString kBlank = QStringLiteral("Введите число");
const QString kPercent = QStringLiteral("Введите целое число от 0 до 100");
const QString kAmount = QStringLiteral("Введите сумму цифрами, например 1 500");
const QString kNegativeAmount = QStringLiteral("Сумма не может быть отрицательной");
const QString kShare = QStringLiteral("Введите число от 0 до 100");

FieldNumber refused(const QString& error)
{
    return {std::nullopt, error};
}

}  // namespace

FieldNumber checkPercentField(const QString& text, BlankField blank)
{
    if (text.trimmed().isEmpty())
        return blank == BlankField::Allowed ? FieldNumber{} : refused(kBlank);
    const std::optional<qint64> value = readWhole(text);
    if (!value || *value < 0 || *value > 100)
        return refused(kPercent);
    return {value, {}};
}

FieldNumber checkAmountField(const QString& text, BlankField blank)
{
    if (text.trimmed().isEmpty())
        return blank == BlankField::Allowed ? FieldNumber{} : refused(kBlank);
    const std::optional<qint64> value = readWhole(text);
    if (!value)
        return refused(kAmount);
    if (*value < 0)
        return refused(kNegativeAmount);
    return {value, {}};
}

QString checkSharePercentField(const QString& text, BlankField blank)
{
    if (text.trimmed().isEmpty())
        return blank == BlankField::Allowed ? QString() : kBlank;
    const std::optional<double> value = readReal(text);
    return value && *value >= 0 && *value <= 100 ? QString() : kShare;
}
