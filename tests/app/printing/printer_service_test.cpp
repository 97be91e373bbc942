/*
 * Runs PrinterService from its saved settings to the bytes that arrive at a printer. Settings live
 * in an ini file in a temporary directory, and a local PrinterListener plays the network printer
 * and records each connection. A test saves a target through the service or writes the keys
 * directly, starts a job, checks the failure text, and then compares the received bytes with those
 * of the matching builder. The layout of the bytes is checked in the builders' own tests, so here
 * the concern is routing, defaults and error messages.
 */
#include "app/printing/printer_receipt_bytes.h"
#include "app/printing/printer_report_bytes.h"
#include "app/printing/printer_service.h"

#include "printer_test_support.h"
#include "tests/support/run_task.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using printertest::failureText;
using printertest::kNoFailure;
using printertest::PrinterListener;
using testsupport::waitUntil;

namespace {

// Gives each test its own settings file and listener, so saved targets and recorded connections do
// not carry over from one test to the next.
class PrinterServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The system spooler is asked through a CUPS server socket that does not exist here.
        cupsSetServer(dir.filePath(QStringLiteral("no-cups.sock")).toUtf8().constData());
        // The port can be read only once the listener is listening, and it must be in transport
        // before service() is called. With both pauses at zero the tests do not wait between
        // steps.
        ASSERT_TRUE(printer.listen());
        transport.port = printer.port();
        transport.holdAfterWrite = 0ms;
        transport.retryPause = 0ms;
    }
    // The CUPS server name is set outside the fixture object and would outlast it. Passing nullptr
    // goes back to the default server.
    void TearDown() override { cupsSetServer(nullptr); }

    QString settingsFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }
    // Each call builds a new service on the same file, so whatever two of them share has to pass
    // through the saved settings.
    PrinterService service() const { return PrinterService(settingsFile(), transport); }
    // Reads and writes the keys without going through the service, which lets tests check their
    // exact names. Pending changes are written out when the returned object is destroyed, so the
    // tests keep it in a short scope.
    QSettings raw() const { return QSettings(settingsFile(), QSettings::IniFormat); }

    // Waits for exactly one connection and for its end, because before that the bytes may be
    // incomplete. With no connection, or with more than one, the wait runs out and the marker text
    // makes the comparison fail readably.
    QByteArray receivedOnce()
    {
        if (!waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }))
            return "<nothing received>";
        return printer.connections()[0]->bytes;
    }

    QTemporaryDir dir;
    PrinterListener printer;
    PrinterTransportOptions transport;
};

ReceiptData receipt()
{
    ReceiptData d;
    d.cafeName = QStringLiteral("Лола");
    d.number = QStringLiteral("№1");
    d.cashier = QStringLiteral("Ая");
    d.dateText = QStringLiteral("01.02.2024 09:05");
    d.lines = {{QStringLiteral("Чай"), 1, 5000}};
    d.subtotal = d.total = 5000;
    d.payment = QStringLiteral("Карта");
    d.footer = QStringLiteral("Спасибо");
    return d;
}

}  // namespace

TEST_F(PrinterServiceTest, DefaultsWhenNothingIsSaved)
{
    const PrinterService s = service();
    EXPECT_EQ(s.savedKind(), QStringLiteral("wifi"));
    EXPECT_EQ(s.savedIp(), std::nullopt);
    EXPECT_EQ(s.savedWindowsPrinter(), std::nullopt);
    EXPECT_EQ(s.savedPaperMm(), 80);
    // Kind and paper width have defaults but the address has none, so a fresh installation counts
    // as not configured.
    EXPECT_FALSE(s.isConfigured());
}

TEST_F(PrinterServiceTest, SavingWritesTheExactKeysAndKeepsTheOtherTarget)
{
    PrinterService s = service();
    s.savePrinter(QStringLiteral("127.0.0.1"), 58);
    {
        QSettings q = raw();
        EXPECT_EQ(q.value("printer_ip").toString(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(q.value("printer_paper_mm").toInt(), 58);
        EXPECT_EQ(q.value("printer_kind").toString(), QStringLiteral("wifi"));
        EXPECT_FALSE(q.contains("printer_win_name"));
    }
    // The paper width is one setting shared by both targets, so this replaces the 58 saved above.
    // The IP address has its own key and survives the switch.
    s.saveWindowsPrinter(QStringLiteral("POS-80"), 80);
    {
        QSettings q = raw();
        EXPECT_EQ(q.value("printer_win_name").toString(), QStringLiteral("POS-80"));
        EXPECT_EQ(q.value("printer_paper_mm").toInt(), 80);
        EXPECT_EQ(q.value("printer_kind").toString(), QStringLiteral("windows"));
        EXPECT_EQ(q.value("printer_ip").toString(), QStringLiteral("127.0.0.1"));
        // Four keys in total: the kind, the paper width and one target for each kind. A stray
        // extra key would fail here.
        EXPECT_EQ(q.allKeys().size(), 4);
    }
    // A second service on the same file (a later run) reads the same settings.
    const PrinterService later = service();
    EXPECT_EQ(later.savedKind(), QStringLiteral("windows"));
    EXPECT_EQ(later.savedWindowsPrinter(), QStringLiteral("POS-80"));
    EXPECT_EQ(later.savedIp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(later.savedPaperMm(), 80);
}

TEST_F(PrinterServiceTest, ConfiguredFollowsTheKindsTarget)
{
    struct Case {
        const char* what;
        std::optional<QString> kind;
        std::optional<QString> ip;
        std::optional<QString> windowsName;
        bool configured;
    };
    // Only the target that belongs to the kind counts. Windows with just an IP address is not
    // configured, and neither is wifi with just a printer name.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt, false},
        {"kind absent, ip saved", std::nullopt, QStringLiteral("127.0.0.1"), std::nullopt, true},
        {"windows without name", QStringLiteral("windows"), QStringLiteral("127.0.0.1"), std::nullopt, false},
        {"windows with name", QStringLiteral("windows"), std::nullopt, QStringLiteral("P"), true},
        {"wifi without ip", QStringLiteral("wifi"), std::nullopt, QStringLiteral("P"), false},
        {"unknown kind acts as wifi", QStringLiteral("bluetooth"), QStringLiteral("127.0.0.1"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        {
            QSettings q = raw();
            // Clearing first keeps the keys of the previous case from leaking into this one.
            q.clear();
            if (c.kind)
                q.setValue("printer_kind", *c.kind);
            if (c.ip)
                q.setValue("printer_ip", *c.ip);
            if (c.windowsName)
                q.setValue("printer_win_name", *c.windowsName);
        }
        EXPECT_EQ(service().isConfigured(), c.configured) << c.what;
    }
}

TEST_F(PrinterServiceTest, PaperWidthReadsAs58OrOtherwise80Layouts)
{
    struct Case {
        QVariant stored;
        int expected;
    };
    // An invalid QVariant stands for an absent key. Text that is not a number reads as 80, but 76
    // comes back unchanged, so code using this value must cope with widths other than 58 and 80.
    for (const Case& c :
        {Case {QVariant(), 80}, Case {58, 58}, Case {80, 80}, Case {76, 76}, Case {QStringLiteral("abc"), 80}}) {
        {
            QSettings q = raw();
            q.clear();
            if (c.stored.isValid())
                q.setValue("printer_paper_mm", c.stored);
        }
        EXPECT_EQ(service().savedPaperMm(), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(PrinterServiceTest, NoTargetFailsWithPrinterNotChosenAndSendsNothing)
{
    EXPECT_EQ(failureText(service().printTestConfigured()), QStringLiteral("Printer tanlanmagan."));
    {
        // An IP address is saved, yet the kind is windows and no name is set. The service must
        // refuse and not turn to the network printer instead.
        QSettings q = raw();
        q.setValue("printer_kind", "windows");
        q.setValue("printer_ip", QStringLiteral("127.0.0.1"));
    }
    EXPECT_EQ(failureText(service().openCashDrawerConfigured()), QStringLiteral("Printer tanlanmagan."));
    // Events are processed before counting, so that a connection already under way would be seen.
    testsupport::drainEvents();
    EXPECT_TRUE(printer.connections().isEmpty());
}

TEST_F(PrinterServiceTest, ReceiptGoesToTheSavedIpForTheSavedPaper)
{
    PrinterService s = service();
    s.savePrinter(QStringLiteral("127.0.0.1"), 58);
    EXPECT_EQ(failureText(s.printReceiptConfigured(receipt())), kNoFailure);
    // Paper 58 differs from the default of 80, so this fails if the saved width is not passed on
    // to the builder.
    EXPECT_EQ(receivedOnce(), buildReceiptBytes(receipt(), 58));
}

TEST_F(PrinterServiceTest, ReportTestPageAndDrawerPulse)
{
    {
        QSettings q = raw();
        q.setValue("printer_ip", QStringLiteral("127.0.0.1"));  // kind absent: network printer
    }
    const QList<ReportRow> rows = {{QStringLiteral("Cheki"), QStringLiteral("3")}};
    EXPECT_EQ(failureText(service().printReportConfigured(
                  QStringLiteral("X-OTCHET"), {QStringLiteral("Lola")}, rows, QStringLiteral("Smena ne zakryta"))),
        kNoFailure);
    // No paper width was saved, so the report has to come out in the 80 mm layout.
    EXPECT_EQ(receivedOnce(),
        buildReportBytes(
            QStringLiteral("X-OTCHET"), {QStringLiteral("Lola")}, rows, QStringLiteral("Smena ne zakryta"), 80));

    for (const int paper : {58, 80}) {
        // A separate listener starts with no connections, whereas the fixture's one already holds
        // the report. Each job opens its own connection, so the test page is the first and the
        // pulse the second, and both are the same on either paper.
        PrinterListener other;
        ASSERT_TRUE(other.listen());
        PrinterTransportOptions options = transport;
        options.port = other.port();
        PrinterService s(settingsFile(), options);
        s.savePrinter(QStringLiteral("127.0.0.1"), paper);
        EXPECT_EQ(failureText(s.printTestConfigured()), kNoFailure);
        EXPECT_EQ(failureText(s.openCashDrawerConfigured()), kNoFailure);
        ASSERT_TRUE(waitUntil([&] { return other.connections().size() == 2 && other.connections()[1]->closed; }));
        EXPECT_EQ(other.connections()[0]->bytes, rawTestBytes());
        EXPECT_EQ(other.connections()[1]->bytes, cashDrawerPulse());
    }
}

TEST_F(PrinterServiceTest, DeadNetworkPrinterReportsTheTransportMessage)
{
    PrinterTransportOptions options = transport;
    // Nothing listens on this port, so connecting is refused. The message names the address and
    // the system's reason, but not the port.
    options.port = printertest::closedPort();
    PrinterService s(settingsFile(), options);
    s.savePrinter(QStringLiteral("127.0.0.1"), 80);
    EXPECT_EQ(failureText(s.printReceiptConfigured(receipt())),
        QStringLiteral("Printerga ulanib bo'lmadi (127.0.0.1): Connection refused"));
}

TEST_F(PrinterServiceTest, SystemPrinterThatCannotBeOpenedReportsItsName)
{
    PrinterService s = service();
    s.saveWindowsPrinter(QStringLiteral("Kitchen USB"), 80);
    // The spooler socket set in SetUp does not exist, so opening fails even on a machine that has
    // a printer of this name. The message carries the saved name, spaces included.
    EXPECT_EQ(failureText(s.printTestConfigured()), QStringLiteral("Printer ochilmadi: Kitchen USB"));
}
