/*
 * Computes the derived values of the records: money products and quotients, markup, shift length,
 * initials and PIN checks. Arithmetic splits a number into sign and unsigned 128-bit magnitude,
 * rounds the magnitude half up, and puts the sign back in signedSaturated, which is why halves
 * move away from zero on both sides. Stock value, line total and average check go through the two
 * public rounding functions, while markup repeats the division itself because its numerator can
 * exceed 64 bits. Apart from setPin, the record methods leave their record unchanged.
 */
#include "app/models.h"

#include "app/utils/pin_hash.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

using u128 = unsigned __int128;

constexpr u128 kMaxPositive = u128(std::numeric_limits<qint64>::max());
constexpr u128 kMaxNegative = kMaxPositive + 1;  // |INT64_MIN|

// The range test comes before the cast because 2^63 does not fit in qint64, even though its
// negative does.
qint64 signedSaturated(u128 magnitude, bool negative)
{
    if (negative)
        return magnitude >= kMaxNegative ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return magnitude >= kMaxPositive ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

u128 magnitudeOf(qint64 value)
{
    // Adding 1 before negating keeps the smallest qint64 from overflowing: -5 becomes 4, then 5.
    return value < 0 ? u128(-(value + 1)) + 1 : u128(value);
}

// The first `count` characters of a text, never splitting a surrogate pair.
QString leadingChars(const QString& text, int count)
{
    // Counts UTF-16 units, so an emoji stored as a surrogate pair advances it by two but uses up
    // one of `count`.
    int end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

QStringList words(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // An empty or blank name yields an empty list, so callers must check the size before indexing.
    return name.trimmed().split(blanks, Qt::SkipEmptyParts);
}

}  // namespace

qint64 roundedProduct(qint64 amount, double factor)
{
    if (!std::isfinite(factor) || amount == 0 || factor == 0)
        return 0;
    const bool negative = (amount < 0) != (factor < 0);
    constexpr qint64 kExactInDouble = qint64(1) << 53;
    if (amount >= -kExactInDouble && amount <= kExactInDouble) {
        // The product as every register computes it (a price times a typed 0.15 gives 1.5,
        // not the 1.4999… of the binary 0.15), rounded halves away from zero.
        const double product = double(amount) * factor;
        // llround has no defined result outside 64 bits, so such products saturate first. The
        // lower test is strict because -2^63 itself fits.
        if (product >= 0x1p63 || product < -0x1p63)
            return signedSaturated(kMaxNegative, negative);
        return std::llround(product);
    }
    // Amounts beyond 2^53 have no double: |factor| = mantissa × 2^exponent with a 53-bit
    // integer mantissa, so the product is exact in 128 bits before it is rounded.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(factor), &exponent);
    const u128 mantissa = u128(std::ldexp(fraction, 53));
    exponent -= 53;
    const u128 product = magnitudeOf(amount) * mantissa;  // < 2^116

    // Stays 0 when the shift is 120 or more: a product below 2^116 is then under one half.
    u128 magnitude = 0;
    if (exponent >= 0) {
        // Comparing with the limit shifted down detects overflow before the left shift could lose
        // high bits.
        if (exponent >= 64 || product > (kMaxNegative >> exponent))
            return signedSaturated(kMaxNegative, negative);
        magnitude = product << exponent;
    } else if (-exponent < 120) {
        const int shift = -exponent;
        magnitude = product >> shift;
        const u128 remainder = product & ((u128(1) << shift) - 1);
        if (remainder >= (u128(1) << (shift - 1)))
            ++magnitude;  // halves go away from zero
    }
    return signedSaturated(magnitude, negative);
}

qint64 roundedQuotient(qint64 numerator, qint64 denominator)
{
    if (denominator == 0)
        return 0;
    const u128 a = magnitudeOf(numerator);
    const u128 b = magnitudeOf(denominator);
    u128 quotient = a / b;
    // Doubling the remainder tests for a half without fractions: -7 ÷ 2 gives 3 remainder 1, 2 >=
    // 2 raises it to 4, and the result is -4.
    if ((a % b) * 2 >= b)
        ++quotient;
    return signedSaturated(quotient, (numerator < 0) != (denominator < 0));
}

qint64 Product::markup() const
{
    // Price 150 over cost 100 gives 5000 ÷ 100 = 50; price 100 over cost 150 gives -33.
    if (cost == 0)
        return 0;
    // (price − cost) × 100 ÷ cost on exact integers; the difference may exceed 64 bits.
    const __int128 difference = __int128(price) - cost;
    const __int128 scaled = difference * 100;
    const bool negative = (scaled < 0) != (cost < 0);
    const u128 a = scaled < 0 ? u128(-scaled) : u128(scaled);
    const u128 b = magnitudeOf(cost);
    u128 quotient = a / b;
    if ((a % b) * 2 >= b)
        ++quotient;
    return signedSaturated(quotient, negative);
}

qint64 Ingredient::stockValue() const
{
    return roundedProduct(costPerUnit, stock);
}

qint64 OrderLine::total() const
{
    return roundedProduct(product.price, qty);
}

QString Shift::durationLabel(const QDateTime& now) const
{
    const QDateTime end = closedAt.value_or(now);
    const qint64 minutes = openedAt.msecsTo(end) / 60000;  // truncated toward zero
    const qint64 hours = minutes / 60;
    // 125 minutes read as "2 ч 5 мин". An end before openedAt also lands here and shows negative
    // minutes.
    if (hours <= 0)
        return QStringLiteral("%1 мин").arg(minutes);
    return QStringLiteral("%1 ч %2 мин").arg(hours).arg(minutes % 60);
}

qint64 Shift::avgCheck() const
{
    return checks <= 0 ? 0 : roundedQuotient(revenue, checks);
}

QString Client::initials() const
{
    const QStringList parts = words(name);
    if (parts.size() >= 2)
        return (leadingChars(parts[0], 1) + leadingChars(parts[1], 1)).toUpper();
    if (!name.isEmpty())
        return leadingChars(name, 1).toUpper();
    return QStringLiteral("?");
}

QString Employee::initials() const
{
    const QStringList parts = words(name);
    // Two or more words give the first letters of the first two; a single word gives two letters
    // here, but one for a client.
    if (parts.size() >= 2)
        return (leadingChars(parts[0], 1) + leadingChars(parts[1], 1)).toUpper();
    if (!name.isEmpty())
        return leadingChars(name, 2).toUpper();
    return QStringLiteral("?");
}

bool Employee::hasPin() const
{
    return (pinHash && !pinHash->isEmpty()) || !pin.isEmpty();
}

// The salt stored must be the one hashed, since matchesPin recomputes the hash from it; replace
// both together.
void Employee::setPin(const QString& newPin)
{
    const QString salt = newPinSalt();
    pinSalt = salt;
    pinHash = hashPin(salt, newPin);
    pin.clear();
}

bool Employee::matchesPin(const QString& entered) const
{
    if (entered.isEmpty())
        return false;
    // With both hash and salt present the hash alone decides, and a leftover plain PIN is not
    // tried.
    if (pinHash && !pinHash->isEmpty() && pinSalt && !pinSalt->isEmpty())
        return hashPin(*pinSalt, entered) == *pinHash;
    if (!pin.isEmpty())
        return pin == entered;
    return false;
}
