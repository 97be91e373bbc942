/*
 * Pins the bytes a ReceiptData turns into on two paths. buildRawReceipt writes a Latin
 * transliteration, padded with spaces to a line of 32 or 42 characters, while
 * buildReceiptViaGenerator writes Cyrillic in CP866 and places amounts by dot position.
 * buildReceiptBytes gives the generator's result, or the plain one when the generator throws. The
 * tests start from saleReceipt or smallReceipt, change a few fields, and compare either the
 * complete byte string or a telling fragment. Expected strings are assembled in print order, so a
 * command that moves or repeats in a builder shows up as a mismatch.
 */
#include "app/printing/printer_receipt_bytes.h"

#include "app/printing/escpos_generator.h"

#include "printer_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

using printertest::hex;

namespace {

// The figures agree with each other: 2 x 35 000 + 0,5 x 5 000 = 72 500, and less the discount of 7
// 250 that leaves 65 250. A line is given as name, quantity and price, so the builders work out
// its amount themselves. The control-byte test dereferences address and discountLabel, so both
// must stay set here.
ReceiptData saleReceipt()
{
    ReceiptData d;
    d.cafeName = QStringLiteral("Кафе Лола");
    d.address = QStringLiteral("ул. Навои 5");
    d.number = QStringLiteral("№12");
    d.cashier = QStringLiteral("Азиз");
    d.dateText = QStringLiteral("05.03.2024 14:07");
    d.lines = {{QStringLiteral("Плов"), 2, 35000}, {QStringLiteral("Чай"), 0.5, 5000}};
    d.subtotal = 72500;
    d.discountLabel = QStringLiteral("Скидка 10%");
    d.discount = 7250;
    d.total = 65250;
    d.payment = QStringLiteral("Наличные");
    d.footer = QStringLiteral("Спасибо!");
    return d;
}

// Leaves the address, the discount and its label, the service charge and the rent at their
// defaults. Tests rely on this to see a receipt without the optional rows, and then switch single
// rows on.
ReceiptData smallReceipt()
{
    ReceiptData d;
    d.cafeName = QStringLiteral("Лола");
    d.number = QStringLiteral("№7");
    d.cashier = QStringLiteral("Ая");
    d.dateText = QStringLiteral("01.02.2024 09:05");
    d.lines = {{QStringLiteral("Чай"), 1, 5000}};
    d.subtotal = 5000;
    d.total = 5000;
    d.payment = QStringLiteral("Карта");
    d.footer = QStringLiteral("Спасибо");
    return d;
}

// Padding between a label and its amount. The count is the line width less both texts, so a change
// to either text has to change the count as well.
QByteArray sp(int n)
{
    return QByteArray(n, ' ');
}

}  // namespace

// Checks the plain layout at 32 characters a line. Each two-column row fills the line exactly, and
// the title, address and footer are centred by the printer's alignment command, not by spaces.
TEST(PrinterReceiptRaw, SaleReceiptOn58mmMatchesHandCheckedBytes)
{
    QByteArray expected;
    // ESC @ resets the printer, ESC a 1 centres and ESC E 1 turns bold on. Commands go through
    // hex() because several contain a zero byte, and appending a plain C string would stop there.
    expected += hex("1B 40 1B 61 01 1B 45 01");
    expected += "Kafe Lola\n";
    // Bold ends before the address, so only the cafe name is emphasised. Alignment stays centred
    // until the ESC a 0 that follows the address.
    expected += hex("1B 45 00");
    expected += "ul. Navoi 5\n";
    expected += hex("1B 61 00");
    expected += QByteArray(32, '-') + "\n";
    // 8 characters of number, 8 spaces and 16 of date make 32. The sign № comes out as N, which
    // plain ASCII can hold.
    expected += "Chek N12" + sp(8) + "05.03.2024 14:07\n";
    expected += "Kassir: Aziz\n";
    expected += QByteArray(32, '-') + "\n";
    expected += "Plov\n";
    expected += "  2 x 35 000" + sp(14) + "70 000\n";
    expected += "Chay\n";
    // The quantity has a decimal comma and the amount is the product: 0,5 x 5 000 = 2 500. The row
    // adds up as 13 + 14 + 5 = 32.
    expected += "  0,5 x 5 000" + sp(14) + "2 500\n";
    expected += QByteArray(32, '-') + "\n";
    expected += "Podytog" + sp(15) + "72 500 sum\n";
    expected += "Skidka 10%" + sp(12) + "-7 250 sum\n";
    // The total is bold but of normal width on this path, so it is padded like the other rows: 5 +
    // 17 + 10 = 32.
    expected += hex("1B 45 01");
    expected += "ITOGO" + sp(17) + "65 250 sum\n";
    expected += hex("1B 45 00");
    expected += "Oplata: Nalichnye\n";
    expected += QByteArray(32, '=') + "\n\n";
    expected += hex("1B 61 01");
    expected += "Spasibo!\n";
    // Alignment goes back to the left before ESC d 3 feeds the paper and GS V 0 cuts it. The feed
    // must come before the cut, or the last lines would still be below the blade.
    expected += hex("1B 61 00 1B 64 03 1D 56 00");

    EXPECT_EQ(buildRawReceipt(saleReceipt(), 58), expected);
}

// The same content at 42 characters. Every two-column row gets 10 more spaces than on 58 mm, for
// example 18 instead of 8 before the date, and the commands do not change.
TEST(PrinterReceiptRaw, SaleReceiptOn80mmMatchesHandCheckedBytes)
{
    QByteArray expected;
    expected += hex("1B 40 1B 61 01 1B 45 01");
    expected += "Kafe Lola\n";
    expected += hex("1B 45 00");
    expected += "ul. Navoi 5\n";
    expected += hex("1B 61 00");
    expected += QByteArray(42, '-') + "\n";
    expected += "Chek N12" + sp(18) + "05.03.2024 14:07\n";
    expected += "Kassir: Aziz\n";
    expected += QByteArray(42, '-') + "\n";
    expected += "Plov\n";
    expected += "  2 x 35 000" + sp(24) + "70 000\n";
    expected += "Chay\n";
    expected += "  0,5 x 5 000" + sp(24) + "2 500\n";
    expected += QByteArray(42, '-') + "\n";
    expected += "Podytog" + sp(25) + "72 500 sum\n";
    expected += "Skidka 10%" + sp(22) + "-7 250 sum\n";
    expected += hex("1B 45 01");
    expected += "ITOGO" + sp(27) + "65 250 sum\n";
    expected += hex("1B 45 00");
    expected += "Oplata: Nalichnye\n";
    expected += QByteArray(42, '=') + "\n\n";
    expected += hex("1B 61 01");
    expected += "Spasibo!\n";
    expected += hex("1B 61 00 1B 64 03 1D 56 00");

    EXPECT_EQ(buildRawReceipt(saleReceipt(), 80), expected);
}

TEST(PrinterReceiptGenerator, SaleReceiptOn58mmMatchesHandCheckedBytes)
{
    // 384 dots: 32 characters of 12 dots, a grid unit of 32 dots; double width is 24 dots.
    const char* s = "1B 45 00 1D 21 00 1B 74 11 1C 2E";  // normal style, CP866
    const char* big = "1B 45 01 1D 21 11 1B 74 11 1C 2E";  // bold, double size, CP866
    // Each printed text restates its alignment and its full style, rules included, so no text
    // depends on the style left by the one before it.
    auto rule = [&](char ch) { return hex("1B 61 00") + hex(s) + QByteArray(32, ch) + "\n"; };

    QByteArray expected;
    // The order matters: the reset comes first because it would undo a code page chosen earlier.
    // The code page is then set once for the whole job and again inside each style.
    expected += hex("1B 40 1B 4D 00");  // reset
    expected += hex("1B 74 11");  // global code page 866
    expected += hex("1B 61 01") + hex(big) + hex("8A A0 E4 A5 20 8B AE AB A0 0A");  // Кафе Лола
    expected += hex("1B 61 01") + hex(s) + hex("E3 AB 2E 20 8D A0 A2 AE A8 20 35 0A");  // ул. Навои 5
    expected += rule('-');
    // A two-column row is one alignment command followed by two styled texts, each with an ESC $
    // position. The left text carries no line feed, since the right one must land on the same line
    // and end it.
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("97 A5 AA 20 4E 31 32");  // Чек N12
    expected += hex(s) + hex("1B 24 C0 00") + "05.03.2024 14:07\n";  // 384 - 16 x 12 = 192
    expected += hex("1B 61 00") + hex(s) + hex("8A A0 E1 E1 A8 E0 3A 20 80 A7 A8 A7 0A");  // Кассир: Азиз
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("8F AB AE A2 0A");  // Плов
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + "  2 x 35 000";
    // ESC $ takes the position low byte first, so 312 = 0x0138 is sent as 38 01.
    expected += hex(s) + hex("1B 24 38 01") + "70 000\n";  // 384 - 6 x 12 = 312
    expected += hex("1B 61 00") + hex(s) + hex("97 A0 A9 0A");  // Чай
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + "  0,5 x 5 000";
    expected += hex(s) + hex("1B 24 44 01") + "2 500\n";  // 384 - 5 x 12 = 324
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("8F AE A4 EB E2 AE A3");  // Подытог
    expected += hex(s) + hex("1B 24 08 01") + hex("37 32 20 35 30 30 20 E1 E3 AC 0A");  // 72 500 сум at 264
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("91 AA A8 A4 AA A0 20 31 30 25");  // Скидка 10%
    expected += hex(s) + hex("1B 24 08 01") + hex("2D 37 20 32 35 30 20 E1 E3 AC 0A");  // -7 250 сум at 264
    // Double width halves the characters that fit: the ten of the sum take 240 dots here, against
    // 120 in the subtotal row, which moves its start from 264 to 144.
    expected += hex("1B 61 00") + hex(big) + hex("1B 24 00 00") + hex("88 92 8E 83 8E");  // ИТОГО
    expected += hex(big) + hex("1B 24 90 00") + hex("36 35 20 32 35 30 20 E1 E3 AC 0A");  // 384 - 10 x 24 = 144
    expected += hex("1B 61 00") + hex(s)
        + hex("8E AF AB A0 E2 A0 3A 20 8D A0 AB A8 E7 AD EB A5 0A");  // Оплата: Наличные
    expected += rule('=');
    expected += hex("1B 64 01");
    expected += hex("1B 61 01") + hex(s) + hex("91 AF A0 E1 A8 A1 AE 21 0A");  // Спасибо!
    expected += hex("1B 64 02");
    expected += hex("0A 0A 0A 0A 0A 1D 56 00");

    EXPECT_EQ(buildReceiptBytes(saleReceipt(), 58), expected);
}

// Covers the wide layout together with the absent optional parts: the title is followed by the
// first rule, and the subtotal by the total, with no discount row between them.
TEST(PrinterReceiptGenerator, SmallReceiptOn80mmMatchesHandCheckedBytes)
{
    const char* s = "1B 45 00 1D 21 00 1B 74 11 1C 2E";  // normal style, CP866
    const char* big = "1B 45 01 1D 21 11 1B 74 11 1C 2E";  // bold, double size, CP866
    // This path fits 576 / 12 = 48 characters on 80 mm paper, while the plain path uses 42 there.
    // The two widths must not be merged into one constant.
    auto rule = [&](char ch) { return hex("1B 61 00") + hex(s) + QByteArray(48, ch) + "\n"; };

    QByteArray expected;
    expected += hex("1B 40 1B 4D 00");  // reset
    expected += hex("1B 74 11");  // global code page 866
    expected += hex("1B 61 01") + hex(big) + hex("8B AE AB A0 0A");  // Лола
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("97 A5 AA 20 4E 37");  // Чек N7
    // 576 - 16 x 12 = 384 = 0x0180, sent as 80 01.
    expected += hex(s) + hex("1B 24 80 01") + "01.02.2024 09:05\n";  // at 384 dots
    expected += hex("1B 61 00") + hex(s) + hex("8A A0 E1 E1 A8 E0 3A 20 80 EF 0A");  // Кассир: Ая
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("97 A0 A9 0A");  // Чай
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + "  1 x 5 000";
    expected += hex(s) + hex("1B 24 04 02") + "5 000\n";  // 576 - 5 x 12 = 516 dots
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("8F AE A4 EB E2 AE A3");  // Подытог
    expected += hex(s) + hex("1B 24 D4 01") + hex("35 20 30 30 30 20 E1 E3 AC 0A");  // 5 000 сум at 468
    expected += hex("1B 61 00") + hex(big) + hex("1B 24 00 00") + hex("88 92 8E 83 8E");  // ИТОГО
    expected += hex(big) + hex("1B 24 68 01") + hex("35 20 30 30 30 20 E1 E3 AC 0A");  // at 576 - 9 x 24
    expected += hex("1B 61 00") + hex(s) + hex("8E AF AB A0 E2 A0 3A 20 8A A0 E0 E2 A0 0A");  // Оплата: Карта
    expected += rule('=');
    expected += hex("1B 64 01");
    expected += hex("1B 61 01") + hex(s) + hex("91 AF A0 E1 A8 A1 AE 0A");  // Спасибо
    expected += hex("1B 64 02");
    expected += hex("0A 0A 0A 0A 0A 1D 56 00");

    EXPECT_EQ(buildReceiptBytes(smallReceipt(), 80), expected);
}

TEST(PrinterReceiptGenerator, PaperWidthSetsRuleLengthAndPositions)
{
    struct Case {
        int paperMm;
        int ruleChars;
    };
    // A width other than 58 gets the 80 mm layout, and that includes 0, so a senseless setting
    // still yields a printable receipt.
    for (const Case c : {Case {58, 32}, Case {80, 48}, Case {76, 48}, Case {0, 48}}) {
        const QByteArray bytes = buildReceiptBytes(smallReceipt(), c.paperMm);
        EXPECT_TRUE(bytes.contains(QByteArray(c.ruleChars, '-') + "\n")) << c.paperMm;
        // The check above would also pass for a longer rule, because the shorter run is contained
        // in it. Ruling out one more dash fixes the length exactly.
        EXPECT_FALSE(bytes.contains(QByteArray(c.ruleChars + 1, '-'))) << c.paperMm;
    }
    // On 58 mm (384 dots) the date ends at the right edge: 384 - 16 x 12 = 192.
    EXPECT_TRUE(buildReceiptBytes(smallReceipt(), 58).contains(hex("1B 24 C0 00") + "01.02.2024 09:05\n"));
}

TEST(PrinterReceiptGenerator, TextThatWouldOverlapMovesToTheNextLine)
{
    // On 58 mm the bold double-size total gets 8 characters a side; a long sum goes below.
    ReceiptData d = smallReceipt();
    // Seven digits make the sum "1 234 567 сум" 13 characters long, over the 8 that one side holds
    // at double width. The subtotal stays 5 000, which shows the total is printed as given and not
    // recomputed.
    d.total = 1234567;
    const QByteArray bytes = buildReceiptBytes(d, 58);
    const QByteArray total = hex("35 36 37 20 E1 E3 AC 0A");  // "...567 сум" and the line feed
    const QByteArray itogo = hex("88 92 8E 83 8E");
    const qsizetype at = bytes.indexOf(itogo);
    ASSERT_GE(at, 0);
    // ИТОГО takes 5 x 24 = 120 dots; the sum would start at 384 - 13 x 24 = 72, over it, so a
    // line feed comes first and the sum still ends at the right edge of the next line.
    const QByteArray afterItogo = bytes.mid(at + itogo.size());
    // The slice begins right after the label, so this demands the line feed as the very next byte,
    // ahead of the style and position commands of the sum.
    EXPECT_TRUE(afterItogo.startsWith("\n"));
    EXPECT_TRUE(afterItogo.contains(hex("1B 24 48 00") + "1 234 567 "));
    EXPECT_TRUE(afterItogo.contains(total));
}

// The plain path compares for exactly 58: even 57 takes the 42 character layout, not the nearest
// narrower one.
TEST(PrinterReceipt, RawPathWidthIs32On58mmAnd42Otherwise)
{
    for (const int paper : {58, 80, 57, 100}) {
        const int width = paper == 58 ? 32 : 42;
        const QByteArray bytes = buildRawReceipt(smallReceipt(), paper);
        // The line feed in front bounds the rule on the left, so a longer run of dashes cannot
        // satisfy this check.
        EXPECT_TRUE(bytes.contains("\n" + QByteArray(width, '-') + "\n")) << paper;
        EXPECT_TRUE(bytes.contains(QByteArray(width, '=') + "\n\n")) << paper;
        EXPECT_FALSE(bytes.contains(QByteArray(width + 1, '-'))) << paper;
    }
}

// An address that is absent and one that is present but empty must print alike. Otherwise the
// empty one would leave a blank centred line under the title.
TEST(PrinterReceipt, AbsentOrEmptyAddressPrintsNoAddressLine)
{
    for (const std::optional<QString>& address : {std::optional<QString> {}, std::optional<QString> {QString()}}) {
        ReceiptData d = saleReceipt();
        d.address = address;
        // Bold off directly followed by left alignment leaves no room for an address line, which
        // would sit between these two commands.
        EXPECT_TRUE(buildRawReceipt(d, 80).contains(hex("1B 45 00 1B 61 00")));
        // Generator path: the title is followed directly by the rule.
        EXPECT_TRUE(buildReceiptBytes(d, 80).contains(hex("8B AE AB A0 0A 1B 61 00")));
    }
}

// The optional rows depend on the amount, not on the label. With no discount label set, the row
// falls back to the plain word for discount.
TEST(PrinterReceipt, ZeroAmountsPrintNoRowAndPositiveOnesDefaultTheirLabels)
{
    ReceiptData d = smallReceipt();
    const QByteArray none = buildRawReceipt(d, 80);
    for (const char* label : {"Skidka", "Obsluzhivanie", "Arenda stola"})
        EXPECT_FALSE(none.contains(label));

    d.discount = 100;
    d.service = 200;
    d.rent = 300;
    const QByteArray raw = buildRawReceipt(d, 80);
    // The space count is spelled out as width, label and amount: 42 - 6 - 8 = 28, where "-100 sum"
    // has 8 characters. A discount is given as a positive number and printed with a minus, while
    // service and rent get a plus.
    EXPECT_TRUE(raw.contains("Skidka" + sp(42 - 6 - 8) + "-100 sum\n"));
    EXPECT_TRUE(raw.contains("Obsluzhivanie" + sp(42 - 13 - 8) + "+200 sum\n"));
    EXPECT_TRUE(raw.contains("Arenda stola" + sp(42 - 12 - 8) + "+300 sum\n"));

    const QByteArray gen = buildReceiptBytes(d, 80);
    EXPECT_TRUE(gen.contains(hex("91 AA A8 A4 AA A0")));  // Скидка
    EXPECT_TRUE(gen.contains(hex("8E A1 E1 AB E3 A6 A8 A2 A0 AD A8 A5")));  // Обслуживание
    EXPECT_TRUE(gen.contains(hex("80 E0 A5 AD A4 A0 20 E1 E2 AE AB A0")));  // Аренда стола
    EXPECT_TRUE(gen.contains(hex("2D 31 30 30 20 E1 E3 AC")));  // -100 сум
    EXPECT_TRUE(gen.contains(hex("2B 33 30 30 20 E1 E3 AC")));  // +300 сум
}

// Characters that neither path can print are left out with no placeholder, and the rest of the
// name survives. The space before the emoji stays, hence "ovun " with a trailing space.
TEST(PrinterReceipt, EmojiAndUzbekLettersAreDroppedOnBothPaths)
{
    ReceiptData d = smallReceipt();
    d.lines = {{QStringLiteral("Қовун 🍈"), 1, 100}};
    EXPECT_TRUE(buildRawReceipt(d, 80).contains("\novun \n"));
    EXPECT_TRUE(buildReceiptBytes(d, 80).contains(hex("1C 2E AE A2 E3 AD 20 0A")));  // "овун "
}

// An empty list of lines removes only the item rows. Both rules around them still print, and the
// subtotal follows at once.
TEST(PrinterReceipt, NoLinesPrintsTheTwoRulesTogether)
{
    ReceiptData d = smallReceipt();
    d.lines.clear();
    const QByteArray rule = QByteArray(42, '-') + "\n";
    EXPECT_TRUE(buildRawReceipt(d, 80).contains(rule + rule + "Podytog"));
}

TEST(PrinterReceipt, FallsBackToThePlainPathWhenTheGeneratorFails)
{
    // A missing printer profile: the whole receipt is then plain, never a mix.
    EXPECT_EQ(buildReceiptBytes(smallReceipt(), 80, QStringLiteral("missing")), buildRawReceipt(smallReceipt(), 80));
    // The direct call lets the error out, which proves that the fallback above is the work of
    // buildReceiptBytes and that the named profile really fails.
    EXPECT_THROW(buildReceiptViaGenerator(smallReceipt(), 80, QStringLiteral("missing")), escpos::GeneratorError);
}

namespace {

// A correction line with a negative price, so the line, the subtotal and the total are negative.
ReceiptData negativeReceipt()
{
    ReceiptData d = smallReceipt();
    d.lines = {{QStringLiteral("Возврат"), 1, -500}};
    d.subtotal = -500;
    d.total = -500;
    return d;
}

}  // namespace

// A negative subtotal or total still gets its row, and the sign counts as a character in the
// padding: "  1 x -500" and "-500" leave 32 - 10 - 4 = 18 spaces.
TEST(PrinterReceipt, NegativeAmountsKeepTheirSignOnThePlainPath)
{
    QByteArray expected;
    expected += hex("1B 40 1B 61 01 1B 45 01");
    expected += "Lola\n";
    expected += hex("1B 45 00 1B 61 00");
    expected += QByteArray(32, '-') + "\n";
    expected += "Chek N7" + sp(9) + "01.02.2024 09:05\n";
    expected += "Kassir: Aya\n";
    expected += QByteArray(32, '-') + "\n";
    expected += "Vozvrat\n";
    expected += "  1 x -500" + sp(18) + "-500\n";
    expected += QByteArray(32, '-') + "\n";
    expected += "Podytog" + sp(17) + "-500 sum\n";
    expected += hex("1B 45 01");
    expected += "ITOGO" + sp(19) + "-500 sum\n";
    expected += hex("1B 45 00");
    expected += "Oplata: Karta\n";
    expected += QByteArray(32, '=') + "\n\n";
    expected += hex("1B 61 01");
    expected += "Spasibo\n";
    expected += hex("1B 61 00 1B 64 03 1D 56 00");

    EXPECT_EQ(buildRawReceipt(negativeReceipt(), 58), expected);
}

TEST(PrinterReceipt, NegativeAmountsKeepTheirSignOnTheCyrillicPath)
{
    // The minus sign of formatted numbers is sanitised to "-", so the receipt stays Cyrillic.
    const char* s = "1B 45 00 1D 21 00 1B 74 11 1C 2E";
    const char* big = "1B 45 01 1D 21 11 1B 74 11 1C 2E";
    auto rule = [&](char ch) { return hex("1B 61 00") + hex(s) + QByteArray(32, ch) + "\n"; };

    QByteArray expected;
    expected += hex("1B 40 1B 4D 00 1B 74 11");
    expected += hex("1B 61 01") + hex(big) + hex("8B AE AB A0 0A");  // Лола
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("97 A5 AA 20 4E 37");  // Чек N7
    expected += hex(s) + hex("1B 24 C0 00") + "01.02.2024 09:05\n";
    expected += hex("1B 61 00") + hex(s) + hex("8A A0 E1 E1 A8 E0 3A 20 80 EF 0A");  // Кассир: Ая
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("82 AE A7 A2 E0 A0 E2 0A");  // Возврат
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + "  1 x -500";
    expected += hex(s) + hex("1B 24 50 01") + "-500\n";  // 384 - 4 x 12 = 336
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("8F AE A4 EB E2 AE A3");  // Подытог
    expected += hex(s) + hex("1B 24 20 01") + hex("2D 35 30 30 20 E1 E3 AC 0A");  // -500 сум at 288
    expected += hex("1B 61 00") + hex(big) + hex("1B 24 00 00") + hex("88 92 8E 83 8E");  // ИТОГО
    expected += hex(big) + hex("1B 24 C0 00") + hex("2D 35 30 30 20 E1 E3 AC 0A");  // 384 - 8 x 24 = 192
    expected += hex("1B 61 00") + hex(s) + hex("8E AF AB A0 E2 A0 3A 20 8A A0 E0 E2 A0 0A");  // Оплата: Карта
    expected += rule('=');
    expected += hex("1B 64 01");
    expected += hex("1B 61 01") + hex(s) + hex("91 AF A0 E1 A8 A1 AE 0A");  // Спасибо
    expected += hex("1B 64 02 0A 0A 0A 0A 0A 1D 56 00");

    // Calling the generator directly matters: a sign it could not encode would throw here. Through
    // buildReceiptBytes alone, the same failure would appear only as a plain receipt.
    EXPECT_EQ(buildReceiptViaGenerator(negativeReceipt(), 58, QStringLiteral("default")), expected);
    EXPECT_EQ(buildReceiptBytes(negativeReceipt(), 58), expected);
}

// A whole quantity prints without decimals, so 2.0 becomes "2", while 1.5 keeps one digit after
// the comma. Amounts are quantity times price: 1,5 x 12 000 = 18 000.
TEST(PrinterReceipt, QuantitiesAndAmountsOfFractionalLines)
{
    ReceiptData d = smallReceipt();
    d.lines = {{QStringLiteral("Мясо"), 1.5, 12000}, {QStringLiteral("Хлеб"), 2.0, 3000}};
    const QByteArray raw = buildRawReceipt(d, 80);
    EXPECT_TRUE(raw.contains("  1,5 x 12 000" + sp(42 - 14 - 6) + "18 000\n"));
    EXPECT_TRUE(raw.contains("  2 x 3 000" + sp(42 - 11 - 5) + "6 000\n"));
    EXPECT_TRUE(buildReceiptBytes(d, 80).contains("  1,5 x 12 000"));
}

TEST(PrinterReceipt, ControlBytesInAnyTextNeverReachThePrinter)
{
    // Every text of the receipt, with printer commands hidden in it, prints exactly as the same
    // receipt with only the printable characters: nothing of the commands gets through.
    QString commands = QStringLiteral("\x1b@");
    commands += QChar(0x1D);
    commands += QStringLiteral("V");
    commands += QChar(0);
    commands += QStringLiteral("\n\r\t\x10\x7f");
    commands += QChar(0x85);  // C1 controls
    commands += QChar(0x9B);
    // Of the characters in commands only "@" and "V" can be printed. Without the ESC and GS in
    // front of them they are ordinary text.
    const QString printable = QStringLiteral("@V");

    using Field = std::function<QString&(ReceiptData&)>;
    // Each accessor returns a reference so that the test can append to the receipt itself. The
    // return type is written out because a lambda would otherwise deduce a QString copy.
    const std::pair<const char*, Field> fields[] = {
        {"cafeName", [](ReceiptData& d) -> QString& { return d.cafeName; }},
        {"address", [](ReceiptData& d) -> QString& { return *d.address; }},
        {"number", [](ReceiptData& d) -> QString& { return d.number; }},
        {"cashier", [](ReceiptData& d) -> QString& { return d.cashier; }},
        {"dateText", [](ReceiptData& d) -> QString& { return d.dateText; }},
        {"line name", [](ReceiptData& d) -> QString& { return d.lines[0].name; }},
        {"discountLabel", [](ReceiptData& d) -> QString& { return *d.discountLabel; }},
        {"payment", [](ReceiptData& d) -> QString& { return d.payment; }},
        {"footer", [](ReceiptData& d) -> QString& { return d.footer; }},
    };
    // Both receipts go through the same builder, so the comparison also covers layout. If the
    // removed characters were still counted when a row is padded or positioned, the results would
    // differ.
    for (const auto& [what, field] : fields) {
        ReceiptData injected = saleReceipt();
        field(injected) += commands;
        ReceiptData clean = saleReceipt();
        field(clean) += printable;
        for (const int paper : {58, 80}) {
            EXPECT_EQ(buildRawReceipt(injected, paper), buildRawReceipt(clean, paper)) << what << " " << paper;
            // The generator is called directly here as well, so that a fallback to the plain path
            // cannot hide an error on the Cyrillic one.
            EXPECT_EQ(buildReceiptViaGenerator(injected, paper, QStringLiteral("default")),
                buildReceiptViaGenerator(clean, paper, QStringLiteral("default")))
                << what << " " << paper;
        }
    }
    // And what is left is what was meant.
    ReceiptData d = smallReceipt();
    d.cafeName += commands;
    EXPECT_TRUE(buildRawReceipt(d, 80).contains("Lola@V\n"));
    EXPECT_TRUE(buildReceiptBytes(d, 80).contains(hex("8B AE AB A0 40 56 0A")));
}
