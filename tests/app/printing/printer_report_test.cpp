/*
 * Pins the bytes of the plain text jobs other than receipts: reports, the test page and the cash
 * drawer pulse. buildReportBytes takes a title, header lines, label and value rows, a footer and
 * the paper width, and the tests compare its complete output. The shape of a row decides how it
 * prints, as a heading, a rule or two columns. The test page and the pulse take no input, so their
 * bytes are fixed.
 */
#include "app/printing/printer_report_bytes.h"

#include "printer_test_support.h"

#include <gtest/gtest.h>

using printertest::hex;

TEST(PrinterReport, DebtorsListOn58mmMatchesHandCheckedBytes)
{
    // Shows the three kinds of row: an empty value makes the label a bold heading, the label "-"
    // draws a rule and its value is dropped, and other rows set the value against the right edge.
    const QList<ReportRow> rows = {
        {QStringLiteral("Итого"), QString()},
        {QStringLiteral("Азиз"), QStringLiteral("120 000")},
        {QStringLiteral("-"), QStringLiteral("ignored")},
        {QStringLiteral("Ўлмас Қодиров"), QStringLiteral("5 000")},
    };
    QByteArray expected;
    expected += hex("1B 40 1B 61 01 1B 45 01");
    // Ж becomes "Zh" even inside a word in capitals.
    expected += "DOLZhNIKI\n";
    expected += hex("1B 45 00");
    expected += "Kafe Lola\n";
    expected += "05.03.2024 14:07\n";
    expected += hex("1B 61 00");
    expected += QByteArray(32, '-') + "\n";
    expected += hex("1B 45 01") + "Itogo\n" + hex("1B 45 00");
    expected += "Aziz" + QByteArray(21, ' ') + "120 000\n";
    expected += QByteArray(32, '-') + "\n";
    // Ў and Қ are dropped before the row is measured: 11 + 16 + 5 = 32.
    expected += "lmas odirov" + QByteArray(16, ' ') + "5 000\n";
    expected += QByteArray(32, '=') + "\n";
    expected += "\n" + hex("1B 61 01") + "Tolmaro POS\n" + hex("1B 61 00");
    expected += hex("1B 64 03 1D 56 00");

    EXPECT_EQ(
        buildReportBytes(QStringLiteral("ДОЛЖНИКИ"), {QStringLiteral("Kafe Lola"), QStringLiteral("05.03.2024 14:07")},
            rows, QStringLiteral("Tolmaro POS"), 58),
        expected);
}

TEST(PrinterReport, ShiftReportOn80mmMatchesHandCheckedBytes)
{
    // The "-" row has an empty value here and still prints a rule, so the test for a rule has to
    // win over the one for a heading.
    const QList<ReportRow> rows = {
        {QStringLiteral("Prodazhi"), QString()},
        {QStringLiteral("Nalichnye"), QStringLiteral("120 000")},
        {QStringLiteral("Karta"), QStringLiteral("35 500")},
        {QStringLiteral("-"), QString()},
        {QStringLiteral("Itogo"), QStringLiteral("155 500")},
        {QStringLiteral("Ochen dlinnoe nazvanie stati dlya proverki"), QStringLiteral("1")},
    };
    QByteArray expected;
    expected += hex("1B 40 1B 61 01 1B 45 01");
    expected += "X-OTCHET\n";
    expected += hex("1B 45 00");
    expected += "Kafe Lola\n";
    expected += "Smena 4\n";
    expected += hex("1B 61 00");
    expected += QByteArray(42, '-') + "\n";
    expected += hex("1B 45 01") + "Prodazhi\n" + hex("1B 45 00");
    expected += "Nalichnye" + QByteArray(26, ' ') + "120 000\n";
    expected += "Karta" + QByteArray(31, ' ') + "35 500\n";
    expected += QByteArray(42, '-') + "\n";
    expected += "Itogo" + QByteArray(30, ' ') + "155 500\n";
    // The label alone fills the line, so the row runs to 44 characters. Nothing is cut off, and
    // the single space keeps the label and value apart.
    expected += "Ochen dlinnoe nazvanie stati dlya proverki 1\n";  // 42 + 1: one space between
    expected += QByteArray(42, '=') + "\n";
    // An empty footer drops its blank line and centring too, and the feed follows the closing rule
    // directly.
    expected += hex("1B 64 03 1D 56 00");  // no footer

    EXPECT_EQ(buildReportBytes(QStringLiteral("X-OTCHET"), {QStringLiteral("Kafe Lola"), QStringLiteral("Smena 4")},
                  rows, QString(), 80),
        expected);
}

TEST(PrinterReport, ControlBytesInAnyTextNeverReachThePrinter)
{
    QString commands = QStringLiteral("\x1b@");
    commands += QChar(0x1D);
    commands += QStringLiteral("V");
    commands += QChar(0);
    commands += QStringLiteral("\n\r\x7f");
    commands += QChar(0x9B);
    // Puts the extra text into one of six places: title, header line, row label, row value,
    // heading or footer. The index must be 0 to 5.
    auto build = [](const QString& extra, int which) {
        QString texts[6] = {QStringLiteral("Otchet"), QStringLiteral("Kafe"), QStringLiteral("Nal"),
            QStringLiteral("100"), QStringLiteral("Itogi"), QStringLiteral("Konets")};
        texts[which] += extra;
        return buildReportBytes(texts[0], {texts[1]}, {{texts[2], texts[3]}, {texts[4], QString()}}, texts[5], 58);
    };
    for (int which = 0; which < 6; ++which)
        EXPECT_EQ(build(commands, which), build(QStringLiteral("@V"), which)) << which;
}

TEST(PrinterReport, EmptyReportStillHasTitleRulesFeedAndCut)
{
    QByteArray expected = hex("1B 40 1B 61 01 1B 45 01") + "X-OTCHET\n" + hex("1B 45 00 1B 61 00");
    expected += QByteArray(42, '-') + "\n" + QByteArray(42, '=') + "\n";
    expected += hex("1B 64 03 1D 56 00");
    EXPECT_EQ(buildReportBytes(QStringLiteral("X-OTCHET"), {}, {}, QString(), 80), expected);
    // A width of 57 gives the same bytes as 80, since only 58 selects the narrow layout.
    EXPECT_EQ(buildReportBytes(QStringLiteral("X-OTCHET"), {}, {}, QString(), 57), expected);
}

TEST(PrinterReport, TestPageIsFixed)
{
    QByteArray expected = hex("1B 40 1B 61 01");
    expected += "Tolmaro\n";
    expected += "TEST / TEKSHIRUV\n";
    expected += hex("1B 61 00");
    expected += "------------------------------\n";
    expected += "Plov              35 000\n";
    expected += "Choy               5 000\n";
    expected += "Lepyoshka          4 000\n";
    expected += "------------------------------\n";
    // The total matches the rows above: 35 000 + 5 000 + 4 000 = 44 000.
    expected += hex("1B 45 01") + "JAMI              44 000\n" + hex("1B 45 00");
    expected += "\nRahmat! Thank you!\n";
    expected += hex("1B 64 04 1D 56 00");
    EXPECT_EQ(rawTestBytes(), expected);
}

TEST(PrinterReport, CashDrawerPulse)
{
    // The job is a reset and the ESC p pulse, with no text, feed or cut, so opening the drawer
    // uses no paper.
    EXPECT_EQ(cashDrawerPulse(), hex("1B 40 1B 70 00 19 FA"));
}
