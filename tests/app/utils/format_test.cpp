/*
 * Pins the exact texts in which numbers, money and quantities are shown, and how a money field
 * reformats itself during typing. Tables of values go through groupNum, sum and qty and are
 * compared with texts in a readable notation that expected() turns into the real characters. The
 * MoneyFormatter tests first call formatEditUpdate directly with an old and a new edit state, then
 * install the formatter as the validator of a QLineEdit and send it keys, which checks the same
 * rules through the widget.
 */
#include "app/utils/format.h"

#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Writes the expected texts readably: "_" for the group space, "~" for the no-break space and
// "-" for the minus sign U+2212.
QString expected(const char* text)
{
    // The replacements cover the whole text, so an ASCII hyphen cannot be written through this
    // helper.
    QString result = QString::fromUtf8(text);
    result.replace(u'_', u' ');
    result.replace(u'~', QChar(0x00A0));
    result.replace(u'-', QChar(0x2212));
    return result;
}

// Shared by the groupNum and qty tables; qty takes no count of decimals, so there the middle value
// is unused.
struct RealCase {
    double value;
    int decimals;
    const char* text;
};

// Kept apart from RealCase so that the value never becomes a double on its way to the call.
struct IntegerCase {
    qint64 value;
    int decimals;
    const char* text;
};

}  // namespace

// Rounding looks at the value the double really holds, so 1.005 gives "1,00" although it reads
// like a tie. A negative number that rounds to zero keeps its sign, -0.4 giving "-0", whereas
// negative zero itself is written "0".
TEST(GroupNum, WritesRealsRoundedHalfAwayOnTheExactValue)
{
    const RealCase cases[] = {
        {0, 0, "0"},
        {999, 0, "999"},
        {1000, 0, "1_000"},
        {1234567, 0, "1_234_567"},
        {-1500, 0, "-1_500"},
        {1234.5, 2, "1_234,50"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.4, 0, "0"},
        {-0.4, 0, "-0"},
        {-0.0, 0, "0"},
        {0.125, 2, "0,13"},    // an exact binary tie: away from zero, not to even
        {0.375, 2, "0,38"},
        {1.005, 2, "1,00"},    // stored just below 1.005
        {2.675, 2, "2,67"},    // stored just below 2.675
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {999.5, 0, "1_000"},   // the carry reaches a new group
        {99999.96, 1, "100_000,0"},
        {0.001, 3, "0,001"},
        {12.3, 5, "12,30000"},
        {1e21, 0, "1_000_000_000_000_000_000_000"},
        {9007199254740993.0, 0, "9_007_199_254_740_992"},  // the double nearest to 2^53 + 1
        {5e-324, 0, "0"},
        {1.5, -2, "2"},        // a negative count of decimals counts as none
    };
    for (const RealCase& c : cases)
        EXPECT_EQ(groupNum(c.value, c.decimals), expected(c.text)) << c.value << " with " << c.decimals;
}

TEST(GroupNum, WritesHugeDoublesDigitForDigit)
{
    // 2^100 is exact in binary: every decimal digit of it must show.
    EXPECT_EQ(groupNum(std::ldexp(1.0, 100)), expected("1_267_650_600_228_229_401_496_703_205_376"));
    const QString max = groupNum(std::numeric_limits<double>::max());
    EXPECT_TRUE(max.startsWith(expected("179_769_313_486_231_570_8"))) << max.toStdString();
    // The largest double has 309 digits before the decimal point, and (309 - 1) / 3 = 102 group
    // spaces go between them.
    EXPECT_EQ(max.size(), 309 + 102);
}

// The requested decimals are still written, and minus infinity loses its sign.
TEST(GroupNum, WritesNonFiniteValuesAsZero)
{
    EXPECT_EQ(groupNum(std::numeric_limits<double>::quiet_NaN()), expected("0"));
    EXPECT_EQ(groupNum(std::numeric_limits<double>::infinity(), 2), expected("0,00"));
    EXPECT_EQ(groupNum(-std::numeric_limits<double>::infinity()), expected("0"));
}

TEST(GroupNum, WritesIntegersWithoutPassingThroughADouble)
{
    // The minimum is the delicate row: its magnitude, 9223372036854775808, is one more than qint64
    // can hold, so it cannot simply be negated first.
    const IntegerCase cases[] = {
        {0, 0, "0"},
        {7, 2, "7,00"},
        {-1500, 0, "-1_500"},
        {123456, 0, "123_456"},
        {9007199254740993, 0, "9_007_199_254_740_993"},  // 2^53 + 1 has no double
        {std::numeric_limits<qint64>::max(), 0, "9_223_372_036_854_775_807"},
        {std::numeric_limits<qint64>::min(), 0, "-9_223_372_036_854_775_808"},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(groupNum(c.value, c.decimals), expected(c.text)) << c.value;
    // These calls also have to compile: an integer type other than qint64 must not be ambiguous
    // between the integer and the real version.
    EXPECT_EQ(groupNum(1234), expected("1_234"));        // int
    EXPECT_EQ(groupNum(1234L), expected("1_234"));       // long
    EXPECT_EQ(groupNum(1234u), expected("1_234"));       // unsigned
}

// Fractions are rounded to a whole amount, halves away from zero, so 0.5 becomes 1. The no-break
// space keeps the amount and the currency word on one line.
TEST(Sum, WritesWholeSumWithTheCurrencyWord)
{
    EXPECT_EQ(sum(qint64(1500)), expected("1_500~сум"));
    EXPECT_EQ(sum(-250), expected("-250~сум"));
    EXPECT_EQ(sum(1234.6), expected("1_235~сум"));
    EXPECT_EQ(sum(0.5), expected("1~сум"));
    EXPECT_EQ(sum(std::numeric_limits<qint64>::max()), expected("9_223_372_036_854_775_807~сум"));
}

TEST(Qty, ShowsAsManyDecimalsAsTheValueNeedsUpToThree)
{
    // A value that three decimals cannot hold exactly is shown with all three, zeros included: 0.1
    // + 0.2 is slightly more than 0.3 and gives "0,300", and 1e-7 gives "0,000". Shorter values
    // such as 0.25 get no padding.
    const RealCase cases[] = {
        {2, 0, "2"},
        {2.0, 0, "2"},
        {1.5, 0, "1,5"},
        {0.25, 0, "0,25"},
        {0.125, 0, "0,125"},
        {1.23456, 0, "1,235"},
        {1234.5, 0, "1_234,5"},
        {-0.75, 0, "-0,75"},
        {0.1 + 0.2, 0, "0,300"},
        {1e-7, 0, "0,000"},
        {-3, 0, "-3"},
        {1e20, 0, "100_000_000_000_000_000_000"},
        {0.0005, 0, "0,001"},  // rounding half away applies to quantities too
    };
    for (const RealCase& c : cases)
        EXPECT_EQ(qty(c.value), expected(c.text)) << c.value;
}

TEST(MoneyFormatter, FormatsEveryEditAndPutsTheCaretAtTheEnd)
{
    struct Case {
        const char* oldText;
        const char* newText;
        const char* shown;
    };
    // Only digits survive. A comma is dropped like other characters, so "1 500,75" becomes 150 075
    // and not 1500. Leading zeros disappear, and "1_0000", a zero typed after "1_000", is grouped
    // anew.
    const Case cases[] = {
        {"", "1", "1"},
        {"1", "15", "15"},
        {"15", "150", "150"},
        {"150", "1500", "1_500"},
        {"", "007", "7"},
        {"", "1 500,75", "150_075"},
        {"", "-12abc3", "123"},
        {"1_000", "1_0000", "10_000"},
        {"", "9223372036854775807", "9_223_372_036_854_775_807"},
    };
    for (const Case& c : cases) {
        const EditValue oldValue{expected(c.oldText), -1, -1};
        const QString newText = expected(c.newText);
        const EditValue result = MoneyFormatter::formatEditUpdate(oldValue, {newText, int(newText.size()), int(newText.size())});
        const QString shown = expected(c.shown);
        // Both ends of the selection must equal the length of the formatted text, not of the typed
        // one: "1500" is handed in with 4 and comes back with 5.
        EXPECT_EQ(result, (EditValue{shown, int(shown.size()), int(shown.size())})) << c.newText;
    }
}

TEST(MoneyFormatter, EmptiesOrRefuses)
{
    const EditValue old{QStringLiteral("7"), 1, 1};
    EXPECT_EQ(MoneyFormatter::formatEditUpdate(old, {QString(), 0, 0}), EditValue());
    // Text without a digit clears the field instead of keeping the old 7.
    EXPECT_EQ(MoneyFormatter::formatEditUpdate(old, {QStringLiteral("abc-"), 4, 4}), EditValue());

    // 19 digits and 6 group spaces make the caret position 25.
    const EditValue full{expected("9_223_372_036_854_775_807"), 25, 25};
    EXPECT_EQ(MoneyFormatter::formatEditUpdate(full, {QStringLiteral("92233720368547758070"), 20, 20}), full);
    // One more than the largest qint64. On overflow the old state comes back unchanged, caret
    // included.
    EXPECT_EQ(MoneyFormatter::formatEditUpdate(full, {QStringLiteral("9223372036854775808"), 19, 19}), full);
}

TEST(MoneyFormatter, DrivesALineEdit)
{
    QLineEdit edit;
    // QLineEdit does not take ownership of a validator; the parent passed here deletes it together
    // with the field.
    edit.setValidator(new MoneyFormatter(&edit));
    const char* shownAfterEachKey[] = {"1", "15", "150", "1_500"};
    const char keys[] = "1500";
    // Runs to 4 and not over the array, which also holds the terminating zero.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&edit, keys[i]);
        EXPECT_EQ(edit.text(), expected(shownAfterEachKey[i]));
        EXPECT_EQ(edit.cursorPosition(), edit.text().size());
    }

    QTest::keyClick(&edit, 'x');
    QTest::keyClick(&edit, '-');
    EXPECT_EQ(edit.text(), expected("1_500"));

    edit.clear();
    edit.insert(QStringLiteral("1 500,75"));  // what a paste does
    EXPECT_EQ(edit.text(), expected("150_075"));

    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("1234567890123456789"));
    EXPECT_EQ(edit.text(), expected("1_234_567_890_123_456_789"));
    // It would make 12345678901234567890, above the limit of 9223372036854775807, so the key press
    // is refused and the text stays.
    QTest::keyClick(&edit, '0');  // the twentieth digit does not fit 64 bits
    EXPECT_EQ(edit.text(), expected("1_234_567_890_123_456_789"));

    edit.clear();
    QTest::keyClick(&edit, '7');
    // An empty field has to be acceptable, or the last digit could not be deleted.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QString());
}
