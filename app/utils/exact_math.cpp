/*
 * Computes in 128 bits, where sums and products of two 64-bit values cannot overflow, then rounds
 * where needed and narrows the result.
 */
#include "app/utils/exact_math.h"

#include <QString>
#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 clamped(__int128 value)
{
    if (value > kMax)
        return kMax;
    if (value < kMin)
        return kMin;
    return qint64(value);
}

// n ÷ d rounded halves away from zero, in 128 bits (d ≠ 0).
__int128 roundedDivision(__int128 n, __int128 d)
{
    const bool negative = (n < 0) != (d < 0);
    // Adding 1 before negating and again afterwards gives the magnitude without overflow even for
    // the lowest 128-bit value: −5 becomes 4, then 5.
    const unsigned __int128 un = n < 0 ? (unsigned __int128)(-(n + 1)) + 1 : (unsigned __int128)n;
    const unsigned __int128 ud = d < 0 ? (unsigned __int128)(-(d + 1)) + 1 : (unsigned __int128)d;
    unsigned __int128 q = un / ud;
    const unsigned __int128 r = un % ud;
    // For 7 ÷ 2 the quotient is 3 and the remainder 1; 1 ≥ 2 − 1, so it becomes 4. The sign
    // returns last, so −7 ÷ 2 gives −4.
    if (r >= ud - r)  // r ≥ d / 2 without overflow
        ++q;
    return negative ? -(__int128)q : (__int128)q;
}

}  // namespace

qint64 saturatingAdd(qint64 a, qint64 b)
{
    return clamped(__int128(a) + b);
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    return clamped(__int128(a) - b);
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    return clamped(__int128(a) * b);
}

qint64 mulDivRounded(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return 0;
    // |a × b| < 2^126 fits; the quotient is clamped afterwards.
    return clamped(roundedDivision(__int128(a) * b, c));
}

QString oneDecimalLabel(qint64 value, qint64 divisor)
{
    if (divisor == 0)
        return {};
    const __int128 tenths = roundedDivision(__int128(value) * 10, divisor);
    // The sign is read after rounding: −1 ÷ 100 gives 0 tenths and is written "0,0" without a
    // minus.
    const bool negative = tenths < 0;
    const unsigned __int128 magnitude = negative ? (unsigned __int128)(-tenths) : (unsigned __int128)tenths;
    const quint64 whole = quint64(magnitude / 10);
    const int decimal = int(magnitude % 10);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + QChar(',') +
           QString::number(decimal);
}
