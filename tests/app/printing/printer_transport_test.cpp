#include "app/printing/printer_impl_io.h"
#include "app/printing/printer_report_bytes.h"
#include "app/printing/printer_ui.h"

#include "printer_test_support.h"
#include "tests/support/run_task.h"

#include <QPointer>
#include <QTcpServer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using printertest::failureText;
using printertest::kNoFailure;
using printertest::PrinterListener;
using testsupport::runTask;
using testsupport::waitUntil;

namespace {

PrinterTransportOptions fastOptions(quint16 port)
{
    PrinterTransportOptions options;
    options.port = port;
    options.connectTimeout = 2s;
    options.holdAfterWrite = 0ms;
    options.retryPause = 0ms;
    return options;
}

// Time limits that end only when the test says so. Every limit asked for is recorded.
class ManualTimeLimits {
public:
    PrinterTimeLimit hook()
    {
        return [this](std::chrono::milliseconds limit, QObject* owner, std::function<void()> expire) {
            requested.push_back(limit);
            _running.push_back({QPointer<QObject>(owner), std::move(expire)});
        };
    }

    bool anyRunning() const
    {
        return std::any_of(_running.cbegin(), _running.cend(), [](const Running& r) { return !r.owner.isNull(); });
    }

    // Ends every limit that is still running.
    void expireRunning()
    {
        std::vector<Running> running;
        running.swap(_running);
        for (Running& r : running) {
            if (r.owner)
                r.expire();
        }
    }

    // Runs the event loop until the transport is stuck: a limit runs and no new one has been
    // asked for during three quiet turns in a row, or `finished` holds.
    bool waitUntilStuck(const bool& finished)
    {
        int quietTurns = 0;
        for (int turn = 0; turn < 600 && quietTurns < 3; ++turn) {
            const std::size_t before = requested.size();
            testsupport::waitUntil([&] { return finished; }, 50);
            if (finished)
                return true;
            quietTurns = requested.size() == before && anyRunning() ? quietTurns + 1 : 0;
        }
        return quietTurns >= 3;
    }

    std::vector<std::chrono::milliseconds> requested;

private:
    struct Running {
        QPointer<QObject> owner;
        std::function<void()> expire;
    };
    std::vector<Running> _running;
};

// Sends with the given options, ending each time limit whenever the transport is stuck, until the
// send is over; the PrinterException text, or kNoFailure.
QString sendEndingStuckLimits(const QByteArray& bytes, const PrinterTransportOptions& options, ManualTimeLimits& limits)
{
    bool finished = false;
    std::optional<QString> failure;
    auto run = [&]() -> QCoro::Task<void> {
        failure = co_await printertest::failureOf(sendBytes(QStringLiteral("127.0.0.1"), bytes, options));
        finished = true;
    };
    auto task = run();
    while (!finished) {
        if (!limits.waitUntilStuck(finished))
            return QStringLiteral("<neither finished nor stuck>");
        limits.expireRunning();
    }
    return failure.value_or(kNoFailure);
}

}  // namespace

TEST(PrinterTransport, SendsAllBytesThenClosesTheConnection)
{
    PrinterListener printer;
    ASSERT_TRUE(printer.listen());
    const QByteArray bytes = rawTestBytes();

    EXPECT_EQ(failureText(sendBytes(QStringLiteral("127.0.0.1"), bytes, fastOptions(printer.port()))), kNoFailure);
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    EXPECT_EQ(printer.connections()[0]->bytes, bytes);
}

TEST(PrinterTransport, EmptyBytesStillConnectHoldAndClose)
{
    PrinterListener printer;
    ASSERT_TRUE(printer.listen());
    std::vector<std::chrono::milliseconds> pauses;
    PrinterTransportOptions options = fastOptions(printer.port());
    options.holdAfterWrite = 450ms;  // recorded, not waited
    options.pause = [&pauses](std::chrono::milliseconds d) -> QCoro::Task<void> {
        pauses.push_back(d);
        co_return;
    };

    EXPECT_EQ(failureText(sendBytes(QStringLiteral("127.0.0.1"), QByteArray(), options)), kNoFailure);
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    EXPECT_TRUE(printer.connections()[0]->bytes.isEmpty());
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds> {450ms});
}

TEST(PrinterTransport, ADeadPrinterFailsAfterTwoAttemptsWithTheUserMessage)
{
    std::vector<std::chrono::milliseconds> pauses;
    PrinterTransportOptions options;  // production waits, but every wait is recorded instead
    options.port = printertest::closedPort();
    options.pause = [&pauses](std::chrono::milliseconds d) -> QCoro::Task<void> {
        pauses.push_back(d);
        co_return;
    };

    EXPECT_EQ(failureText(sendBytes(QStringLiteral("127.0.0.1"), QByteArray("x"), options)),
        QStringLiteral("Printerga ulanib bo'lmadi (127.0.0.1): Connection refused"));
    // The 350 ms pause follows both failed attempts, the second one included.
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds> {350ms, 350ms}));
}

TEST(PrinterTransport, RefusedFirstAttemptIsRetriedWithAllBytes)
{
    const quint16 port = printertest::closedPort();
    PrinterListener printer;
    int pauses = 0;
    PrinterTransportOptions options = fastOptions(port);
    // The printer comes up during the pause after the refused first attempt.
    options.pause = [&](std::chrono::milliseconds d) -> QCoro::Task<void> {
        if (d == 350ms && ++pauses == 1) {
            EXPECT_TRUE(printer.listen(QHostAddress::LocalHost, port));
        }
        co_return;
    };
    options.retryPause = 350ms;
    options.holdAfterWrite = 0ms;

    const QByteArray bytes = cashDrawerPulse();
    EXPECT_EQ(failureText(sendBytes(QStringLiteral("127.0.0.1"), bytes, options)), kNoFailure);
    EXPECT_EQ(pauses, 1);
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    EXPECT_EQ(printer.connections()[0]->bytes, bytes);
}

TEST(PrinterTransport, PrinterClosingMidSendGetsEverythingAgainOnTheSecondAttempt)
{
    // The first connection is dropped by the printer as soon as it opens; the bytes then go
    // again, whole, over a second connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QByteArray received;
    bool secondClosed = false;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            if (++accepted == 1) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [&, socket] {
                received += socket->readAll();
                secondClosed = true;
                socket->deleteLater();
            });
        }
    });
    PrinterTransportOptions options = fastOptions(server.serverPort());
    // More than the socket buffers of both ends hold, so the first flush cannot finish before
    // the printer drops the connection.
    QByteArray bytes(16 * 1024 * 1024, 'a');
    bytes[0] = 'b';
    bytes[bytes.size() - 1] = 'z';

    EXPECT_EQ(failureText(sendBytes(QStringLiteral("127.0.0.1"), bytes, options)), kNoFailure);
    ASSERT_TRUE(waitUntil([&] { return secondClosed; }));
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(received, bytes);
}

TEST(PrinterTransport, SilentPrinterFailsAfterTheSixSecondConnectLimitTwice)
{
    // A listener with a full backlog that never accepts: further connection attempts hang until
    // our time limit passes, as with a printer that does not answer.
    QTcpServer server;
    server.setListenBacklogSize(0);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    server.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
    }
    testsupport::drainEvents();

    ManualTimeLimits limits;
    std::vector<std::chrono::milliseconds> pauses;
    PrinterTransportOptions options;  // the production limits, ended by the test
    options.port = server.serverPort();
    options.timeLimit = limits.hook();
    options.pause = [&pauses](std::chrono::milliseconds d) -> QCoro::Task<void> {
        pauses.push_back(d);
        co_return;
    };

    EXPECT_EQ(sendEndingStuckLimits(QByteArray("x"), options, limits),
        QStringLiteral("Printerga ulanib bo'lmadi (127.0.0.1): Socket operation timed out"));
    EXPECT_EQ(limits.requested, (std::vector<std::chrono::milliseconds> {6000ms, 6000ms}));
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds> {350ms, 350ms}));

    // The probe ends at its own limit.
    EXPECT_EQ(runTask(probeHost(QStringLiteral("127.0.0.1"), 200ms, server.serverPort())), false);
}

TEST(PrinterTransport, PrinterThatAcceptsButNeverReadsFailsAtTheSixSecondLimit)
{
    // The printer takes each connection and then reads nothing, so the bytes fill the socket
    // buffers and the flush never finishes.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> accepted;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setReadBufferSize(1);  // Qt stops reading from the system once this is full
            accepted.push_back(socket);
        }
    });

    ManualTimeLimits limits;
    std::vector<std::chrono::milliseconds> pauses;
    PrinterTransportOptions options;  // the production limits, ended by the test
    options.port = server.serverPort();
    options.timeLimit = limits.hook();
    options.pause = [&pauses](std::chrono::milliseconds d) -> QCoro::Task<void> {
        pauses.push_back(d);
        co_return;
    };
    const QByteArray bytes(32 * 1024 * 1024, 'a');  // far more than the buffers of both ends

    EXPECT_EQ(sendEndingStuckLimits(bytes, options, limits),
        QStringLiteral("Printerga ulanib bo'lmadi (127.0.0.1): Socket operation timed out"));
    EXPECT_EQ(accepted.size(), 2u);  // both attempts got through to the printer
    ASSERT_FALSE(limits.requested.empty());
    for (const auto limit : limits.requested)
        EXPECT_EQ(limit, 6000ms);
    // The hold after a finished write never came; the retry pause followed both attempts.
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds> {350ms, 350ms}));
}

TEST(PrinterTransport, NamesAreNeverLookedUp)
{
    PrinterTransportOptions options = fastOptions(printertest::closedPort());
    EXPECT_EQ(failureText(sendBytes(QStringLiteral("printer.local"), QByteArray("x"), options)),
        QStringLiteral("Printerga ulanib bo'lmadi (printer.local): Host not found"));
    EXPECT_EQ(runTask(probeHost(QStringLiteral("printer.local"), 200ms, 9100)), false);
}

// An address with leading zeros goes where the picker's check read it (decimal 10), never to the
// host that an octal reading (8) would name.
TEST(PrinterTransport, LeadingZerosNameTheSameHostForTheCheckAndTheConnection)
{
    PrinterListener meant;
    ASSERT_TRUE(meant.listen(QHostAddress(QStringLiteral("127.0.0.10"))));
    PrinterListener other;
    ASSERT_TRUE(other.listen(QHostAddress(QStringLiteral("127.0.0.8")), meant.port()));
    struct Case {
        const char* address;
        std::optional<quint32> read;
    };
    const Case cases[] = {
        {"127.0.0.010", 0x7F00000A},
        {"127.000.000.010", 0x7F00000A},
        {"127.0.0.10", 0x7F00000A},
        {"127.0.0.0x8", std::nullopt},
        {"127.0.10", std::nullopt},
        {"127.0.0.0010", std::nullopt},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        EXPECT_EQ(dottedDecimalIpv4(address), c.read);
        EXPECT_EQ(looksLikeIp(address), c.read.has_value());
        const QString failure = failureText(sendBytes(address, QByteArray("x"), fastOptions(meant.port())));
        if (c.read) {
            EXPECT_EQ(failure, kNoFailure);
            ++sent;
            ASSERT_TRUE(waitUntil([&] { return meant.connections().size() == sent; }));
        } else {
            EXPECT_NE(failure, kNoFailure);
        }
    }
    EXPECT_TRUE(other.connections().empty());
}

TEST(PrinterTransport, ProbeAnswersWhetherThePortIsOpenAndSendsNothing)
{
    PrinterListener printer;
    ASSERT_TRUE(printer.listen());
    EXPECT_EQ(runTask(probeHost(QStringLiteral("127.0.0.1"), 2000ms, printer.port())), true);
    EXPECT_EQ(runTask(probeHost(QStringLiteral("127.0.0.1"), 2000ms, printertest::closedPort())), false);
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    EXPECT_TRUE(printer.connections()[0]->bytes.isEmpty());
}
