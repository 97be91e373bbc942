/*
 * Feeds typed text to `readNumberField` as tables of cases and checks how each text is classified,
 * what number it yields and which Russian message a refusal carries. The rows go through one
 * helper, which reads each text under a single field description and compares the result with the
 * row. The field description decides what is accepted: a fraction and a minus sign are each taken
 * only when it asks for them. A last check passes several readings to `firstFieldError`, which
 * reports for a whole form.
 */
#include "app/utils/typed_number.h"

#include <gtest/gtest.h>

namespace {

// One row of a table, filled by position. `error` is never null: rows that expect no refusal give
// "".
struct Case {
    const char* text;
    TypedNumber::Kind kind;
    double value;       // for a number
    const char* error;  // for a refusal
};

// Requires every row to hold for the same `field`, so texts that need other settings go in a
// separate call.
void expectReads(const NumberField& field, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        // Adds the typed text to any failure below, since all the rows share the same assertion
        // lines.
        SCOPED_TRACE(c.text);
        const TypedNumber read = readNumberField(QString::fromUtf8(c.text), field);
        EXPECT_EQ(read.kind, c.kind);
        // `value` counts only for a number. Empty and refused readings must both give 0, so `kind`
        // is what tells them from a typed "0".
        EXPECT_EQ(read.orZero(), c.kind == TypedNumber::Number ? c.value : 0);
        EXPECT_EQ(read.error, QString::fromUtf8(c.error));
        // A field without fractions must give the same number through both getters.
        if (!field.fraction) {
            EXPECT_EQ(read.wholeOrZero(), qint64(read.orZero()));
        }
    }
}

constexpr auto N = TypedNumber::Number;
constexpr auto E = TypedNumber::Empty;
constexpr auto R = TypedNumber::Refused;

TEST(TypedNumberTest, AQuantityTakesACommaOrAPointAndRefusesAnythingElse)
{
    expectReads({.caption = QStringLiteral("Количество"), .fraction = true},
                {
                    {"12", N, 12, ""},
                    {" 1 500 ", N, 1500, ""},
                    {"1\u00a0500,5", N, 1500.5, ""},
                    {"2,5", N, 2.5, ""},
                    {"2.5", N, 2.5, ""},
                    {"+3", N, 3, ""},
                    {"0", N, 0, ""},
                    {"", E, 0, ""},
                    {"   ", E, 0, ""},
                    {"abc6000", R, 0, "Количество: введите число"},
                    {"5 кг", R, 0, "Количество: введите число"},
                    {"inf", R, 0, "Количество: введите число"},
                    {"-inf", R, 0, "Количество: введите число"},
                    {"nan", R, 0, "Количество: введите число"},
                    {"1e999", R, 0, "Количество: введите число"},
                    {"1e3", R, 0, "Количество: введите число"},
                    {"0x10", R, 0, "Количество: введите число"},
                    {"1,2,3", R, 0, "Количество: введите число"},
                    {"-5", R, 0, "Количество: введите число не меньше 0"},
                    {"\u22120,5", R, 0, "Количество: введите число не меньше 0"},
                });
}

TEST(TypedNumberTest, AnAmountIsWholeAndGroupedDigitsStayReadable)
{
    // The written form decides, not the value: "1.0" is refused as not whole although it equals 1.
    // The row of twenty nines is well formed but beyond the qint64 range of about 9.22e18, so it
    // gets the "too large" message, while "1e999" is not read as a number at all.
    expectReads({.caption = QStringLiteral("Цена")},
                {
                    {"6000", N, 6000, ""},
                    {"1 500", N, 1500, ""},
                    {"1\u202f500", N, 1500, ""},
                    {"", E, 0, ""},
                    {"abc6000", R, 0, "Цена: введите число"},
                    {"inf", R, 0, "Цена: введите число"},
                    {"1e999", R, 0, "Цена: введите число"},
                    {"0x10", R, 0, "Цена: введите число"},
                    {"2,5", R, 0, "Цена: введите целое число"},
                    {"1.0", R, 0, "Цена: введите целое число"},
                    {"-100", R, 0, "Цена: введите число не меньше 0"},
                    {"99999999999999999999", R, 0, "Цена: слишком большое число"},
                });
}

TEST(TypedNumberTest, AFieldThatTakesNegativesReadsThemAndTheFirstErrorIsNamed)
{
    // Allowing negatives does not allow fractions, so "-2,5" is refused for its fraction and not
    // for its sign.
    expectReads({.caption = QStringLiteral("Наценка %"), .negative = true},
                {{"-20", N, -20, ""}, {"\u221220", N, -20, ""}, {"-2,5", R, 0, "Наценка %: введите целое число"}});
    const NumberField price{.caption = QStringLiteral("Цена")};
    const NumberField limit{.caption = QStringLiteral("Лимит"), .fraction = true};
    // An empty field is not an error here.
    EXPECT_EQ(firstFieldError({readNumberField("5", price), readNumberField("", limit)}), std::nullopt);
    // List order decides: "x" in the second field is named, and the equally bad "y" after it is
    // not.
    EXPECT_EQ(firstFieldError({readNumberField("5", price), readNumberField("x", limit), readNumberField("y", price)}),
              QStringLiteral("Лимит: введите число"));
}

}  // namespace
