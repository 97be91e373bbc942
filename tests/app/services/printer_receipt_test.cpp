/*
 * Pins the exact bytes sent to a receipt printer by two builders. The raw path writes Latin
 * transliteration padded with spaces, while the generator path writes Cyrillic in CP866 and places
 * columns by dot position. buildReceiptBytes() tries the generator and falls back to the raw bytes
 * when it fails, so several tests compare the two outputs. Most tests start from one of two sample
 * receipts, change a field and look for the bytes that field should produce or remove.
 */
#include "app/services/printer_receipt_bytes.h"

#include "app/services/escpos_generator.h"

#include "printer_test_support.h"

#include <gtest/gtest.h>

using printertest::hex;

namespace {

// A receipt with address and discount. The sums agree by hand: 2 x 35 000 + 0.5 x 5 000 = 72 500,
// less 10% (7 250) gives 65 250.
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

// The shortest useful receipt: it sets no address, discount, service or rent, so tests can add one
// field and know that the new bytes come from it.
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

QByteArray sp(int n)
{
    return QByteArray(n, ' ');
}

}  // namespace

// Each row is filled to 32 characters: "Chek N12" takes 8 and the date 16, leaving 8 spaces; "  2
// x 35 000" takes 12 and "70 000" takes 6, leaving 14.
TEST(PrinterReceiptRaw, SaleReceiptOn58mmMatchesHandCheckedBytes)
{
    QByteArray expected;
    // Reset, centre and bold on for the title. Bold goes off before the address, which stays
    // centred until the left alignment that follows it.
    expected += hex("1B 40 1B 61 01 1B 45 01");
    expected += "Kafe Lola\n";
    expected += hex("1B 45 00");
    expected += "ul. Navoi 5\n";
    expected += hex("1B 61 00");
    expected += QByteArray(32, '-') + "\n";
    expected += "Chek N12" + sp(8) + "05.03.2024 14:07\n";
    expected += "Kassir: Aziz\n";
    expected += QByteArray(32, '-') + "\n";
    expected += "Plov\n";
    expected += "  2 x 35 000" + sp(14) + "70 000\n";
    expected += "Chay\n";
    expected += "  0,5 x 5 000" + sp(14) + "2 500\n";
    expected += QByteArray(32, '-') + "\n";
    expected += "Podytog" + sp(15) + "72 500 sum\n";
    expected += "Skidka 10%" + sp(12) + "-7 250 sum\n";
    expected += hex("1B 45 01");
    expected += "ITOGO" + sp(17) + "65 250 sum\n";
    expected += hex("1B 45 00");
    expected += "Oplata: Nalichnye\n";
    expected += QByteArray(32, '=') + "\n\n";
    expected += hex("1B 61 01");
    expected += "Spasibo!\n";
    // Back to left alignment, then a feed of three lines and the cut.
    expected += hex("1B 61 00 1B 64 03 1D 56 00");

    EXPECT_EQ(buildRawReceipt(saleReceipt(), 58), expected);
}

TEST(PrinterReceiptGenerator, SmallReceiptOn80mmMatchesHandCheckedBytes)
{
    const char* s = "1B 45 00 1D 21 00 1B 74 11 1C 2E";  // normal style, CP866
    const char* big = "1B 45 01 1D 21 11 1B 74 11 1C 2E";  // bold, double size, CP866
    // A rule sets alignment and style again before its 48 characters, as the other generator rows
    // do, so no row depends on the style left by the one before.
    auto rule = [&](char ch) { return hex("1B 61 00") + hex(s) + QByteArray(48, ch) + "\n"; };

    QByteArray expected;
    expected += hex("1B 40 1B 4D 00");  // reset
    expected += hex("1B 74 11");  // global code page 866
    expected += hex("1B 61 01") + hex(big) + hex("8B AE AB A0 0A");  // Лола
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("97 A5 AA 20 4E 37");  // Чек N7
    // Positions are sent low byte first: 80 01 is 0x0180 = 384, which is 576 dots less 16
    // characters of 12 dots.
    expected += hex(s) + hex("1B 24 80 01") + "01.02.2024 09:05\n";  // at 384 dots
    expected += hex("1B 61 00") + hex(s) + hex("8A A0 E1 E1 A8 E0 3A 20 80 EF 0A");  // Кассир: Ая
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("97 A0 A9 0A");  // Чай
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + "  1 x 5 000";
    expected += hex(s) + hex("1B 24 04 02") + "5 000\n";  // 576 - 5 x 12 = 516 dots
    expected += rule('-');
    expected += hex("1B 61 00") + hex(s) + hex("1B 24 00 00") + hex("8F AE A4 EB E2 AE A3");  // Подытог
    // "5 000 сум" has 9 characters, so it starts at 576 - 9 x 12 = 468 = 0x01D4. The total below
    // is double width, 24 dots a character, and starts at 360 = 0x0168.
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

// 58 mm gives 32 characters (384 / 12), and the other widths tried, even 0, give the 48 of 80 mm
// paper. Finding the rule while not finding one character more pins its exact length.
TEST(PrinterReceiptGenerator, PaperWidthSetsRuleLengthAndPositions)
{
    struct Case {
        int paperMm;
        int ruleChars;
    };
    for (const Case c : {Case {58, 32}, Case {80, 48}, Case {76, 48}, Case {0, 48}}) {
        const QByteArray bytes = buildReceiptBytes(smallReceipt(), c.paperMm);
        EXPECT_TRUE(bytes.contains(QByteArray(c.ruleChars, '-') + "\n")) << c.paperMm;
        EXPECT_FALSE(bytes.contains(QByteArray(c.ruleChars + 1, '-'))) << c.paperMm;
    }
    // On 58 mm (384 dots) the date ends at the right edge: 384 - 16 x 12 = 192.
    EXPECT_TRUE(buildReceiptBytes(smallReceipt(), 58).contains(hex("1B 24 C0 00") + "01.02.2024 09:05\n"));
}

TEST(PrinterReceiptGenerator, TextThatWouldOverlapMovesToTheNextLine)
{
    // On 58 mm the bold double-size total gets 8 characters a side; a long sum goes below.
    ReceiptData d = smallReceipt();
    d.total = 1234567;
    const QByteArray bytes = buildReceiptBytes(d, 58);
    const QByteArray total = hex("35 36 37 20 E1 E3 AC 0A");  // "...567 сум" and the line feed
    const QByteArray itogo = hex("88 92 8E 83 8E");
    // The upper-case bytes of ИТОГО do not match the lower-case end of Подытог, so the search
    // lands on the total row and not on the subtotal.
    const qsizetype at = bytes.indexOf(itogo);
    ASSERT_GE(at, 0);
    // ИТОГО takes 5 x 24 = 120 dots; the sum would start at 384 - 13 x 24 = 72, over it, so a
    // line feed comes first and the sum still ends at the right edge of the next line.
    const QByteArray afterItogo = bytes.mid(at + itogo.size());
    EXPECT_TRUE(afterItogo.startsWith("\n"));
    // 48 00 is 72 dots, the start worked out above. The search covers the ASCII digits, and the
    // next one the tail with сум in CP866.
    EXPECT_TRUE(afterItogo.contains(hex("1B 24 48 00") + "1 234 567 "));
    EXPECT_TRUE(afterItogo.contains(total));
}

// The raw path takes 80 mm as 42 characters, not the generator's 48, and 57 is not rounded to the
// narrow paper. The first rule comes right after an alignment command, so the match with a line
// feed in front is found at a later rule.
TEST(PrinterReceipt, RawPathWidthIs32On58mmAnd42Otherwise)
{
    for (const int paper : {58, 80, 57, 100}) {
        const int width = paper == 58 ? 32 : 42;
        const QByteArray bytes = buildRawReceipt(smallReceipt(), paper);
        EXPECT_TRUE(bytes.contains("\n" + QByteArray(width, '-') + "\n")) << paper;
        EXPECT_TRUE(bytes.contains(QByteArray(width, '=') + "\n\n")) << paper;
        EXPECT_FALSE(bytes.contains(QByteArray(width + 1, '-'))) << paper;
    }
}

TEST(PrinterReceipt, AbsentOrEmptyAddressPrintsNoAddressLine)
{
    for (const std::optional<QString>& address : {std::optional<QString> {}, std::optional<QString> {QString()}}) {
        ReceiptData d = saleReceipt();
        d.address = address;
        // Bold off is followed at once by left alignment; an address would stand between the two
        // commands.
        EXPECT_TRUE(buildRawReceipt(d, 80).contains(hex("1B 45 00 1B 61 00")));
        // Generator path: the title is followed directly by the rule.
        EXPECT_TRUE(buildReceiptBytes(d, 80).contains(hex("8B AE AB A0 0A 1B 61 00")));
    }
}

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
    // The spaces are the 42 columns less the label and the amount: "Skidka" is 6 characters and
    // "-100 sum" is 8, leaving 28. The discount gets a minus sign, service and rent a plus.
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

TEST(PrinterReceipt, EmojiAndUzbekLettersAreDroppedOnBothPaths)
{
    ReceiptData d = smallReceipt();
    d.lines = {{QStringLiteral("Қовун 🍈"), 1, 100}};
    // Қ and the emoji leave no substitute character, but the space between them stays. The line
    // feed in front proves that nothing was printed in place of Қ.
    EXPECT_TRUE(buildRawReceipt(d, 80).contains("\novun \n"));
    // 1C 2E ends the style prefix, so here too the name must begin directly with "о".
    EXPECT_TRUE(buildReceiptBytes(d, 80).contains(hex("1C 2E AE A2 E3 AD 20 0A")));  // "овун "
}

TEST(PrinterReceipt, NoLinesPrintsTheTwoRulesTogether)
{
    ReceiptData d = smallReceipt();
    d.lines.clear();
    const QByteArray rule = QByteArray(42, '-') + "\n";
    EXPECT_TRUE(buildRawReceipt(d, 80).contains(rule + rule + "Podytog"));
}

TEST(PrinterReceipt, FallsBackToThePlainPathWhenTheGeneratorFails)
{
    // A missing printer profile.
    EXPECT_EQ(buildReceiptBytes(smallReceipt(), 80, QStringLiteral("missing")), buildRawReceipt(smallReceipt(), 80));
    // Called directly, the generator path throws; the fallback belongs to buildReceiptBytes().
    EXPECT_THROW(buildReceiptViaGenerator(smallReceipt(), 80, QStringLiteral("missing")), escpos::GeneratorError);

    // A negative price puts U+2212 into the unsanitised quantity row, which CP866 cannot hold:
    // the whole receipt is then plain, never a mix.
    ReceiptData d = smallReceipt();
    d.lines = {{QStringLiteral("Возврат"), 1, -500}};
    EXPECT_EQ(buildReceiptBytes(d, 58), buildRawReceipt(d, 58));
    EXPECT_TRUE(buildRawReceipt(d, 58).contains("  1 x 500"));
}

// Quantities use a decimal comma and drop an empty fraction, so 2.0 prints as "2". The row sum is
// quantity times price: 1.5 x 12 000 = 18 000.
TEST(PrinterReceipt, QuantitiesAndAmountsOfFractionalLines)
{
    ReceiptData d = smallReceipt();
    d.lines = {{QStringLiteral("Мясо"), 1.5, 12000}, {QStringLiteral("Хлеб"), 2.0, 3000}};
    const QByteArray raw = buildRawReceipt(d, 80);
    EXPECT_TRUE(raw.contains("  1,5 x 12 000" + sp(42 - 14 - 6) + "18 000\n"));
    EXPECT_TRUE(raw.contains("  2 x 3 000" + sp(42 - 11 - 5) + "6 000\n"));
    EXPECT_TRUE(buildReceiptBytes(d, 80).contains("  1,5 x 12 000"));
}

// Left in, these bytes would form commands: ESC @ resets the printer and GS V cuts the paper. The
// control bytes are removed while the printable "@" and "V" after them stay as text.
TEST(PrinterReceipt, ControlBytesInNamesNeverReachThePrinter)
{
    ReceiptData d = smallReceipt();
    d.cafeName = QStringLiteral("Лола\x1b@\x1d"
                                "V");
    // The literal is split because "d" is a hex digit and would otherwise be read as part of the
    // \x1b escape.
    d.lines = {{QStringLiteral("Чай\x1b"
                               "d\x05"),
        1, 100}};
    EXPECT_TRUE(buildRawReceipt(d, 80).contains("Lola@V\n"));
    EXPECT_TRUE(buildRawReceipt(d, 80).contains("Chayd\n"));
    EXPECT_TRUE(buildReceiptBytes(d, 80).contains(hex("8B AE AB A0 40 56 0A")));
}
