/*
 * Sorts typed text into empty, number, not a number or not finite, so that a form can react to
 * each. The shared readers decide what counts as a number, and only text they refuse is tried
 * again as a C number.
 */
#include "app/screens/sklad/stock_numbers.h"

#include "app/utils/number_readers.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// True when the text, read as a C number, is entirely a number that is not finite.
bool spellsNonFinite(const QString& text)
{
    const QByteArray bytes = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toLatin1();
    if (bytes.isEmpty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    // The whole text must be consumed: "1e999" overflows to infinity and passes, while "inf5"
    // stops early and does not.
    return end == bytes.constData() + bytes.size() && !std::isfinite(value);
}

TypedNumber classify(const QString& text, std::optional<double> value)
{
    if (text.trimmed().isEmpty())
        return {};
    if (value)
        return {TypedNumber::Number, *value, 0};
    return {spellsNonFinite(text) ? TypedNumber::NotFinite : TypedNumber::NotANumber, 0, 0};
}

}  // namespace

TypedNumber readQuantity(const QString& text)
{
    return classify(text, readReal(text));
}

TypedNumber readAmount(const QString& text)
{
    // The integer is kept beside the double because a double cannot hold every qint64 above 2^53
    // exactly.
    const std::optional<qint64> whole = readWhole(text);
    TypedNumber read = classify(text, whole ? std::optional<double>(double(*whole)) : std::nullopt);
    read.whole = whole.value_or(0);
    return read;
}
