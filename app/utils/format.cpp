/*
 * Turns numbers into grouped text for display and keeps a money field grouped while it is edited.
 * Integers go to text directly, while doubles pass through exactFixed, which expands the binary
 * value into all its decimal digits with BigDecimal and rounds that text. Both paths meet in
 * assemble, which adds the grouping, the decimal comma and the minus sign. The money formatter
 * reduces input to its digits and writes them back through the same groupNum.
 */
#include "app/utils/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kMinus = QStringLiteral("\u2212");

// A non-negative whole number in base 10^9, least significant limb first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value)
    {
        // The loop runs at least once, so zero is stored as one limb of 0; digits reads the last
        // limb and relies on there being one.
        do {
            _limbs.push_back(std::uint32_t(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void multiplyBy(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : _limbs) {
            // The carry never exceeds the factor, so limb × factor + carry stays below 10^9 × 2^32
            // and fits 64 bits.
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = std::uint32_t(product % kBase);
            carry = product / kBase;
        }
        // The carry can be 10^9 or more for a large factor and then needs two new limbs, hence a
        // loop.
        while (carry != 0) {
            _limbs.push_back(std::uint32_t(carry % kBase));
            carry /= kBase;
        }
    }

    // × base^exponent, in steps that keep each limb product within 64 bits.
    void multiplyByPower(std::uint32_t base, int exponent, std::uint32_t stepFactor, int stepExponent)
    {
        // Base 2 with exponent 35 takes one step of 2^30 and leaves 5, so the rest is 32.
        // stepFactor must equal base^stepExponent and fit 32 bits; the rest is then smaller and
        // fits as well.
        for (; exponent >= stepExponent; exponent -= stepExponent)
            multiplyBy(stepFactor);
        std::uint32_t rest = 1;
        for (; exponent > 0; --exponent)
            rest *= base;
        multiplyBy(rest);
    }

    std::string digits() const
    {
        // Only the top limb is written without padding. Each lower limb stands for nine digits, so
        // limbs 5 and 1, lowest first, give "1000000005".
        std::string text = std::to_string(_limbs.back());
        for (auto limb = _limbs.rbegin() + 1; limb != _limbs.rend(); ++limb) {
            const std::string part = std::to_string(*limb);
            text.append(9 - part.size(), '0');
            text += part;
        }
        return text;
    }

private:
    static constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> _limbs;
};

struct DecimalText {
    std::string whole;     // at least one digit
    std::string fraction;  // exactly the requested number of digits
};

// The magnitude written with `decimals` digits after the point, rounded on its exact binary
// value with halves away from zero. A finite double is mantissa × 2^exponent, whose decimal
// expansion is finite: mantissa × 2^e for e ≥ 0, or mantissa × 5^k / 10^k for e = −k.
DecimalText exactFixed(double magnitude, int decimals)
{
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // frexp returns a fraction from 0.5 up to 1, or 0 for zero. A double has at most 53
    // significant bits, so scaling by 2^53 gives a whole number and the cast loses nothing.
    const auto mantissa = std::uint64_t(std::ldexp(fraction, 53));
    exponent -= 53;

    BigDecimal number(mantissa);
    int pointFromRight = 0;
    if (exponent >= 0) {
        number.multiplyByPower(2, exponent, 1u << 30, 30);
    } else {
        // Since 2^−k equals 5^k ÷ 10^k, multiplying by 5^k leaves only the point to be placed k
        // digits from the right. For 0.125 the mantissa is 2^52 and k is 55.
        number.multiplyByPower(5, -exponent, 1220703125u, 13);  // 5^13
        pointFromRight = -exponent;
    }
    std::string digits = number.digits();
    // Pads with zeros until one digit stands left of the point. For 0.125 there are 55 digits and
    // 55 places, so one zero is added and the whole part is "0".
    if (int(digits.size()) <= pointFromRight)
        digits.insert(0, std::size_t(pointFromRight + 1 - int(digits.size())), '0');

    DecimalText text;
    text.whole = digits.substr(0, digits.size() - std::size_t(pointFromRight));
    std::string exactFraction = digits.substr(digits.size() - std::size_t(pointFromRight));
    bool roundUp = false;
    if (int(exactFraction.size()) > decimals) {
        // The digits are exact, so the first dropped one decides alone: 5 or more means at least
        // half. The double nearest 1.005 lies just below it and gives 1,00 with two decimals.
        roundUp = exactFraction[std::size_t(decimals)] >= '5';
        exactFraction.resize(std::size_t(decimals));
    } else {
        exactFraction.append(std::size_t(decimals) - exactFraction.size(), '0');
    }
    text.fraction = exactFraction;

    if (roundUp) {
        std::string all = text.whole + text.fraction;
        // Carries through trailing nines: 99.5 without decimals has "99", which turns into "00"
        // and gets a leading 1, "100". The fraction keeps its length, so the text can be split
        // again at the same distance from the right.
        int i = int(all.size()) - 1;
        for (; i >= 0 && all[std::size_t(i)] == '9'; --i)
            all[std::size_t(i)] = '0';
        if (i >= 0)
            ++all[std::size_t(i)];
        else
            all.insert(all.begin(), '1');
        text.whole = all.substr(0, all.size() - text.fraction.size());
        text.fraction = all.substr(all.size() - text.fraction.size());
    }
    const std::size_t firstSignificant = text.whole.find_first_not_of('0');
    text.whole = firstSignificant == std::string::npos ? "0" : text.whole.substr(firstSignificant);
    return text;
}

QString grouped(const std::string& whole)
{
    QString text;
    text.reserve(int(whole.size() + whole.size() / 3));
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Counting from the right puts a space wherever a multiple of three digits remains:
        // "1234567" is split before the 2 and the 5.
        const std::size_t toTheRight = whole.size() - i;
        if (i > 0 && toTheRight % 3 == 0)
            text += u' ';
        text += QChar::fromLatin1(whole[i]);
    }
    return text;
}

QString assemble(bool negative, const std::string& whole, const std::string& fraction)
{
    QString text = grouped(whole);
    if (!fraction.empty())
        text += u',' + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    return negative ? kMinus + text : text;
}

// The money field's digits, grouped; nullopt when they do not fit a 64-bit integer.
std::optional<QString> formatMoneyDigits(const QString& input)
{
    // Dropping everything but digits also removes the spaces of the previous grouping, so "1 2345"
    // becomes "12 345". A minus sign is dropped too.
    QString digits;
    for (const QChar c : input) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    // A field without digits yields empty text, which callers accept as cleared; nullopt is kept
    // for numbers that are too large.
    if (digits.isEmpty())
        return QString();
    bool fits = false;
    const qint64 value = digits.toLongLong(&fits);
    if (!fits)
        return std::nullopt;
    return groupNum(value);
}

}  // namespace

QString groupNum(qint64 value, int decimals)
{
    const bool negative = value < 0;
    // |INT64_MIN| does not fit qint64; the unsigned negation does.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    return assemble(negative, std::to_string(magnitude), std::string(std::size_t(std::max(decimals, 0)), '0'));
}

QString groupNum(double value, int decimals)
{
    decimals = std::max(decimals, 0);
    // Must come before exactFixed, which needs a finite value. Replacing the value itself also
    // clears the sign of negative infinity.
    if (!std::isfinite(value))
        value = 0;
    const DecimalText text = exactFixed(std::fabs(value), decimals);
    return assemble(value < 0, text.whole, text.fraction);
}

QString sum(qint64 value)
{
    return groupNum(value) + QStringLiteral("\u00A0сум");
}

QString sum(double value)
{
    return groupNum(value) + QStringLiteral("\u00A0сум");
}

QString qty(double value)
{
    if (value == std::round(value))
        return groupNum(value, 0);
    // The count of decimals comes from the shortest text that reads back as the same double,
    // written without an exponent; it only chooses the precision, groupNum does the rounding.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    int decimals = 3;
    if (error == std::errc()) {
        const std::string_view text(buffer, std::size_t(end - buffer));
        const std::size_t point = text.find('.');
        // 2.5 has one decimal and 0.125 three; 1.23456 has five and is limited to three, giving
        // 1,235.
        if (point != std::string_view::npos)
            decimals = std::clamp(int(text.size() - point - 1), 1, 3);
    }
    return groupNum(value, decimals);
}

EditValue MoneyFormatter::formatEditUpdate(const EditValue& oldValue, const EditValue& newValue)
{
    const std::optional<QString> text = formatMoneyDigits(newValue.text);
    if (!text)
        return oldValue;
    if (text->isEmpty())
        return EditValue();
    return EditValue{*text, int(text->size()), int(text->size())};
}

QValidator::State MoneyFormatter::validate(QString& input, int& pos) const
{
    const std::optional<QString> text = formatMoneyDigits(input);
    if (!text)
        return Invalid;
    // Both arguments are changed in place, which is how a validator hands the line edit its new
    // text and caret. On Invalid they stay untouched.
    input = *text;
    pos = int(input.size());
    return Acceptable;
}
