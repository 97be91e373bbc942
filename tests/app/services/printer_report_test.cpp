/*
 * Compares the byte streams sent to a receipt printer with streams written out by hand. Reports go
 * through buildReportBytes, which takes a title, subtitle lines, label and value rows, a footer
 * and a paper width; the test page and the drawer pulse take no input. Comparison is byte for
 * byte, so a change in padding, transliteration or control codes fails here.
 */
#include "app/services/printer_report_bytes.h"

#include "printer_test_support.h"

#include <gtest/gtest.h>

using printertest::hex;

TEST(PrinterReport, DebtorsListOn58mmMatchesHandCheckedBytes)
{
    // The rows cover the layout cases: an empty value makes a bold heading, and a "-" label draws
    // a rule and drops its value.
    const QList<ReportRow> rows = {
        {QStringLiteral("Итого"), QString()},
        {QStringLiteral("Азиз"), QStringLiteral("120 000")},
        {QStringLiteral("-"), QStringLiteral("ignored")},
        {QStringLiteral("Ўлмас Қодиров"), QStringLiteral("5 000")},
    };
    QByteArray expected;
    expected += hex("1B 40 1B 61 01 1B 45 01");
    expected += "DOLZhNIKI\n";
    expected += hex("1B 45 00");
    expected += "Kafe Lola\n";
    expected += "05.03.2024 14:07\n";
    expected += hex("1B 61 00");
    expected += QByteArray(32, '-') + "\n";
    expected += hex("1B 45 01") + "Itogo\n" + hex("1B 45 00");
    expected += "Aziz" + QByteArray(21, ' ') + "120 000\n";
    expected += QByteArray(32, '-') + "\n";
    // Ў and Қ yield no byte at all, and padding counts what is left: 11 letters and spaces, 16
    // blanks and 5 digits fill the 32 columns.
    expected += "lmas odirov" + QByteArray(16, ' ') + "5 000\n";
    expected += QByteArray(32, '=') + "\n";
    expected += "\n" + hex("1B 61 01") + "Tolmaro POS\n" + hex("1B 61 00");
    expected += hex("1B 64 03 1D 56 00");

    EXPECT_EQ(
        buildReportBytes(QStringLiteral("ДОЛЖНИКИ"), {QStringLiteral("Kafe Lola"), QStringLiteral("05.03.2024 14:07")},
            rows, QStringLiteral("Tolmaro POS"), 58),
        expected);
}

TEST(PrinterReport, EmptyReportStillHasTitleRulesFeedAndCut)
{
    QByteArray expected = hex("1B 40 1B 61 01 1B 45 01") + "X-OTCHET\n" + hex("1B 45 00 1B 61 00");
    expected += QByteArray(42, '-') + "\n" + QByteArray(42, '=') + "\n";
    expected += hex("1B 64 03 1D 56 00");
    EXPECT_EQ(buildReportBytes(QStringLiteral("X-OTCHET"), {}, {}, QString(), 80), expected);
    // A width of 57 gives the same 42 columns as 80.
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
    expected += hex("1B 45 01") + "JAMI              44 000\n" + hex("1B 45 00");
    expected += "\nRahmat! Thank you!\n";
    expected += hex("1B 64 04 1D 56 00");
    EXPECT_EQ(rawTestBytes(), expected);
}

TEST(PrinterReport, CashDrawerPulse)
{
    EXPECT_EQ(cashDrawerPulse(), hex("1B 40 1B 70 00 19 FA"));
}
