// Two registers selling at once on one venue for a while: B on a clean link, A behind a relay
// that now and then swallows what A sends and then resets its connections, with A's store closed
// and opened again in the middle of it. Afterwards every sale is on the server exactly once and
// every counter equals the sum of the receipts; the listeners show the server's totals.
#include "cloud_store_fixture.h"
#include "tests/support/tcp_forwarder.h"

#include "cloud/firestore/cloud_backend/batch_marker.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

namespace firestore::testing {
namespace {

using testsupport::runTask;
using testsupport::waitUntil;

constexpr int kSellingMs = 40000;
constexpr int kSettleMs = 90000;
const QString kVenue = QStringLiteral("venues/v");
const QString kShift = kVenue + QStringLiteral("/shifts/s");
const QString kAccount = kVenue + QStringLiteral("/accounts/cash");
const QString kEmployee = kVenue + QStringLiteral("/employees/e");
const QString kClient = kVenue + QStringLiteral("/clients/c");

// What a sale writes: its receipt (create-only) and the increments of the shift, the cash
// account, the cashier and the client, in one batch.
QList<Write> saleBatch(const QString& receiptId, const QString& registerName, qint64 amount)
{
    return {
        Write{WriteKind::Create, kVenue + QStringLiteral("/receipts/") + receiptId, {{"amount", amount}, {"register", registerName}}},
        Write{WriteKind::Merge, kShift, {{"total", increment(amount)}, {"count", increment(1)}}},
        Write{WriteKind::Merge, kAccount, {{"balance", increment(amount)}}},
        Write{WriteKind::Merge, kEmployee, {{"sales", increment(amount)}}},
        Write{WriteKind::Merge, kClient, {{"spent", increment(amount)}}},
    };
}

// Answers of the store to the sales. A sale the store was closed under stays queued in its file
// and goes out when it opens again; any other error means a sale was refused or given up.
struct Answers {
    QStringList failures;
};

QCoro::Task<void> collect(QCoro::Task<Error> answer, std::shared_ptr<Answers> answers)
{
    const Error error = co_await std::move(answer);
    const bool closedUnderIt = error.code == ErrorCode::Unavailable && error.message.contains(QStringLiteral("stays queued"));
    if (!error.ok() && !closedUnderIt)
        answers->failures.append(error.toString());
}

struct Register {
    QString name;
    QString host;
    std::unique_ptr<CloudStore> store;
    ListenerRegistration shiftListener;
    DocumentSnapshot shift;  // the listener's last snapshot
};

class FlakyLinkSoakTest : public CloudStoreTest {
protected:
    void open(Register& r)
    {
        r.store = openStore(r.name, r.host);
        ASSERT_TRUE(r.store);
        r.shiftListener = r.store->listenDocument(kShift, [&r](const DocumentSnapshot& snapshot, const Error& error) {
            EXPECT_TRUE(error.ok()) << error.toString().toStdString();
            r.shift = snapshot;
        });
    }
    void close(Register& r)
    {
        r.shiftListener.remove();
        r.store.reset();
    }
};

TEST_F(FlakyLinkSoakTest, EverySaleReachesTheServerExactlyOnce)
{
    const QStringList hostAndPort = host_.split(QLatin1Char(':'));
    ASSERT_EQ(hostAndPort.size(), 2);
    TcpForwarder relay(hostAndPort[0], quint16(hostAndPort[1].toUInt()));
    ASSERT_TRUE(relay.listen());
    const quint16 relayPort = relay.port();

    serverCommit({Write{WriteKind::Set, kShift, {{"total", 0}, {"count", 0}}}, Write{WriteKind::Set, kAccount, {{"balance", 0}}},
                  Write{WriteKind::Set, kEmployee, {{"sales", 0}}}, Write{WriteKind::Set, kClient, {{"spent", 0}}}});
    Register a{"a", QStringLiteral("127.0.0.1:%1").arg(relayPort), {}, {}, {}};
    Register b{"b", host_, {}, {}, {}};
    open(a);
    open(b);

    auto answers = std::make_shared<Answers>();
    QMap<QString, qint64> sold;  // receipt id -> amount, every sale the registers accepted
    QRandomGenerator random(30);
    auto sell = [&](Register& r) {
        if (!r.store)
            return;
        const QString id = newDocumentId();
        const qint64 amount = 1000 + qint64(random.bounded(200)) * 500;
        // The store queues the sale in its file (and shows it) before it answers; a sale it
        // refuses shows up among the failures.
        collect(r.store->commit(saleBatch(id, r.name, amount)), answers);
        sold.insert(id, amount);
    };
    QTimer sales;
    QObject::connect(&sales, &QTimer::timeout, [&] {
        sell(a);
        sell(b);
    });
    sales.start(20);

    // A's link: fine for 0.5-3 s, then its requests vanish for a while and its connections are
    // reset; every third time A's store is closed while its requests are lost, then opened again.
    int faults = 0;
    int restarts = 0;
    QTimer faultClock;
    faultClock.setSingleShot(true);
    bool swallowing = false;
    QObject::connect(&faultClock, &QTimer::timeout, [&] {
        if (!swallowing) {
            swallowing = true;
            relay.setSwallowing(true);
            faultClock.start(300 + random.bounded(700));
            return;
        }
        ++faults;
        if (faults % 3 == 0) {
            close(a);
            ++restarts;
        }
        relay.close();
        relay.setSwallowing(false);
        swallowing = false;
        EXPECT_TRUE(relay.listen(relayPort));
        if (!a.store)
            open(a);
        faultClock.start(500 + random.bounded(2500));
    });
    faultClock.start(1000);

    QElapsedTimer selling;
    selling.start();
    waitUntil([&] { return selling.elapsed() >= kSellingMs; }, kSellingMs + 5000);
    sales.stop();
    faultClock.stop();
    relay.setSwallowing(false);
    if (!a.store)
        open(a);
    ASSERT_GT(faults, 5);
    ASSERT_GT(restarts, 2);

    ASSERT_TRUE(waitUntil([&] { return a.store->pendingBatchCount() == 0 && b.store->pendingBatchCount() == 0; }, kSettleMs))
        << a.store->pendingBatchCount() << " and " << b.store->pendingBatchCount() << " sales still queued";
    EXPECT_TRUE(answers->failures.isEmpty()) << answers->failures.join(QStringLiteral("\n")).toStdString();

    // Every accepted receipt once, nothing else.
    auto client = bareClient();
    QuerySpec receipts;
    receipts.parentPath = kVenue;
    receipts.collectionId = QStringLiteral("receipts");
    const std::optional<Result<remote::QueryResult>> onServer = runTask(client->runQuery(receipts), kServerWaitMs);
    ASSERT_TRUE(onServer && onServer->ok());
    QMap<QString, qint64> received;
    qint64 sum = 0;
    for (const remote::RemoteDocument& receipt : onServer->value.documents) {
        received.insert(receipt.path.section(QLatin1Char('/'), -1), receipt.data.value("amount").toLongLong());
        sum += receipt.data.value("amount").toLongLong();
    }
    EXPECT_EQ(received.size(), sold.size());
    EXPECT_TRUE(received == sold) << "receipts on the server differ from the sales";
    EXPECT_GT(sold.size(), 500);

    // Every counter is the sum of the receipts: no increment lost, none counted twice.
    EXPECT_EQ(serverDocument(kShift)->value("total").toLongLong(), sum);
    EXPECT_EQ(serverDocument(kShift)->value("count").toLongLong(), qint64(sold.size()));
    EXPECT_EQ(serverDocument(kAccount)->value("balance").toLongLong(), sum);
    EXPECT_EQ(serverDocument(kEmployee)->value("sales").toLongLong(), sum);
    EXPECT_EQ(serverDocument(kClient)->value("spent").toLongLong(), sum);

    // The listeners show the server's total, confirmed by the server.
    for (Register* r : {&a, &b}) {
        SCOPED_TRACE(r->name.toStdString());
        EXPECT_TRUE(waitUntil([&] { return r->shift.data.value("total").toLongLong() == sum && !r->shift.metadata.fromCache; },
                              kServerWaitMs))
            << r->shift.data.value("total").toLongLong() << " instead of " << sum;
    }

    // The markers of the acknowledged sales are deleted.
    QuerySpec markers;
    markers.parentPath = kVenue;
    markers.collectionId = cloud::kMarkerCollection;
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto left = runTask(client->runQuery(markers), kServerWaitMs);
            return left && left->ok() && left->value.documents.isEmpty();
        },
        30000));
    close(a);
    close(b);
}

}  // namespace
}  // namespace firestore::testing
