/*
 * Checks how typed text becomes numbers, how Russian plural forms are chosen and how 64-bit
 * arithmetic behaves at its limits. The strict readers refuse text that is not a number as a
 * whole, while the digit readers pick the digits out of whatever surrounds them. Most tests walk a
 * table of inputs and expected results, with a trace that names the failing row while the
 * remaining rows still run. The tests keep no state between them, so their order does not matter.
 */
#include "app/utils/exact_math.h"
#include "app/utils/number_readers.h"
#include "app/utils/plural.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// nullopt means the text must be refused. The expected values are exact in binary, so comparing
// doubles for equality is sound here.
struct RealCase {
    const char* text;
    std::optional<double> value;
};

TEST(NumberReadersTest, RealNumbersTakeACommaOrAPointAndRefuseWhatIsNotFinite)
{
    // A space is accepted as a thousands separator, as in "1 500,5", but not in "1  5". Exponents,
    // hexadecimal, nan and inf are refused although C's strtod would take them.
    const RealCase cases[] = {
        {"1,5", 1.5},          {" 2.25 ", 2.25},     {"-3", -3.0},        {"+4", 4.0},
        {"1 500,5", 1500.5},   {"\u2212" "0,5", -0.5}, {"0", 0.0},       {",5", 0.5},
        {"", std::nullopt},    {"  ", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt},
        {"1.5.", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt},
        {"1e3", std::nullopt}, {"0x10", std::nullopt}, {"1 ", 1.0},       {"1  5", std::nullopt},
        {"5 кг", std::nullopt}, {"-", std::nullopt},  {".", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readReal(QString::fromUtf8(c.text)), c.value);
    }
    // Far beyond double's range: not finite, refused.
    EXPECT_EQ(readReal(QString(400, QChar('9'))), std::nullopt);
}

// The same text through both readers. They differ on a minus sign, which readGrouped refuses and
// readWhole accepts.
struct WholeCase {
    const char* text;
    std::optional<qint64> whole;
    std::optional<qint64> grouped;
};

TEST(NumberReadersTest, WholeAndGroupedNumbers)
{
    // "1.0" is refused though its value is whole. One above kMax is refused, not clamped, while
    // kMin is read, although its magnitude does not fit in a positive qint64.
    const WholeCase cases[] = {
        {"1500", 1500, 1500},
        {"1 500", 1500, 1500},
        {"1\u00a0500", 1500, 1500},
        {"12 345 678", 12345678, 12345678},
        {" -7 ", -7, std::nullopt},
        {"\u2212" "7", -7, std::nullopt},
        {"+7", 7, 7},
        {"0", 0, 0},
        {"1,5", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"сум", std::nullopt, std::nullopt},
        {"1 500 сум", std::nullopt, std::nullopt},
        {"9223372036854775807", kMax, kMax},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775808", kMin, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readWhole(QString::fromUtf8(c.text)), c.whole);
        EXPECT_EQ(readGrouped(QString::fromUtf8(c.text)), c.grouped);
    }
}

TEST(NumberReadersTest, DigitsOnlyDropsEverythingElse)
{
    EXPECT_EQ(digitsOnly(QStringLiteral("+998 (90) 123-45-67")), QStringLiteral("998901234567"));
    EXPECT_EQ(readDigits(QStringLiteral("1 500 сум")), 1500);
    // The minus is dropped with the other non-digits, so this reader cannot yield a negative
    // number.
    EXPECT_EQ(readDigits(QStringLiteral("-12")), 12);
    // No digits at all gives nullopt, not zero; too many digits for qint64 do the same.
    EXPECT_EQ(readDigits(QStringLiteral("сум")), std::nullopt);
    EXPECT_EQ(readDigits(QString(30, QChar('9'))), std::nullopt);
}

TEST(PluralTest, RussianForms)
{
    const QString one = QStringLiteral("позиция"), few = QStringLiteral("позиции"), many = QStringLiteral("позиций");
    // Endings 11 to 14 take the "many" form before the last digit is looked at, so 111 differs
    // from 101. kMin ends in 08, giving remainder 92 and "few"; it has no positive counterpart in
    // qint64, so it cannot simply be negated first.
    const std::pair<qint64, QString> cases[] = {
        {0, many}, {1, one}, {2, few}, {4, few}, {5, many}, {11, many}, {12, many}, {14, many},
        {21, one}, {22, few}, {25, many}, {101, one}, {111, many}, {112, many}, {1004, few},
        // Negative counts by their non-negative remainders: −1 ends in 9 (99), −9 in 1 (91).
        {-1, many}, {-2, many}, {-9, one}, {-12, many}, {-18, few}, {kMin, few},
    };
    for (const auto& [count, form] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(ruPlural(count, one, few, many), form);
    }
}

TEST(ExactMathTest, SaturatingArithmeticNeverWraps)
{
    EXPECT_EQ(saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(saturatingAdd(kMax, kMax), kMax);
    EXPECT_EQ(saturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(saturatingAdd(5, -7), -2);
    EXPECT_EQ(saturatingSub(kMin, 1), kMin);
    // The exact result is one above kMax, as it is for kMin times -1 below.
    EXPECT_EQ(saturatingSub(0, kMin), kMax);
    EXPECT_EQ(saturatingMul(kMax, 2), kMax);
    EXPECT_EQ(saturatingMul(kMin, -1), kMax);
    EXPECT_EQ(saturatingMul(kMax, -2), kMin);
    EXPECT_EQ(saturatingMul(-3, 4), -12);
}

struct MulDivCase {
    qint64 a, b, c, expected;
};

TEST(ExactMathTest, MulDivRoundsHalvesAwayFromZeroAndCannotOverflow)
{
    // Division by zero yields 0. In the last row the product, 1.2e19, exceeds qint64 although the
    // quotient is small, so the product needs a wider type.
    const MulDivCase cases[] = {
        {15000, 150, 100, 22500},
        {5, 1, 2, 3},                // 2.5 → 3
        {-5, 1, 2, -3},              // −2.5 → −3
        {7, 1, 3, 2},                // 2.33 → 2
        {8, 1, 3, 3},                // 2.67 → 3
        {1, 1, 0, 0},
        {kMax, 100, 100, kMax},      // the product needs 128 bits, the result fits
        {kMax, kMax, kMax, kMax},
        {kMax, 3, 2, kMax},          // saturates
        {kMin, 3, 2, kMin},
        {kMin, 1, -1, kMax},
        {3000000000LL, 4000000000LL, 1000000000LL, 12000000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " × " << c.b << " ÷ " << c.c);
        EXPECT_EQ(mulDivRounded(c.a, c.b, c.c), c.expected);
    }
}

TEST(ExactMathTest, OneDecimalLabelRoundsHalvesUp)
{
    // Rounding is done once, on the full value: 1249999 gives 1,2, not 1,25 and then 1,3. 950000
    // carries into the whole part. A negative half moves away from zero, to -1,3, and a zero
    // divisor gives an empty label.
    const std::tuple<qint64, qint64, const char*> cases[] = {
        {1250000, 1000000, "1,3"}, {1240000, 1000000, "1,2"}, {1249999, 1000000, "1,2"},
        {2000000, 1000000, "2,0"}, {0, 1000000, "0,0"},        {950000, 1000000, "1,0"},
        {-1250000, 1000000, "-1,3"}, {kMax, 1000000, "9223372036854,8"}, {5, 0, ""},
    };
    for (const auto& [value, divisor, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(oneDecimalLabel(value, divisor), QString::fromUtf8(text));
    }
}

}  // namespace
