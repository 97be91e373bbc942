// Listen through the client against the Firestore emulator: changes made by another client
// arrive, removed listeners stop, and listeners resume after an outage.
#include "emulator_test.h"
#include "tests/support/tcp_forwarder.h"

using namespace firestore;
using namespace firestore::remote;
using testsupport::waitUntil;

namespace {

// Keeps what a listener received.
struct Recorder {
    // The whole history is kept and not just the latest snapshot, because the tests for removed
    // listeners count deliveries.
    QList<TargetSnapshot> snapshots;
    QList<Error> errors;

    // The callback holds a pointer to this recorder, so the recorder must not move and has to
    // outlive the registration. The tests declare it before the registration, which is therefore
    // destroyed first.
    RemoteClient::WatchCallback callback()
    {
        return [this](const TargetSnapshot& snapshot, const Error& error) {
            // A call is either a snapshot or an error; the snapshot that comes with an error is
            // ignored.
            if (error.ok())
                snapshots.append(snapshot);
            else
                errors.append(error);
        };
    }

    // The latest snapshot holds exactly these documents with the field "n" at these values.
    bool holds(const QMap<QString, qint64>& expected) const
    {
        // Nothing received yet differs from an empty result. Without this check holds({}) would be
        // true at once, and the waits for the first snapshot would not wait.
        if (snapshots.isEmpty())
            return false;
        // A map makes the comparison independent of the order of the documents. A document without
        // n counts as 0, because an invalid QVariant converts to that.
        QMap<QString, qint64> actual;
        for (const RemoteDocument& document : snapshots.last().documents)
            actual.insert(document.path, document.data.value("n").toLongLong());
        return actual == expected;
    }
};

// The parent path stays empty, so the collection is one at the top level of the database, and
// without filters each of its documents matches.
QuerySpec collection(const QString& id)
{
    QuerySpec spec;
    spec.collectionId = id;
    return spec;
}

Write set(const QString& path, qint64 n)
{
    return Write{WriteKind::Set, path, {{"n", n}}};
}

}  // namespace

using RemoteListenTest = EmulatorTest;

TEST_F(RemoteListenTest, ListenersSeeTheWritesOfAnotherClient)
{
    // With two clients, whatever the reader receives must have come through the server and not
    // from writes of its own.
    auto writer = newClient();
    auto reader = newClient();
    Recorder queryListener, documentListener;
    QuerySpec spec = collection("items");
    // The bound itself is excluded, so items/zero, written below with n = 0, must not show up in
    // the snapshots.
    spec.filters = {{"n", FilterOp::Greater, 0}};
    auto queryRegistration = reader->listenQuery(spec, queryListener.callback());
    auto documentRegistration = reader->listenDocument("items/a", documentListener.callback());
    EXPECT_TRUE(queryListener.snapshots.isEmpty());  // never from inside the listen call

    // Both listeners must have their first, empty snapshot before anything is written. Otherwise
    // the documents could arrive as part of the initial result and the test would not show that
    // changes are delivered.
    ASSERT_TRUE(waitUntil([&] { return queryListener.holds({}) && documentListener.holds({}); }, kServerWaitMs));
    EXPECT_TRUE(reader->isOnline());

    commitOk(*writer, {set("items/a", 1), set("items/b", 2), set("items/zero", 0)});
    ASSERT_TRUE(waitUntil([&] { return queryListener.holds({{"items/a", 1}, {"items/b", 2}}); }, kServerWaitMs));
    ASSERT_TRUE(waitUntil([&] { return documentListener.holds({{"items/a", 1}}); }, kServerWaitMs));
    EXPECT_GT(documentListener.snapshots.last().documents[0].updateTime.micros, 0);

    commitOk(*writer, {set("items/a", 5)});
    ASSERT_TRUE(waitUntil([&] { return queryListener.holds({{"items/a", 5}, {"items/b", 2}}); }, kServerWaitMs));
    ASSERT_TRUE(waitUntil([&] { return documentListener.holds({{"items/a", 5}}); }, kServerWaitMs));
    // While documents holds the full set, changed holds the difference from the snapshot before:
    // items/b is still in the set with 2, but it did not change and so is not listed.
    QStringList changed;
    for (const RemoteDocument& document : queryListener.snapshots.last().changed)
        changed.append(document.path);
    EXPECT_EQ(changed, QStringList{"items/a"});

    // A deletion and a document that stops matching both leave the query's set.
    commitOk(*writer, {Write{WriteKind::Delete, "items/a", {}}, set("items/b", -1)});
    ASSERT_TRUE(waitUntil([&] { return queryListener.holds({}); }, kServerWaitMs));
    // Both paths are expected in one snapshot, because both changes were made by one commit.
    EXPECT_EQ(queryListener.snapshots.last().removed, (QStringList{"items/a", "items/b"}));
    ASSERT_TRUE(waitUntil([&] { return documentListener.holds({}); }, kServerWaitMs));
    EXPECT_TRUE(queryListener.errors.isEmpty());
    EXPECT_TRUE(documentListener.errors.isEmpty());
}

TEST_F(RemoteListenTest, RemovedListenerStopsAndTheLastOneClosesTheStream)
{
    auto writer = newClient();
    auto reader = newClient();
    Recorder removed, kept;
    // The same query is listened to twice on one client. Each registration has to get its own
    // snapshots, and removing one must leave the other running.
    auto removedRegistration = reader->listenQuery(collection("items"), removed.callback());
    auto keptRegistration = reader->listenQuery(collection("items"), kept.callback());
    ASSERT_TRUE(waitUntil([&] { return removed.holds({}) && kept.holds({}); }, kServerWaitMs));

    removedRegistration.remove();
    commitOk(*writer, {set("items/a", 1)});
    // Both targets share one stream, so by the time the kept one has the change, the removed
    // one would have had it too.
    ASSERT_TRUE(waitUntil([&] { return kept.holds({{"items/a", 1}}); }, kServerWaitMs));
    testsupport::drainEvents();
    // The one snapshot is the empty one from before the removal.
    EXPECT_EQ(removed.snapshots.size(), 1);

    keptRegistration.remove();
    // Being online depends on the stream: once no listener is left it is closed, and the client
    // reports itself offline although nothing failed.
    EXPECT_TRUE(waitUntil([&] { return !reader->isOnline(); }, kServerWaitMs));
    // The count is taken after the stream has closed, so a higher number later could only come
    // from a call after the removal.
    const qsizetype seen = kept.snapshots.size();
    commitOk(*writer, {set("items/a", 2)});
    testsupport::drainEvents();
    EXPECT_EQ(kept.snapshots.size(), seen);
}

TEST_F(RemoteListenTest, ListenerRegistrationOutlivingTheClientIsHarmless)
{
    auto reader = newClient();
    Recorder listener;
    auto registration = reader->listenQuery(collection("items"), listener.callback());
    ASSERT_TRUE(waitUntil([&] { return listener.holds({}); }, kServerWaitMs));
    // The client goes first here, so the registration has nothing left to remove itself from.
    // remove() has to cope with that and still leave the registration inactive.
    reader.reset();
    registration.remove();
    EXPECT_FALSE(registration.active());
}

TEST_F(RemoteListenTest, AnInvalidQueryFailsItsListenerLater)
{
    auto reader = newClient();
    Recorder listener, silenced;
    // An empty spec names no collection. The failure comes later through the callback and not from
    // inside listenQuery, so the caller already holds its registration when it hears of it.
    auto registration = reader->listenQuery(QuerySpec{}, listener.callback());
    EXPECT_TRUE(listener.errors.isEmpty());
    {
        // The registration ends with this block, before its error could be delivered. Leaving the
        // scope removes the listener, and the pending error must be dropped with it.
        auto removedAtOnce = reader->listenQuery(QuerySpec{}, silenced.callback());
    }
    ASSERT_TRUE(waitUntil([&] { return !listener.errors.isEmpty(); }, kServerWaitMs));
    EXPECT_EQ(listener.errors[0].code, ErrorCode::InvalidArgument);
    // The other listener has had its error by now; this gives a late one for the removed listener
    // the chance to show up before the check.
    testsupport::drainEvents();
    EXPECT_TRUE(silenced.errors.isEmpty());
}

TEST_F(RemoteListenTest, ListenersResumeAfterTheServerWasUnreachable)
{
    // The address has to be host:port. One with more colons, such as an IPv6 address, stops the
    // test at the next line.
    const QStringList hostAndPort = host_.split(':');
    ASSERT_EQ(hostAndPort.size(), 2);
    TcpForwarder relay(hostAndPort[0], quint16(hostAndPort[1].toUInt()));
    // The relay is opened here just to learn a port number. The client is given that address once,
    // so each later listen has to use the same port again.
    ASSERT_TRUE(relay.listen());
    const quint16 port = relay.port();
    relay.close();  // the client starts against a closed port

    RemoteSettings throughRelay = settings();
    throughRelay.host = QStringLiteral("127.0.0.1:%1").arg(port);
    RemoteClient client(throughRelay);
    // The waits below include the client's own retries, so its backoff is set here and not left at
    // the default.
    client.setBackoff({50, 1.5, 300});
    // The writer goes to the emulator directly and can therefore change data while the relay is
    // closed.
    auto writer = newClient();
    commitOk(*writer, {set("items/a", 1)});

    Recorder listener;
    auto registration = client.listenQuery(collection("items"), listener.callback());
    testsupport::drainEvents();
    EXPECT_FALSE(client.isOnline());
    EXPECT_TRUE(listener.snapshots.isEmpty());

    ASSERT_TRUE(relay.listen(port));
    ASSERT_TRUE(waitUntil([&] { return listener.holds({{"items/a", 1}}); }, kServerWaitMs));
    EXPECT_TRUE(client.isOnline());

    // An outage: the relay drops every connection and refuses new ones. Meanwhile the data changes.
    relay.close();
    // Waits until the client itself has noticed the loss, so that the writes below fall within the
    // outage as the client sees it.
    ASSERT_TRUE(waitUntil([&] { return !client.isOnline(); }, kServerWaitMs));
    commitOk(*writer, {set("items/a", 2), set("items/b", 3)});
    ASSERT_TRUE(relay.listen(port));
    // The change of items/a from 1 to 2 and the new items/b were both missed while offline. They
    // have to arrive through the same registration, without a second listenQuery.
    ASSERT_TRUE(waitUntil([&] { return listener.holds({{"items/a", 2}, {"items/b", 3}}); }, kServerWaitMs));
    // Neither the closed port at the start nor the outage may reach the callback as an error; for
    // the listener they are a delay.
    EXPECT_TRUE(listener.errors.isEmpty());

    // Calls work again through the same client.
    auto result = testsupport::runTask(client.commit({set("items/c", 4)}));
    // The result is tested before its error is read, because it is empty when no answer came.
    ASSERT_TRUE(result && result->ok()) << (result ? result->error.toString().toStdString() : "no answer");
    // The commit went through the relay, and the listener sees it too, so calls and the resumed
    // stream work side by side.
    ASSERT_TRUE(waitUntil([&] { return listener.holds({{"items/a", 2}, {"items/b", 3}, {"items/c", 4}}); }, kServerWaitMs));
}
