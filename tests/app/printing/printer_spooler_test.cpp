#include "app/printing/printer_spooler.h"
#include "app/printing/printer_types.h"

#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

// The spooler calls go to a CUPS server socket that does not exist, so nothing here depends on
// (or touches) a print server of the machine.
class PrinterSpoolerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cupsSetServer(dir.filePath(QStringLiteral("no-cups.sock")).toUtf8().constData());
    }
    void TearDown() override { cupsSetServer(nullptr); }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(PrinterSpoolerTest, ListingWithoutAServerIsEmpty)
{
    EXPECT_TRUE(listSystemPrinters().isEmpty());
}

TEST_F(PrinterSpoolerTest, UnreachablePrinterFailsAtOpenWithItsName)
{
    try {
        sendBytesToSystemPrinter(QStringLiteral("POS-58 (USB)"), QByteArray("\x1b@", 2));
        FAIL() << "no exception";
    } catch (const PrinterException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Printer ochilmadi: POS-58 (USB)"));
        EXPECT_STREQ(e.what(), "Printer ochilmadi: POS-58 (USB)");
    }
}
