/*
 * Checks how receipt text and amounts are prepared for an ESC/POS printer. Characters are mapped
 * to bytes of code page 866, and text is either cleaned while keeping Cyrillic or transliterated
 * to Latin letters. On top of that come quantities, line amounts and two-column rows, whose text
 * is transliterated too. Most tests are tables of input and expected output, so a new rule usually
 * means a new row.
 */
#include "app/printing/escpos_cp866.h"
#include "app/printing/escpos_text.h"

#include <gtest/gtest.h>
#include <limits>

using namespace escpos;

TEST(EscposCp866, MapsRussianAlphabetAndSignsToTheirBytes)
{
    struct Case {
        char32_t codePoint;
        int byte;
    };
    // The small Cyrillic letters lie in two blocks: а to п at A0 to AF, р to я at E0 to EF, with
    // the box-drawing characters in between. A single offset for the whole alphabet would
    // therefore be wrong.
    const Case cases[] = {
        {U'A', 0x41}, {U'~', 0x7E}, {U'А', 0x80}, {U'Я', 0x9F}, {U'а', 0xA0}, {U'п', 0xAF},
        {U'р', 0xE0}, {U'я', 0xEF}, {U'Ё', 0xF0}, {U'ё', 0xF1}, {U'Ў', 0xF6}, {U'№', 0xFC},
        {U'░', 0xB0}, {U'▀', 0xDF}, {0x00A0, 0xFF},
    };
    for (const Case& c : cases) {
        const auto byte = cp866Byte(c.codePoint);
        ASSERT_TRUE(byte.has_value()) << static_cast<unsigned>(c.codePoint);
        EXPECT_EQ(*byte, c.byte) << static_cast<unsigned>(c.codePoint);
    }
}

TEST(EscposCp866, EveryUpperByteBelongsToExactlyOneCharacter)
{
    // 128 hits, all at 0x80 or above and none repeated, can only mean that each upper byte is used
    // exactly once.
    int mapped = 0;
    bool seen[256] = {};
    for (char32_t c = 0x80; c < 0x2600; ++c) {
        if (const auto byte = cp866Byte(c)) {
            EXPECT_GE(*byte, 0x80);
            EXPECT_FALSE(seen[*byte]) << "byte used twice: " << int(*byte);
            seen[*byte] = true;
            ++mapped;
        }
    }
    EXPECT_EQ(mapped, 128);
}

TEST(EscposCp866, RefusesControlCharactersAndLettersOutsideThePage)
{
    // Control characters have no byte here, so product text cannot carry an ESC that the printer
    // would take as the start of a command.
    EXPECT_FALSE(cp866Byte(U'\n'));
    EXPECT_FALSE(cp866Byte(0x1B));
    EXPECT_FALSE(cp866Byte(0x7F));
    EXPECT_FALSE(cp866Byte(U'Қ'));
    EXPECT_FALSE(cp866Byte(U'€'));
    // One character without a byte makes the whole text fail; nothing is replaced or left out.
    EXPECT_FALSE(encodeCp866(QStringLiteral("Чай\x1b")).has_value());
    EXPECT_EQ(*encodeCp866(QStringLiteral("Чай 1")), QByteArray("\x97\xA0\xA9 1"));
}

TEST(EscposText, Cp866SafeKeepsRussianAndMapsLookalikes)
{
    struct Case {
        QString in;
        QString out;
    };
    // Some characters are changed although the page has a byte for them: № becomes N, and Ў is
    // dropped like the other Uzbek letters. Removed characters leave no gap, so only the blank
    // typed before the emoji remains.
    const Case cases[] = {
        {QStringLiteral("Ёлка ёж АЯ ая"), QStringLiteral("Ёлка ёж АЯ ая")},
        {QStringLiteral("1\u00A0000"), QStringLiteral("1 000")},
        {QStringLiteral("\u00A7\u00AB\u00BB\u201C\u201D\u201E"), QStringLiteral("\"\"\"\"\"\"")},
        {QStringLiteral("a\u2013b\u2014c\u2212d"), QStringLiteral("a-b-c-d")},
        {QStringLiteral("\u2018x\u2019"), QStringLiteral("'x'")},
        {QStringLiteral("ждём\u2026"), QStringLiteral("ждём...")},
        {QStringLiteral("\u2116 5"), QStringLiteral("N 5")},
        {QStringLiteral("Плов 🍚\nсвежий\t!"), QStringLiteral("Плов свежий!")},
        {QStringLiteral("Ўзбек Қовун Ғоз Ҳалва"), QStringLiteral("збек овун оз алва")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp866Safe(c.in), c.out) << c.in.toStdString();
}

TEST(EscposText, TranslitFollowsTheLetterTable)
{
    // Letters written with several Latin ones keep only the first capital, as in Zh, and the hard
    // and soft signs vanish.
    EXPECT_EQ(translit(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")),
              QStringLiteral("ABVGDEEZhZIYKLMNOPRSTUFKhTsChShSchYEYuYa"));
    EXPECT_EQ(translit(QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")),
              QStringLiteral("abvgdeezhziyklmnoprstufkhtschshschyeyuya"));
}

TEST(EscposText, TranslitMapsSignsAndDropsTheRest)
{
    struct Case {
        QString in;
        QString out;
    };
    // Unlike cp866Safe, this drops the en and em dashes and keeps only the minus sign as a hyphen.
    // Each letter is converted without looking at its neighbours, hence DOLZhNIKI.
    const Case cases[] = {
        {QStringLiteral("«Лола» №5"), QStringLiteral("\"Lola\" N5")},
        {QStringLiteral("12\u00A0000\u00A0сум"), QStringLiteral("12 000 sum")},
        {QStringLiteral("Ўрик Қовун"), QStringLiteral("rik ovun")},
        {QStringLiteral("Чай ☕\r\n"), QStringLiteral("Chay ")},
        {QStringLiteral("\u22125 000\u00A0сум"), QStringLiteral("-5 000 sum")},  // the minus sign stays
        {QStringLiteral("a\u2013b\u2014c"), QStringLiteral("abc")},
        {QStringLiteral("ДОЛЖНИКИ"), QStringLiteral("DOLZhNIKI")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translit(c.in), c.out) << c.in.toStdString();
}

TEST(EscposText, QuantityText)
{
    EXPECT_EQ(qtyText(2.0), QStringLiteral("2"));
    EXPECT_EQ(qtyText(0.5), QStringLiteral("0,5"));
    EXPECT_EQ(qtyText(1.25), QStringLiteral("1,25"));
    // The quantity is not rounded: it shows as many digits as the double needs to be read back
    // unchanged.
    EXPECT_EQ(qtyText(0.1 + 0.2), QStringLiteral("0,30000000000000004"));
    EXPECT_EQ(qtyText(1500.0), QStringLiteral("1500"));
}

TEST(EscposText, LineAmountRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(lineAmount(12000, 1.5), 18000);
    EXPECT_EQ(lineAmount(5, 0.5), 3);    // 2.5
    EXPECT_EQ(lineAmount(-5, 0.5), -3);  // -2.5
    EXPECT_EQ(lineAmount(3, 0.5), 2);    // 1.5
    // A product that is not finite or does not fit in 64 bits gives 0, since converting it to an
    // integer would be undefined.
    EXPECT_EQ(lineAmount(1000, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(lineAmount(1000, std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(lineAmount(std::numeric_limits<qint64>::max(), 2.0), 0);
}

TEST(EscposText, Row2PadsToTheWidthOrJoinsWithOneSpace)
{
    struct Case {
        QString left;
        QString right;
        int width;
        QByteArray out;
    };
    // Itogo and 5 000 take 10 of 16 columns, so 6 blanks go between them. At 8 + 8 there is no
    // room left, but one blank still separates the parts and the row grows to 17.
    const Case cases[] = {
        {QStringLiteral("Итого"), QStringLiteral("5 000"), 16, "Itogo      5 000\n"},
        {QStringLiteral("abcdefgh"), QStringLiteral("12345678"), 16, "abcdefgh 12345678\n"},
        {QStringLiteral("abcdefgh"), QStringLiteral("1234567"), 16, "abcdefgh 1234567\n"},
        {QStringLiteral("abcdefghij"), QStringLiteral("1234567"), 16, "abcdefghij 1234567\n"},
        {QString(), QString(), 4, "    \n"},
    };
    for (const Case& c : cases) {
        // The leading x shows that the row is appended to what the buffer already holds.
        QByteArray out("x");
        row2(out, c.left, c.right, c.width);
        EXPECT_EQ(out, "x" + c.out);
    }
}
