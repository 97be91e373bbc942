/*
 * Prints through a real cupsd process and compares what comes out at a fake network printer with
 * what the application sent. The fixture writes a private configuration, starts the daemon, waits
 * until its port accepts connections and then points libcups at it. Bytes travel from the
 * application's send function through a raw queue and the socket backend to the listener, where
 * receivedOnce() picks them up. Without cupsd installed the tests are skipped.
 */
#include "app/printing/printer_receipt_bytes.h"
#include "app/printing/printer_report_bytes.h"
#include "app/printing/printer_service.h"
#include "app/printing/printer_spooler.h"
#include "app/printing/printer_types.h"

#include "printer_test_support.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using printertest::failureText;
using printertest::kNoFailure;
using printertest::PrinterListener;
using testsupport::waitUntil;

namespace {

// A CUPS server of our own: configuration, spool, cache and logs in a temporary folder, listening
// only on a free port of 127.0.0.1, no browsing, no web interface, nothing shared with a print
// server of the machine. Its raw queues print to the test printer's socket on 127.0.0.1.
class PrinterCupsdTest : public ::testing::Test {
protected:
    // The order matters: the listener must be bound before its port goes into the queue's device
    // address, and all configuration must be on disk before the daemon starts. GTEST_SKIP and a
    // failed ASSERT leave this method at once, but TearDown still runs.
    void SetUp() override
    {
        // With a list of folders given, findExecutable looks only there and not in PATH; the sbin
        // folders are often missing from an ordinary user's PATH.
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            GTEST_SKIP() << "cupsd is not installed (Debian package cups): the spooler is not tested end to end";

        ASSERT_TRUE(dir.isValid());
        // The backends run as the unprivileged print user and must reach the spool files.
        QFile::setPermissions(dir.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther);
        for (const char* sub : {"root", "spool", "spool/tmp", "cache", "state", "log"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(printer.listen());
        // A port that nobody listens on, left for cupsd to bind.
        port = printertest::closedPort();

        const QString device = QStringLiteral("socket://127.0.0.1:%1").arg(printer.port());
        // A single arg() call replaces every %1, so all paths land in the temporary folder and the
        // system's own CUPS files are left alone.
        writeFile(QStringLiteral("root/cups-files.conf"),
            QStringLiteral("ServerRoot %1/root\n"
                           "RequestRoot %1/spool\n"
                           "TempDir %1/spool/tmp\n"
                           "CacheDir %1/cache\n"
                           "StateDir %1/state\n"
                           "ErrorLog %1/log/error_log\n"
                           "AccessLog %1/log/access_log\n"
                           "PageLog %1/log/page_log\n"
                           "FileDevice No\n")
                .arg(dir.path()));
        // No authentication is asked for, so the calls of the test user are accepted without a
        // password prompt.
        writeFile(QStringLiteral("root/cupsd.conf"),
            QStringLiteral("Listen 127.0.0.1:%1\n"
                           "Browsing Off\n"
                           "BrowseLocalProtocols none\n"
                           "DefaultAuthType None\n"
                           "WebInterface No\n"
                           "LogLevel info\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(port));
        // Raw queues (no driver): the bytes go to the device unchanged. "Closed" takes no jobs.
        QString printers;
        // Three queues share one device. The lower-case name is there for the sorting test.
        for (const char* name : {"TolmaroTest", "Zeta", "alpha"})
            printers += QStringLiteral("<Printer %1>\nState Idle\nAccepting Yes\nDeviceURI %2\n</Printer>\n")
                            .arg(QString::fromLatin1(name), device);
        // Idle but not accepting: the queue exists and is listed, yet refuses a new job.
        printers += QStringLiteral("<Printer Closed>\nState Idle\nAccepting No\nDeviceURI %1\n</Printer>\n").arg(device);
        writeFile(QStringLiteral("root/printers.conf"), printers);

        // Standard error joins standard output, so that readAll() below can show start-up errors
        // in the failure message.
        server.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground. Otherwise it would detach, and QProcess could neither
        // see its state nor stop it.
        server.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), dir.filePath(QStringLiteral("root/cupsd.conf")),
                                QStringLiteral("-s"), dir.filePath(QStringLiteral("root/cups-files.conf"))});
        ASSERT_TRUE(server.waitForStarted(10000)) << server.errorString().toStdString();
        // The wait also ends when the process exits, so a bad configuration fails at once instead
        // of after 20 seconds. The second listening() then tells success from an early exit.
        ASSERT_TRUE(waitUntil([&] { return listening() || server.state() == QProcess::NotRunning; }, 20000)
            && listening())
            << "cupsd did not come up: " << server.readAll().toStdString() << log().toStdString();

        // The application's CUPS calls go to this server only.
        cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(port).toUtf8().constData());
    }

    void TearDown() override
    {
        // The server name is state of the CUPS library, not of the fixture, so it is put back to
        // the default for whatever runs next in this process.
        cupsSetServer(nullptr);
        // After a skip the process was never started and there is nothing to stop. Otherwise cupsd
        // gets 10 seconds to end by itself before it is killed.
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(10000)) {
                server.kill();
                server.waitForFinished(5000);
            }
        }
    }

    void writeFile(const QString& name, const QString& text)
    {
        QFile file(dir.filePath(name));
        // A failed ASSERT leaves only this helper: the test is marked as failed, but SetUp carries
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // A real connection attempt is the test for readiness, as a started process may not have
    // opened its port yet.
    bool listening() const
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }

    // Gives an empty text while the log does not exist, so it can be used in any failure message.
    QString log() const
    {
        QFile file(dir.filePath(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // What the test printer received over its one connection, once the backend closed it.
    QByteArray receivedOnce()
    {
        // A second connection would also make this wait run out. The failure comes back as text
        // with the server log in it, so the caller's comparison fails and prints the reason.
        if (!waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }, 30000))
            return "<nothing received>\n" + log().toUtf8();
        return printer.connections()[0]->bytes;
    }

    // Members are destroyed in reverse order, so the process object goes before the listener and
    // the folder it works with.
    QTemporaryDir dir;
    PrinterListener printer;
    quint16 port = 0;
    QProcess server;
};

// The amounts agree with each other: 2 pieces at 5000 make the total of 10000. The Cyrillic text
// and the № sign put non-ASCII characters through the receipt encoding.
ReceiptData receipt()
{
    ReceiptData d;
    d.cafeName = QStringLiteral("Лола");
    d.number = QStringLiteral("№9");
    d.cashier = QStringLiteral("Ая");
    d.dateText = QStringLiteral("01.02.2024 09:05");
    d.lines = {{QStringLiteral("Чай"), 2, 5000}};
    d.subtotal = d.total = 10000;
    d.payment = QStringLiteral("Наличные");
    d.footer = QStringLiteral("Спасибо");
    return d;
}

}  // namespace

// Upper-case letters sort before lower-case ones, so "alpha" comes after "Zeta". "Closed" is
// listed too, though it takes no jobs.
TEST_F(PrinterCupsdTest, ListsTheServersPrintersSortedCaseSensitively)
{
    EXPECT_EQ(listSystemPrinters(), (QStringList {"Closed", "TolmaroTest", "Zeta", "alpha"}));
}

TEST_F(PrinterCupsdTest, RawJobReachesThePrinterByteExactUnderItsName)
{
    QByteArray bytes = buildReceiptBytes(receipt(), 58);
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));  // every byte value, control bytes included

    ASSERT_NO_THROW(sendBytesToSystemPrinter(QStringLiteral("TolmaroTest"), bytes));
    EXPECT_EQ(receivedOnce(), bytes);

    cups_job_t* jobs = nullptr;
    // By now the job may be completed, so all jobs are asked for and not just the active ones; the
    // 0 includes jobs of every user.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "TolmaroTest", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(jobs[0].title, "Tolmaro POS");
    // The raw format tells CUPS to pass the data on without filtering, which keeps control bytes
    // intact.
    EXPECT_STREQ(jobs[0].format, "application/vnd.cups-raw");
    cupsFreeJobs(count, jobs);
}

TEST_F(PrinterCupsdTest, ConfiguredSystemPrinterGetsTheTestPage)
{
    // The settings live in the temporary folder, so the test neither reads nor changes the user's
    // own.
    PrinterService service(dir.filePath(QStringLiteral("prefs.ini")));
    service.saveWindowsPrinter(QStringLiteral("TolmaroTest"), 80);
    EXPECT_EQ(failureText(service.printTestConfigured()), kNoFailure);
    EXPECT_EQ(receivedOnce(), rawTestBytes());
}

TEST_F(PrinterCupsdTest, FailedStepsGiveTheirMessages)
{
    struct Case {
        const char* printer;
        const char* message;
    };
    // The two printers fail at different steps: "Missing" cannot be opened, while "Closed" is
    // found and refuses the job. Each step has its own message.
    const Case cases[] = {
        {"Missing", "Printer ochilmadi: Missing"},
        {"Closed", "Chop etish hujjati boshlanmadi: Closed"},
    };
    for (const Case& c : cases) {
        try {
            // The length is given explicitly, and the hex escape ends at @, which is no hex digit:
            // the bytes are 1B 40.
            sendBytesToSystemPrinter(QString::fromLatin1(c.printer), QByteArray("\x1b@", 2));
            ADD_FAILURE() << c.printer << ": no exception";
        } catch (const PrinterException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    // Lets a connection that may be waiting be accepted first; otherwise the check for none could
    // pass too early.
    testsupport::drainEvents();
    EXPECT_TRUE(printer.connections().isEmpty());
}
