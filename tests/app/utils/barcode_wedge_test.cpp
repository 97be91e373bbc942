/*
 * Feeds timed key presses to a BarcodeWedge and checks which Enter presses give back a scanned
 * code. A case lists presses with times counted from a zero origin; the table test replays them in
 * order, sending characters to onChar and Enters to onEnter, and compares the collected answers
 * with the expected ones. No real clock is read, so limits can be hit to the microsecond. The
 * wedge carries its burst from press to press, which is why each case starts with a new one.
 */
#include "app/utils/barcode_wedge.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using TimePoint = BarcodeWedge::TimePoint;

// One key press, a character or Enter, at a time in microseconds.
struct Press {
    QString text;
    std::chrono::microseconds at;
    bool isEnter = false;
};

Press ch(const QString& text, std::chrono::microseconds at)
{
    return {text, at};
}
Press enter(std::chrono::microseconds at)
{
    return {QString(), at, true};
}

// Digits typed from `first`, `step` apart; the text of digit i is the character '0' + i % 10.
std::vector<Press> digits(int count, std::chrono::microseconds first, std::chrono::microseconds step, int startDigit = 1)
{
    std::vector<Press> out;
    // The times come out exact for the step given, but a step such as 200ms / 7 is itself cut to
    // 28 ms, so eight digits end at 196 ms, not 200.
    for (int i = 0; i < count; ++i)
        out.push_back(ch(QString::number((startDigit + i) % 10), first + i * step));
    return out;
}

// Joins two runs of presses without shifting the second, so its times must already count from the
// start of the case.
std::vector<Press> operator+(std::vector<Press> a, const std::vector<Press>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct WedgeCase {
    const char* name;
    std::vector<Press> presses;
    // What each Enter returns, in order.
    std::vector<std::optional<QString>> codes;
};

// GoogleTest finds this by argument-dependent lookup and then shows a failing case by its name. It
// has to stay in the namespace of WedgeCase.
void PrintTo(const WedgeCase& c, std::ostream* out)
{
    *out << c.name;
}

class WedgeTable : public ::testing::TestWithParam<WedgeCase> {};

TEST_P(WedgeTable, EnterYieldsTheBurstOnlyWhenItWasAScan)
{
    const WedgeCase& c = GetParam();
    BarcodeWedge wedge;
    const TimePoint origin{};  // a steady clock's epoch; only differences count
    std::vector<std::optional<QString>> codes;
    for (const Press& press : c.presses) {
        if (press.isEnter)
            codes.push_back(wedge.onEnter(origin + press.at));
        else
            wedge.onChar(press.text, origin + press.at);
    }
    // Comparing the whole lists also checks refusals, since a rejected Enter adds an empty
    // optional at its place.
    EXPECT_EQ(codes, c.codes) << c.name;
}

// What digits() types for a count of six with its default start.
const QString kSix = QStringLiteral("123456");

// Rows come in pairs around a limit. Three digits end at 40 ms, so a fourth at 131 ms starts a new
// burst, while one at 130 ms continues it. The total runs from the first character to Enter:
// thirty digits with allowed gaps of 80 ms still take 29 × 80 = 2320 ms and fail. The gap limit
// does not apply to Enter itself, which may come 1.5 s after the last digit. Length counts
// characters, not presses: the last row passes with five presses because "AB" brings two.
INSTANTIATE_TEST_SUITE_P(
    Bursts, WedgeTable,
    ::testing::Values(
        WedgeCase{"six digits 20 ms apart, Enter 30 ms later", digits(6, 0ms, 20ms) + std::vector{enter(130ms)}, {kSix}},
        WedgeCase{"five digits are too few, and the next burst starts empty",
                  digits(5, 0ms, 20ms) + std::vector{enter(110ms)} + std::vector{enter(130ms)},
                  {std::nullopt, std::nullopt}},
        WedgeCase{"a 91 ms pause drops what came before it",
                  digits(3, 0ms, 20ms) + digits(6, 40ms + 91ms, 20ms, 4) + std::vector{enter(300ms)},
                  {QStringLiteral("456789")}},
        WedgeCase{"a pause of exactly 90 ms keeps the burst together",
                  digits(3, 0ms, 20ms) + digits(3, 40ms + 90ms, 20ms, 4) + std::vector{enter(250ms)}, {kSix}},
        WedgeCase{"thirty digits 80 ms apart take longer than 2 s",
                  digits(30, 0ms, 80ms) + std::vector{enter(29 * 80ms)}, {std::nullopt}},
        WedgeCase{"Enter with nothing collected, twice", {enter(0ms), enter(10ms)}, {std::nullopt, std::nullopt}},
        WedgeCase{"a second Enter right after a code yields nothing",
                  digits(6, 0ms, 20ms) + std::vector{enter(120ms), enter(125ms)}, {kSix, std::nullopt}},
        WedgeCase{"a Tab inside a burst is ignored",
                  digits(3, 0ms, 20ms) + std::vector{ch(QStringLiteral("\t"), 50ms)} + digits(3, 60ms, 20ms, 4) +
                      std::vector{enter(120ms)},
                  {kSix}},
        WedgeCase{"an empty key text is ignored",
                  digits(3, 0ms, 20ms) + std::vector{ch(QStringLiteral(""), 45ms)} + digits(3, 60ms, 20ms, 4) +
                      std::vector{enter(120ms)},
                  {kSix}},
        WedgeCase{"Enter 1.5 s after eight digits spread over 0.2 s (1.7 s in all)",
                  digits(8, 0ms, 200ms / 7) + std::vector{enter(200ms + 1500ms)}, {QStringLiteral("12345678")}},
        WedgeCase{"Enter 1.9 s after the same digits (2.1 s in all)",
                  digits(8, 0ms, 200ms / 7) + std::vector{enter(200ms + 1900ms)}, {std::nullopt}},
        WedgeCase{"Enter exactly 2 s after the first character still passes",
                  digits(6, 0ms, 20ms) + std::vector{enter(2000ms)}, {kSix}},
        WedgeCase{"Enter 2 s and 1 us after the first character does not",
                  digits(6, 0ms, 20ms) + std::vector{enter(2000001us)}, {std::nullopt}},
        WedgeCase{"letters and multi-character key texts are collected as typed",
                  {ch(QStringLiteral("AB"), 0ms), ch(QStringLiteral("c"), 10ms), ch(QStringLiteral("Ё"), 20ms),
                   ch(QStringLiteral("-"), 30ms), ch(QStringLiteral("9"), 40ms), enter(50ms)},
                  {QStringLiteral("ABcЁ-9")}}));

TEST(BarcodeWedge, ResetForgetsTheBurst)
{
    BarcodeWedge wedge;
    const TimePoint t{};
    for (int i = 0; i < 6; ++i)
        wedge.onChar(QString::number(i), t + i * 10ms);
    // The six characters at 0 to 50 ms would otherwise be a valid code for the Enter at 70 ms.
    wedge.reset();
    EXPECT_EQ(wedge.onEnter(t + 70ms), std::nullopt);
    // A new burst after the reset starts on its own.
    for (int i = 0; i < 6; ++i)
        wedge.onChar(QString::number(i + 1), t + 100ms + i * 10ms);
    // The new burst began 50 ms after the old one's last character, too soon for the pause rule to
    // part them, so leftovers would show up in front of this code.
    EXPECT_EQ(wedge.onEnter(t + 170ms), std::optional<QString>(kSix));
}

// The table above places its times right at these limits, so changing one of them means
// recalculating the rows as well.
TEST(BarcodeWedge, TheLimitsAreTheScannerRhythm)
{
    EXPECT_EQ(BarcodeWedge::maxGap, 90ms);
    EXPECT_EQ(BarcodeWedge::maxTotal, 2s);
    EXPECT_EQ(BarcodeWedge::minLength, 6);
}

}  // namespace
