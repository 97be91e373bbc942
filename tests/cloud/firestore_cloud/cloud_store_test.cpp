// The cloud store against the emulator: latency compensation, two registers, outages, restarts
// with queued writes, batches in doubt and writes the server refuses.
#include "cloud_store_fixture.h"
#include "tests/support/tcp_forwarder.h"

#include "cloud/firestore/cloud_backend/batch_marker.h"
#include "cloud/firestore/cloud_backend/mutation_queue.h"
#include "cloud/firestore/cloud_backend/remote_cache.h"
#include "cloud/firestore/local_store.h"

#include <QElapsedTimer>

namespace firestore::testing {
namespace {

using testsupport::runTask;
using testsupport::waitUntil;

// Keeps every snapshot of a document listener.
struct DocumentRecorder {
    QList<DocumentSnapshot> snapshots;
    QList<Error> errors;

    DocumentCallback callback()
    {
        return [this](const DocumentSnapshot& snapshot, const Error& error) {
            if (error.ok())
                snapshots.append(snapshot);
            else
                errors.append(error);
        };
    }
    qint64 lastN() const { return snapshots.isEmpty() ? -1 : snapshots.last().data.value("n").toLongLong(); }
};

struct QueryRecorder {
    QList<QuerySnapshot> snapshots;

    QueryCallback callback()
    {
        return [this](const QuerySnapshot& snapshot, const Error& error) {
            EXPECT_TRUE(error.ok()) << error.toString().toStdString();
            snapshots.append(snapshot);
        };
    }
    QStringList lastIds() const
    {
        QStringList ids;
        if (!snapshots.isEmpty()) {
            for (const DocumentSnapshot& document : snapshots.last().documents)
                ids.append(document.id());
        }
        return ids;
    }
};

Write setN(const QString& path, qint64 n)
{
    return Write{WriteKind::Set, path, {{"n", n}}};
}

Write addToN(const QString& path, qint64 by)
{
    return Write{WriteKind::Merge, path, {{"n", increment(by)}}};
}

// A relay in front of the emulator: closing it is an outage for the stores behind it.
class RelayTest : public CloudStoreTest {
protected:
    void SetUp() override
    {
        CloudStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QStringList hostAndPort = host_.split(QLatin1Char(':'));
        ASSERT_EQ(hostAndPort.size(), 2);
        relay_ = std::make_unique<TcpForwarder>(hostAndPort[0], quint16(hostAndPort[1].toUInt()));
        ASSERT_TRUE(relay_->listen());
        port_ = relay_->port();
    }

    QString relayHost() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    void cut() { relay_->close(); }
    void restore() { ASSERT_TRUE(relay_->listen(port_)); }

    std::unique_ptr<TcpForwarder> relay_;
    quint16 port_ = 0;
};

TEST_F(CloudStoreTest, ALocalWriteIsSeenAtOnceThenConfirmed)
{
    serverCommit({setN("items/a", 1)});
    auto store = openStore("a");
    DocumentRecorder recorder;
    auto registration = store->listenDocument("items/a", recorder.callback());
    EXPECT_TRUE(recorder.snapshots.isEmpty());
    // The first snapshot comes from the (empty) cache and says so; then the server's.
    ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.isEmpty(); }, kServerWaitMs));
    EXPECT_TRUE(recorder.snapshots.first().metadata.fromCache);
    ASSERT_TRUE(waitUntil([&] { return recorder.lastN() == 1 && !recorder.snapshots.last().metadata.fromCache; }, kServerWaitMs));

    QCoro::Task<Error> write = store->commit({addToN("items/a", 5)});
    ASSERT_TRUE(waitUntil([&] { return recorder.lastN() == 6; }, kServerWaitMs));
    const Error error = runTask(std::move(write), kServerWaitMs).value();
    EXPECT_TRUE(error.ok()) << error.toString().toStdString();
    EXPECT_EQ(store->pendingBatchCount(), 0);
    EXPECT_EQ(serverDocument("items/a")->value("n").toLongLong(), 6);

    const Result<DocumentSnapshot> read = runTask(store->getDocument("items/a"), kServerWaitMs).value();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.data.value("n").toLongLong(), 6);
    EXPECT_FALSE(read.value.metadata.hasPendingWrites);
    EXPECT_FALSE(read.value.metadata.fromCache);
    EXPECT_TRUE(recorder.errors.isEmpty());
}

TEST_F(CloudStoreTest, TwoRegistersSeeEachOthersWritesAndIncrementsAddUp)
{
    auto first = openStore("first");
    auto second = openStore("second");
    QueryRecorder firstItems, secondItems;
    QuerySpec items;
    items.collectionId = "items";
    items.orders = {{"n", false}};
    auto r1 = first->listenQuery(items, firstItems.callback());
    auto r2 = second->listenQuery(items, secondItems.callback());
    ASSERT_TRUE(waitUntil([&] { return !firstItems.snapshots.isEmpty() && !secondItems.snapshots.isEmpty(); }, kServerWaitMs));

    ASSERT_TRUE(runTask(first->commit({setN("items/a", 1)}), kServerWaitMs).value().ok());
    ASSERT_TRUE(waitUntil([&] { return secondItems.lastIds() == QStringList{"a"}; }, kServerWaitMs));
    ASSERT_TRUE(runTask(second->commit({setN("items/b", 0)}), kServerWaitMs).value().ok());
    ASSERT_TRUE(waitUntil([&] { return firstItems.lastIds() == QStringList({"b", "a"}); }, kServerWaitMs));

    // Both registers add to one counter at the same time.
    QCoro::Task<Error> fromFirst = first->commit({addToN("counters/c", 3)});
    QCoro::Task<Error> fromSecond = second->commit({addToN("counters/c", 4)});
    EXPECT_TRUE(runTask(std::move(fromFirst), kServerWaitMs).value().ok());
    EXPECT_TRUE(runTask(std::move(fromSecond), kServerWaitMs).value().ok());
    EXPECT_EQ(serverDocument("counters/c")->value("n").toLongLong(), 7);

    ASSERT_TRUE(runTask(second->commit({Write{WriteKind::Delete, "items/a", {}}}), kServerWaitMs).value().ok());
    ASSERT_TRUE(waitUntil([&] { return firstItems.lastIds() == QStringList{"b"}; }, kServerWaitMs));
}

TEST_F(RelayTest, OfflineTheCacheAndLocalWritesServeAndAQueuedWriteLandsOnceAfterARestart)
{
    serverCommit({setN("counters/c", 10)});
    auto store = openStore("register", relayHost());
    DocumentRecorder recorder;
    auto registration = store->listenDocument("counters/c", recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.lastN() == 10 && !recorder.snapshots.last().metadata.fromCache; }, kServerWaitMs));

    cut();
    ASSERT_TRUE(waitUntil([&] { return !store->remoteClient().isOnline() && !store->isConnected(); }, kServerWaitMs));
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.last().metadata.fromCache; }, kServerWaitMs));

    // Offline: the write shows at once, reads come from the cache.
    QCoro::Task<Error> write = store->commit({addToN("counters/c", 1), setN("receipts/r1", 5)});
    ASSERT_TRUE(waitUntil([&] { return recorder.lastN() == 11; }, kServerWaitMs));
    EXPECT_TRUE(recorder.snapshots.last().metadata.hasPendingWrites);
    const Result<DocumentSnapshot> offlineRead = runTask(store->getDocument("receipts/r1"), kServerWaitMs).value();
    ASSERT_TRUE(offlineRead.ok());
    EXPECT_TRUE(offlineRead.value.exists);
    EXPECT_TRUE(offlineRead.value.metadata.fromCache);
    EXPECT_TRUE(offlineRead.value.metadata.hasPendingWrites);
    // A document this device never held is unknown offline, not missing: a fresh register that
    // cannot reach the server must not conclude that its venue does not exist.
    serverCommit({setN("cafes/elsewhere", 1)});
    const Result<DocumentSnapshot> neverCached = runTask(store->getDocument("cafes/elsewhere"), kServerWaitMs).value();
    EXPECT_EQ(neverCached.error.code, ErrorCode::Unavailable) << neverCached.error.toString().toStdString();

    // The program stops with the write queued and starts again, still offline.
    registration.remove();
    store.reset();
    const Error closed = runTask(std::move(write), kServerWaitMs).value();
    EXPECT_EQ(closed.code, ErrorCode::Unavailable);
    store = openStore("register", relayHost());
    EXPECT_EQ(store->pendingBatchCount(), 1);
    const Result<DocumentSnapshot> reopened = runTask(store->getDocument("counters/c"), kServerWaitMs).value();
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value.data.value("n").toLongLong(), 11);
    EXPECT_TRUE(reopened.value.metadata.fromCache);
    EXPECT_EQ(serverDocument("counters/c")->value("n").toLongLong(), 10);

    restore();
    ASSERT_TRUE(waitUntil([&] { return store->pendingBatchCount() == 0; }, kServerWaitMs));
    EXPECT_EQ(serverDocument("counters/c")->value("n").toLongLong(), 11);
    EXPECT_EQ(serverDocument("receipts/r1")->value("n").toLongLong(), 5);
    // Nothing is sent again later.
    testsupport::drainEvents(20);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(serverDocument("counters/c")->value("n").toLongLong(), 11);
}

// Nothing but the queued write asks for the connection (no listener, no read): it must still be
// made at once, not when gRPC's backup poller next looks (every five seconds). The relay's
// address gives this test a channel of its own.
TEST_F(RelayTest, TheFirstWriteOfAStoreGoesOutWithoutWaitingForAListener)
{
    auto store = openStore("a", relayHost());
    QElapsedTimer elapsed;
    elapsed.start();
    auto error = runTask(store->commit({setN("items/first", 1)}), kServerWaitMs);
    ASSERT_TRUE(error.has_value() && error->ok());
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(serverDocument("items/first")->value("n").toLongLong(), 1);
}

// Offline, so that the pending state lasts until the test looks at it.
TEST_F(RelayTest, ServerTimestampsReadAsNullUntilConfirmed)
{
    auto store = openStore("a", relayHost());
    DocumentRecorder recorder;
    auto registration = store->listenDocument("items/t", recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.isEmpty() && !recorder.snapshots.last().metadata.fromCache; }, kServerWaitMs));
    cut();
    ASSERT_TRUE(waitUntil([&] { return !store->isConnected(); }, kServerWaitMs));

    QCoro::Task<Error> write = store->commit({Write{WriteKind::Set, "items/t", {{"at", serverTimestamp()}, {"n", 1}}}});
    ASSERT_TRUE(waitUntil([&] { return recorder.lastN() == 1; }, kServerWaitMs));
    EXPECT_TRUE(recorder.snapshots.last().data.contains("at"));
    EXPECT_EQ(typeOf(recorder.snapshots.last().data.value("at")), ValueType::Null);
    EXPECT_TRUE(recorder.snapshots.last().metadata.hasPendingWrites);

    restore();
    ASSERT_TRUE(runTask(std::move(write), kServerWaitMs).value().ok());
    ASSERT_TRUE(waitUntil([&] { return typeOf(recorder.snapshots.last().data.value("at")) == ValueType::Timestamp; }, kServerWaitMs));
    EXPECT_EQ(recorder.snapshots.last().data.value("at"), serverDocument("items/t")->value("at"));
}

// A batch whose Commit went out without an answer (the program stopped, or the connection broke)
// is checked before it is sent again: applied already, it is not sent again; not applied, it is.
// A Commit whose answer was lost, beside another client that writes the same document: the
// batch's marker alone says whether it landed, so the sale counts once whatever else changed.
TEST_F(RelayTest, ABatchInDoubtIsAppliedExactlyOnce)
{
    struct Case {
        const char* name;
        bool landed;       // the lost Commit reached the server
        bool markedSent;   // the store knew it was on its way (otherwise it landed after its answer timed out)
        qint64 otherAdds;  // another register's increment in between
    };
    const Case cases[] = {
        {"landed", true, true, 0},
        {"not landed", false, true, 0},
        {"not landed, another register wrote", false, true, 10},
        {"landed, another register wrote", true, true, 10},
        {"landed late: the resend is refused on its marker", true, false, 10},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("counters/c%1").arg(index);
        const QString cache = QStringLiteral("doubt-%1").arg(index++);
        serverCommit({setN(path, 100)});
        auto store = openStore(cache, relayHost());
        ASSERT_EQ(runTask(store->getDocument(path), kServerWaitMs).value().value.data.value("n").toLongLong(), 100);
        cut();
        ASSERT_TRUE(waitUntil([&] { return !store->isConnected(); }, kServerWaitMs));
        QCoro::Task<Error> write = store->commit({addToN(path, 1)});
        testsupport::drainEvents();
        store.reset();
        runTask(std::move(write));

        // What the store records just before a Commit goes out, as if the program had stopped
        // while it was on its way.
        QString marker;
        {
            Error error;
            auto local = LocalStore::open(cacheFile(cache), &error);
            ASSERT_TRUE(local) << error.toString().toStdString();
            auto queue = cloud::MutationQueue::load(local->connection(), &error);
            ASSERT_TRUE(queue) << error.toString().toStdString();
            ASSERT_EQ(queue->batches().size(), 1);
            marker = queue->batches().first().markerPath;
            ASSERT_FALSE(marker.isEmpty());
            auto remoteCache = cloud::RemoteCache::open(local.get(), &error);
            ASSERT_TRUE(remoteCache) << error.toString().toStdString();
            if (c.markedSent) {
                ASSERT_TRUE(queue->markSent(queue->batches().first().batchId, {{path, remoteCache->updateTime(path)}}).ok());
            }
        }
        if (c.landed)
            serverCommit({addToN(path, 1), cloud::markerWrite(marker)});  // the lost Commit, applied by the server
        if (c.otherAdds)
            serverCommit({addToN(path, c.otherAdds)});

        restore();
        store = openStore(cache, relayHost());
        ASSERT_TRUE(waitUntil([&] { return store->pendingBatchCount() == 0; }, kServerWaitMs));
        EXPECT_EQ(serverDocument(path)->value("n").toLongLong(), 101 + c.otherAdds);
        const Result<DocumentSnapshot> read = runTask(store->getDocument(path), kServerWaitMs).value();
        EXPECT_EQ(read.value.data.value("n").toLongLong(), 101 + c.otherAdds);
        // Acknowledged, the marker is deleted again.
        EXPECT_TRUE(waitUntil([&] { return !serverDocument(marker).has_value(); }, kServerWaitMs));
        store.reset();
    }
}

// Only a Commit that must not apply twice carries a marker, and an acknowledged one is deleted.
TEST_F(CloudStoreTest, OnlyBatchesThatMustNotApplyTwiceCarryAMarker)
{
    auto store = openStore("a");
    ASSERT_TRUE(runTask(store->commit({setN("items/a", 1)}), kServerWaitMs).value().ok());
    ASSERT_TRUE(runTask(store->commit({addToN("items/a", 2), Write{WriteKind::Create, "items/b", {{"n", 1}}}}), kServerWaitMs).value().ok());
    QuerySpec markers;
    markers.parentPath = "items/a";
    markers.collectionId = cloud::kMarkerCollection;
    auto client = bareClient();
    auto markerCount = [&] { return runTask(client->runQuery(markers), kServerWaitMs).value().value.documents.size(); };
    EXPECT_TRUE(waitUntil([&] { return markerCount() == 0; }, kServerWaitMs));
    EXPECT_EQ(serverDocument("items/a")->value("n").toLongLong(), 3);
    EXPECT_TRUE(serverDocument("items/b").has_value());
}

// Documents the cache holds from earlier reads were deleted or changed by another client: a
// query with a limit answers from the server's result, not from the stale copies.
TEST_F(CloudStoreTest, AQueryWithALimitNeverAnswersFromStaleCachedDocuments)
{
    auto store = openStore("a");
    serverCommit({setN("items/a", 1), setN("items/b", 2), setN("items/c", 3), setN("items/d", 4),
                  Write{WriteKind::Set, "staff/e1", {{"uid", "u"}}}});
    QuerySpec all;
    all.collectionId = "items";
    ASSERT_EQ(runTask(store->runQuery(all), kServerWaitMs).value().value.documents.size(), 4);
    QuerySpec staff;
    staff.collectionId = "staff";
    ASSERT_EQ(runTask(store->runQuery(staff), kServerWaitMs).value().value.documents.size(), 1);
    // Behind the store's back: a deleted, b no longer among the first two; e1 left, e2 came.
    serverCommit({Write{WriteKind::Delete, "items/a", {}}, setN("items/b", 10), Write{WriteKind::Delete, "staff/e1", {}},
                  Write{WriteKind::Set, "staff/e2", {{"uid", "u"}}}});

    QuerySpec firstTwo = all;
    firstTwo.orders = {Order{"n", false}};
    firstTwo.limit = 2;
    QuerySpec byUid = staff;
    byUid.filters = {Filter{"uid", FilterOp::Equal, "u"}};
    byUid.limit = 1;
    struct Case {
        const char* name;
        QuerySpec query;
        QStringList expected;
    };
    for (const Case& c : {Case{"orderBy(n).limit(2)", firstTwo, {"c", "d"}}, Case{"uid == u, limit 1", byUid, {"e2"}}}) {
        SCOPED_TRACE(c.name);
        const Result<QuerySnapshot> read = runTask(store->runQuery(c.query), kServerWaitMs).value();
        ASSERT_TRUE(read.ok());
        QStringList ids;
        for (const DocumentSnapshot& document : read.value.documents)
            ids.append(document.id());
        EXPECT_EQ(ids, c.expected);
    }
}

// A listener with a limit, started over a stale cache, settles on the server's result.
TEST_F(CloudStoreTest, AListenerWithALimitSettlesOnTheServersResult)
{
    auto store = openStore("a");
    serverCommit({setN("items/a", 1), setN("items/b", 2), setN("items/c", 3)});
    QuerySpec all;
    all.collectionId = "items";
    ASSERT_EQ(runTask(store->runQuery(all), kServerWaitMs).value().value.documents.size(), 3);
    serverCommit({Write{WriteKind::Delete, "items/a", {}}, setN("items/b", 10)});

    QuerySpec firstTwo = all;
    firstTwo.orders = {Order{"n", false}};
    firstTwo.limit = 2;
    QueryRecorder recorder;
    auto registration = store->listenQuery(firstTwo, recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.isEmpty() && !recorder.snapshots.last().metadata.fromCache; }, kServerWaitMs));
    EXPECT_EQ(recorder.lastIds(), (QStringList{"c", "b"}));
}

// Six documents cached; while nothing listens, another client deletes a and e and moves b out of
// the first two. A limited listener then starts right; when a document inside its window is
// deleted, the window moves on the server's documents, never on cached copies the server no
// longer holds - and this register's own write is shown from the moment it is made.
TEST_F(CloudStoreTest, ALimitedListenersWindowMovesOnlyOverWhatTheServerHolds)
{
    auto store = openStore("a");
    QList<Write> six;
    for (const char id : QByteArrayLiteral("abcdef"))
        six.append(setN(QStringLiteral("items/%1").arg(QLatin1Char(id)), id - 'a' + 1));
    serverCommit(six);
    QuerySpec all;
    all.collectionId = "items";
    ASSERT_EQ(runTask(store->runQuery(all), kServerWaitMs).value().value.documents.size(), 6);
    serverCommit({Write{WriteKind::Delete, "items/a", {}}, Write{WriteKind::Delete, "items/e", {}}, setN("items/b", 10)});

    QuerySpec firstTwo = all;
    firstTwo.orders = {Order{"n", false}};
    firstTwo.limit = 2;
    QueryRecorder recorder;
    auto registration = store->listenQuery(firstTwo, recorder.callback());
    const auto confirmed = [&](const QStringList& ids) {
        return !recorder.snapshots.isEmpty() && !recorder.snapshots.last().metadata.fromCache && recorder.lastIds() == ids;
    };
    ASSERT_TRUE(waitUntil([&] { return confirmed({"c", "d"}); }, kServerWaitMs)) << recorder.lastIds().join(',').toStdString();

    serverCommit({Write{WriteKind::Delete, "items/c", {}}});
    EXPECT_TRUE(waitUntil([&] { return confirmed({"d", "f"}); }, kServerWaitMs)) << recorder.lastIds().join(',').toStdString();

    const qsizetype beforeOwnWrite = recorder.snapshots.size();
    ASSERT_TRUE(runTask(store->commit({setN("items/g", 0)}), kServerWaitMs).value().ok());
    EXPECT_TRUE(waitUntil([&] { return confirmed({"g", "d"}); }, kServerWaitMs)) << recorder.lastIds().join(',').toStdString();

    // Every snapshot the server confirmed held only documents the server had.
    for (const QuerySnapshot& snapshot : std::as_const(recorder.snapshots)) {
        if (snapshot.metadata.fromCache)
            continue;
        for (const DocumentSnapshot& document : snapshot.documents)
            EXPECT_TRUE(QStringList({"c", "d", "f", "g"}).contains(document.id())) << document.id().toStdString();
    }
    // Our own write never left the window again while the server caught up with it.
    bool shown = false;
    for (qsizetype i = beforeOwnWrite; i < recorder.snapshots.size(); ++i) {
        const bool holdsIt = recorder.snapshots.at(i).documents.value(0).id() == "g";
        EXPECT_FALSE(shown && !holdsIt) << "snapshot " << i;
        shown = shown || holdsIt;
    }
}

// The server said these documents do not exist (a read, a document listener): offline, also after
// a restart, the cache answers so. Once the server has shown a version of one, that is forgotten:
// when it then only leaves a query's result, it is unknown offline, not missing.
TEST_F(RelayTest, ADocumentTheServerSaidIsMissingIsAnsweredMissingOfflineUntilTheServerHasIt)
{
    auto store = openStore("register", relayHost());
    const Result<DocumentSnapshot> read = runTask(store->getDocument("owners/read"), kServerWaitMs).value();
    ASSERT_TRUE(read.ok()) << read.error.toString().toStdString();
    EXPECT_FALSE(read.value.exists);
    EXPECT_FALSE(read.value.metadata.fromCache);
    {
        DocumentRecorder recorder;
        auto registration = store->listenDocument("owners/listened", recorder.callback());
        ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.isEmpty() && !recorder.snapshots.last().metadata.fromCache; },
                              kServerWaitMs));
        EXPECT_FALSE(recorder.snapshots.last().exists);
    }

    // The program stops and starts again while the server cannot be reached.
    store.reset();
    cut();
    store = openStore("register", relayHost());
    ASSERT_TRUE(waitUntil([&] { return !store->isConnected(); }, kServerWaitMs));
    for (const char* path : {"owners/read", "owners/listened"}) {
        SCOPED_TRACE(path);
        const Result<DocumentSnapshot> offline = runTask(store->getDocument(path), kServerWaitMs).value();
        ASSERT_TRUE(offline.ok()) << offline.error.toString().toStdString();
        EXPECT_FALSE(offline.value.exists);
        EXPECT_TRUE(offline.value.metadata.fromCache);
    }
    EXPECT_EQ(runTask(store->getDocument("owners/never-read"), kServerWaitMs).value().error.code, ErrorCode::Unavailable);

    // The server creates it, this store sees it in a query's result, and then it leaves that result.
    restore();
    serverCommit({setN("owners/read", 1)});
    QuerySpec ones;
    ones.collectionId = "owners";
    ones.filters = {Filter{"n", FilterOp::Equal, 1}};
    QueryRecorder recorder;
    auto registration = store->listenQuery(ones, recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.lastIds() == QStringList{"read"} && !recorder.snapshots.last().metadata.fromCache; },
                          kServerWaitMs));
    serverCommit({setN("owners/read", 2)});
    ASSERT_TRUE(waitUntil([&] { return recorder.lastIds().isEmpty(); }, kServerWaitMs));
    cut();
    ASSERT_TRUE(waitUntil([&] { return !store->isConnected(); }, kServerWaitMs));
    EXPECT_EQ(runTask(store->getDocument("owners/read"), kServerWaitMs).value().error.code, ErrorCode::Unavailable);
}

// A Commit the broken link ate leaves the batch waiting out its back-off (ten minutes here). When
// a call reaches the server again, the queue goes out at once instead.
TEST_F(RelayTest, QueuedWritesGoOutAsSoonAsTheServerAnswersAgain)
{
    struct Case {
        const char* name;
        bool listening;  // the Listen stream reconnects; otherwise a read answers
    };
    CloudStore::Options slow = fastOptions();
    slow.retryInitialMs = 10 * 60 * 1000;
    slow.retryMaxMs = slow.retryInitialMs;
    int index = 0;
    for (const Case& c : {Case{"the Listen stream answers", true}, Case{"a read answers", false}}) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("items/sale%1").arg(index);
        auto store = openStore(QStringLiteral("backoff-%1").arg(index++), relayHost(), slow);
        DocumentRecorder recorder;
        ListenerRegistration registration;
        if (c.listening) {
            registration = store->listenDocument("items/watched", recorder.callback());
            ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.isEmpty() && !recorder.snapshots.last().metadata.fromCache; },
                                  kServerWaitMs));
        } else {
            ASSERT_FALSE(runTask(store->getDocument("items/watched"), kServerWaitMs).value().value.metadata.fromCache);
        }

        relay_->setSwallowing(true);
        QCoro::Task<Error> write = store->commit({setN(path, 1)});
        cut();
        relay_->setSwallowing(false);
        ASSERT_TRUE(waitUntil([&] { return !store->isConnected() && !store->remoteClient().isOnline(); }, kServerWaitMs));
        testsupport::drainEvents();
        ASSERT_EQ(store->pendingBatchCount(), 1);

        restore();
        if (!c.listening) {
            ASSERT_TRUE(waitUntil(
                [&] {
                    const auto answered = runTask(store->getDocument("items/watched"), kServerWaitMs);
                    return answered && answered->ok() && !answered->value.metadata.fromCache;
                },
                kServerWaitMs));
        }
        EXPECT_TRUE(waitUntil([&] { return store->pendingBatchCount() == 0; }, kServerWaitMs));
        const std::optional<Error> answer = runTask(std::move(write), kServerWaitMs);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->ok()) << answer->toString().toStdString();
        EXPECT_EQ(serverDocument(path).value_or(Document{}).value("n").toLongLong(), 1);
    }
}

// The write waits offline, so that its local effect can be seen before the server refuses it.
TEST_F(RelayTest, AWriteTheServerRefusesIsRolledBackAndReported)
{
    // Another register claimed the code; this one has never read it, so only the server knows.
    serverCommit({Write{WriteKind::Set, "cafeCodes/123456", {{"cafeId", "theirs"}}}});
    auto store = openStore("a", relayHost());
    QueryRecorder recorder;
    QuerySpec others;
    others.collectionId = "other";
    auto registration = store->listenQuery(others, recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.isEmpty() && !recorder.snapshots.last().metadata.fromCache; }, kServerWaitMs));
    cut();
    ASSERT_TRUE(waitUntil([&] { return !store->isConnected(); }, kServerWaitMs));

    QCoro::Task<Error> write = store->commit({Write{WriteKind::Create, "cafeCodes/123456", {{"cafeId", "mine"}}}, setN("other/x", 1)});
    ASSERT_TRUE(waitUntil([&] { return recorder.lastIds() == QStringList{"x"}; }, kServerWaitMs));
    EXPECT_TRUE(recorder.snapshots.last().metadata.hasPendingWrites);

    restore();
    const Error error = runTask(std::move(write), kServerWaitMs).value();
    EXPECT_EQ(error.code, ErrorCode::AlreadyExists) << error.toString().toStdString();
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(store->pendingBatchCount(), 0);
    // The listener shows the server's version again; nothing of the batch reached the server.
    ASSERT_TRUE(waitUntil([&] { return recorder.lastIds().isEmpty(); }, kServerWaitMs));
    EXPECT_FALSE(serverDocument("other/x").has_value());
    EXPECT_EQ(serverDocument("cafeCodes/123456")->value("cafeId").toString(), "theirs");
    const Result<DocumentSnapshot> read = runTask(store->getDocument("cafeCodes/123456"), kServerWaitMs).value();
    EXPECT_EQ(read.value.data.value("cafeId").toString(), "theirs");
}

TEST_F(CloudStoreTest, WritesTheCacheAlreadyRefusesAreNeverQueued)
{
    auto store = openStore("a");
    ASSERT_TRUE(runTask(store->commit({setN("items/a", 1)}), kServerWaitMs).value().ok());
    EXPECT_EQ(runTask(store->commit({Write{WriteKind::Create, "items/a", {{"n", 2}}}})).value().code, ErrorCode::AlreadyExists);
    EXPECT_EQ(runTask(store->commit({Write{WriteKind::Update, "items/a", {{"m", QVariantMap{{"x", deleteField()}}}}}})).value().code,
              ErrorCode::InvalidArgument);
    // The server refuses an array directly inside an array: refused here, never shown.
    EXPECT_EQ(runTask(store->commit({Write{WriteKind::Set, "items/c", {{"grid", QVariantList{QVariant(QVariantList{1})}}}}})).value().code,
              ErrorCode::InvalidArgument);
    EXPECT_EQ(store->pendingBatchCount(), 0);
    EXPECT_EQ(serverDocument("items/a")->value("n").toLongLong(), 1);
    EXPECT_FALSE(serverDocument("items/c").has_value());
}

}  // namespace
}  // namespace firestore::testing
