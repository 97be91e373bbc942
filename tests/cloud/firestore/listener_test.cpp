// Live listeners: asynchronous first snapshot, query order, emission only on change, removal.
#include "store_fixture.h"

namespace firestore {
namespace {

using testing::StoreTest;
using testsupport::drainEvents;
using testsupport::waitUntil;

// Records every snapshot a query listener gets, as lists of ids.
struct QueryRecorder {
    // An empty result is recorded as an empty list, so the size counts deliveries, not documents.
    QList<QStringList> snapshots;
    // Holds the error of the latest delivery; an earlier one is overwritten.
    Error lastError;

    // The returned function holds a pointer to this recorder, so the recorder must stay where it
    // is while the listener lives. The tests declare it before the registration, which is
    // therefore destroyed first.
    QueryCallback callback()
    {
        return [this](const QuerySnapshot& snapshot, const Error& error) {
            lastError = error;
            QStringList ids;
            for (const DocumentSnapshot& document : snapshot.documents)
                ids.append(document.id());
            snapshots.append(ids);
        };
    }
};

TEST_F(StoreTest, FirstSnapshotComesAfterRegistrationThenOnEveryChangeInOrder)
{
    ASSERT_TRUE(set(QStringLiteral("items/b"), {{"n", 2}}).ok());
    QueryRecorder recorder;
    ListenerRegistration registration = db_.collection(QStringLiteral("items")).orderBy("n").addSnapshotListener(recorder.callback());
    // The callback must not run before addSnapshotListener() has returned; the caller would not
    // yet hold the registration it may want to remove.
    EXPECT_TRUE(recorder.snapshots.isEmpty()) << "delivered from inside the registration";
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 1; }));
    EXPECT_EQ(recorder.snapshots.last(), QStringList({"b"}));

    // The ids are chosen against the order of n, so a result sorted by id would fail: b has 2 and
    // a has 3, giving b, a. Then c arrives with 1 and goes to the front.
    ASSERT_TRUE(set(QStringLiteral("items/a"), {{"n", 3}}).ok());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 2; }));
    EXPECT_EQ(recorder.snapshots.last(), QStringList({"b", "a"}));

    ASSERT_TRUE(set(QStringLiteral("items/c"), {{"n", 1}}).ok());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 3; }));
    EXPECT_EQ(recorder.snapshots.last(), QStringList({"c", "b", "a"}));

    ASSERT_TRUE(testsupport::runTask(db_.document(QStringLiteral("items/b")).remove()).value().ok());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 4; }));
    EXPECT_EQ(recorder.snapshots.last(), QStringList({"c", "a"}));
    EXPECT_TRUE(recorder.lastError.ok());
}

// A listener's later results are patched from its last one with the changed documents: after
// every change it must show what a new listener reading the whole collection shows.
TEST_F(StoreTest, ALongLivedListenerShowsWhatAFreshReadShows)
{
    // Both listeners get their query from here, so filter and order are sure to be the same.
    const auto query = [this] { return db_.collection(QStringLiteral("items")).where("n", FilterOp::Greater, 5).orderBy("n"); };
    QueryRecorder longLived;
    ListenerRegistration registration = query().addSnapshotListener(longLived.callback());
    ASSERT_TRUE(waitUntil([&] { return longLived.snapshots.size() == 1; }));

    // With n > 5, ordered by n, the results after the batches are: b a; b a; b c a; b c; d c b.
    // Removing b at the end leaves d c.
    const QList<QList<std::pair<QString, int>>> batches = {
        {{"items/a", 10}, {"items/b", 7}},  // two arrive in one batch
        {{"items/c", 1}},                   // outside the filter
        {{"items/c", 8}},                   // now inside
        {{"items/a", 2}},                   // leaves
        {{"items/b", 20}, {"items/d", 6}},  // moves to the end; another arrives
    };
    for (const auto& batch : batches) {
        QList<Write> writes;
        for (const auto& [path, n] : batch)
            writes.append(Write{WriteKind::Set, path, {{"n", n}}});
        ASSERT_TRUE(commit(writes).ok());
        // A new listener has no earlier result to patch, so its first snapshot serves as the
        // reference.
        QueryRecorder fresh;
        ListenerRegistration freshRegistration = query().addSnapshotListener(fresh.callback());
        ASSERT_TRUE(waitUntil([&] { return !fresh.snapshots.isEmpty(); }));
        // Gives the long-lived listener time to catch up. Waiting for one more snapshot would not
        // do, because the second batch lies outside the filter and brings none.
        drainEvents();
        EXPECT_EQ(longLived.snapshots.last(), fresh.snapshots.first());
    }
    ASSERT_TRUE(testsupport::runTask(db_.document(QStringLiteral("items/b")).remove()).value().ok());
    ASSERT_TRUE(waitUntil([&] { return longLived.snapshots.last() == QStringList({"d", "c"}); }));
}

// The result a listener keeps and changes in place, and the changes it names, against a fresh
// query after each batch: adds, changes that move a document or leave its place, removals,
// documents entering and leaving the filter, ties ordered by path, many changes at once.
TEST_F(StoreTest, APatchedResultAndItsChangesMatchAFreshQuery)
{
    const auto query = [this] {
        return db_.collection(QStringLiteral("items")).where("n", FilterOp::GreaterOrEqual, 0).orderBy("n", Direction::Descending);
    };
    // Writes each document as id=data in order, so that one string comparison covers order and
    // content.
    const auto line = [](const QList<DocumentSnapshot>& documents) {
        QStringList out;
        for (const DocumentSnapshot& d : documents)
            out.append(d.id() + QLatin1Char('=') + testing::describe(QVariant(d.data)));
        return out.join(QLatin1Char(' '));
    };
    // Keeps whole snapshots, because each round needs the previous documents and the checks at the
    // end go back by index.
    QList<QuerySnapshot> snapshots;
    ListenerRegistration registration = query().addSnapshotListener(
        [&](const QuerySnapshot& snapshot, const Error&) { snapshots.append(snapshot); });
    ASSERT_TRUE(waitUntil([&] { return snapshots.size() == 1; }));
    // The first snapshot has nothing before it to differ from, so it names no changes.
    EXPECT_FALSE(snapshots.first().changesKnown);

    QList<QList<Write>> batches;
    // Hides the fixture's set() of the same name: this one only builds a Write, and nothing is
    // stored until the batch is committed.
    const auto set = [](const QString& id, int n, const QString& tag = {}) {
        return Write{WriteKind::Set, QStringLiteral("items/") + id, {{"n", n}, {"tag", tag}}};
    };
    const auto gone = [](const QString& id) { return Write{WriteKind::Delete, QStringLiteral("items/") + id, {}}; };
    // Expected order after each of the first seven batches, by descending n: c b a; c d b a; the
    // same with a new tag on a; c d a b; d a b; e c a b; e c b.
    batches.append({set("a", 5), set("b", 5), set("c", 9)});    // ties: by path, descending
    batches.append({set("d", 7)});                               // added in the middle
    batches.append({set("a", 5, "x")});                          // changed, stays
    batches.append({set("b", 1)});                               // moves to the end
    batches.append({set("c", -1)});                              // leaves the filter
    batches.append({set("c", 6), gone("d"), set("e", 10)});      // comes back; removed; added first
    batches.append({gone("a"), gone("zz")});                     // removed; never there
    QList<Write> many;
    // n runs from 0 to 12, so all 80 documents pass the filter, and each value is shared by six or
    // seven of them, which puts the order of ties to the test.
    for (int i = 0; i < 80; ++i)
        many.append(set(QStringLiteral("m%1").arg(i), i % 13));  // more than are patched one by one
    batches.append(many);
    batches.append({set("m3", 100), gone("m4"), set("b", 11)});  // patched again after a whole read

    for (qsizetype round = 0; round < batches.size(); ++round) {
        // Each batch changes the result and must bring exactly one snapshot. The wait sees it
        // arrive; the drain and the second count would expose another one behind it.
        const qsizetype before = snapshots.size();
        ASSERT_TRUE(commit(batches.at(round)).ok());
        ASSERT_TRUE(waitUntil([&] { return snapshots.size() == before + 1; })) << round;
        drainEvents();
        ASSERT_EQ(snapshots.size(), before + 1) << round;
        // A one-time read, independent of the result the listener keeps and patches.
        const auto fresh = testsupport::runTask(query().get());
        ASSERT_TRUE(fresh && fresh->ok());
        const QuerySnapshot& latest = snapshots.last();
        EXPECT_EQ(line(latest.documents), line(fresh->value.documents)) << round;

        // Without known changes the list must be empty, and a consumer has to take the documents
        // as a whole.
        if (!latest.changesKnown) {
            EXPECT_TRUE(latest.changes.isEmpty());
            continue;
        }
        // The previous documents with the changes applied in turn are the new documents.
        QList<DocumentSnapshot> applied = snapshots.at(before - 1).documents;
        // The indexes refer to the list as the earlier changes of the same snapshot left it, and
        // newIndex to the list after the removal. When b moves to the end of c d b a, it is taken
        // out at 2, leaving c d a, and put back at 3.
        for (const DocumentChange& change : latest.changes) {
            if (change.oldIndex >= 0) {
                ASSERT_LT(change.oldIndex, applied.size()) << round;
                EXPECT_EQ(applied.at(change.oldIndex).path, change.document.path) << round;
                applied.remove(change.oldIndex);
            }
            // A negative index marks the side that does not exist: an added document has no old
            // place, a removed one no new place. A document that was changed has both.
            EXPECT_EQ(change.type == DocumentChange::Type::Added, change.oldIndex < 0) << round;
            EXPECT_EQ(change.type == DocumentChange::Type::Removed, change.newIndex < 0) << round;
            if (change.newIndex >= 0) {
                // Equal to the size is allowed, since that inserts at the end; the old index above
                // must name an existing element.
                ASSERT_LE(change.newIndex, applied.size()) << round;
                applied.insert(change.newIndex, change.document);
            }
        }
        EXPECT_EQ(line(applied), line(latest.documents)) << round;
    }
    // Single changes are patched, a batch of many is read whole.
    EXPECT_TRUE(snapshots.at(2).changesKnown);
    // The first delivery sits at index 0, so the batches start at 1: index 2 is the single
    // document d, 8 the eighty writes and 9 the batch after them.
    EXPECT_EQ(snapshots.at(2).changes.size(), 1);
    EXPECT_FALSE(snapshots.at(8).changesKnown);
    EXPECT_TRUE(snapshots.at(9).changesKnown);
}

TEST_F(StoreTest, NoSnapshotWhenTheResultDidNotChange)
{
    ASSERT_TRUE(set(QStringLiteral("items/a"), {{"n", 10}}).ok());
    QueryRecorder recorder;
    ListenerRegistration registration = db_.collection(QStringLiteral("items")).where("n", FilterOp::Greater, 5).addSnapshotListener(recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 1; }));

    ASSERT_TRUE(set(QStringLiteral("items/b"), {{"n", 1}}).ok());      // outside the filter
    ASSERT_TRUE(set(QStringLiteral("items/a"), {{"n", 10}}).ok());     // the same data again
    ASSERT_TRUE(set(QStringLiteral("other/a"), {{"n", 10}}).ok());     // another collection
    ASSERT_TRUE(set(QStringLiteral("items/a/sub/x"), {{"n", 10}}).ok());  // a subcollection
    // A snapshot that must not come cannot be waited for, so the events are run for a while and
    // the count is checked afterwards.
    drainEvents(10);
    EXPECT_EQ(recorder.snapshots.size(), 1);

    // The same number in another type is a change.
    ASSERT_TRUE(set(QStringLiteral("items/a"), {{"n", 10.0}}).ok());
    // The write replaced the integer 10 by the double 10.0. They compare equal as numbers, so the
    // comparison has to look at the type as well.
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 2; }));
}

TEST_F(StoreTest, ContentTagsAreEqualExactlyWhileTheDataIs)
{
    ASSERT_TRUE(set(QStringLiteral("items/a"), {{"n", 1}}).ok());
    ASSERT_TRUE(set(QStringLiteral("items/b"), {{"n", 2}}).ok());
    QList<QMap<QString, QByteArray>> tags;  // per snapshot: document id -> tag
    ListenerRegistration registration = db_.collection(QStringLiteral("items")).addSnapshotListener(
        [&](const QuerySnapshot& snapshot, const Error&) {
            QMap<QString, QByteArray> byId;
            for (const DocumentSnapshot& document : snapshot.documents)
                byId.insert(document.id(), document.contentTag);
            tags.append(byId);
        });
    ASSERT_TRUE(waitUntil([&] { return tags.size() == 1; }));
    EXPECT_FALSE(tags[0].value("a").isEmpty());
    EXPECT_NE(tags[0].value("a"), tags[0].value("b"));

    ASSERT_TRUE(set(QStringLiteral("items/b"), {{"n", 3}}).ok());
    ASSERT_TRUE(waitUntil([&] { return tags.size() == 2; }));
    // Only b was written, so a must keep its tag from one snapshot to the next while b gets a new
    // one.
    EXPECT_EQ(tags[1].value("a"), tags[0].value("a"));
    EXPECT_NE(tags[1].value("b"), tags[0].value("b"));

    ASSERT_TRUE(set(QStringLiteral("items/b"), {{"n", 3.0}}).ok());  // the same number in another type
    ASSERT_TRUE(waitUntil([&] { return tags.size() == 3; }));
    EXPECT_NE(tags[2].value("b"), tags[1].value("b"));

    // A direct read must give the tag the listener saw, so tags from both routes can be compared
    // with each other.
    auto read = testsupport::runTask(db_.document(QStringLiteral("items/a")).get());
    ASSERT_TRUE(read.has_value() && read->ok());
    EXPECT_EQ(read->value.contentTag, tags[2].value("a"));
}

TEST_F(StoreTest, RemovedListenerGetsNothingEvenWhenASnapshotWasQueued)
{
    QueryRecorder removedAtOnce;
    {
        ListenerRegistration registration = db_.collection(QStringLiteral("items")).addSnapshotListener(removedAtOnce.callback());
        // Removed before the events run, while its first snapshot is still to come.
        registration.remove();
        EXPECT_FALSE(registration.active());
    }

    QueryRecorder removedWithChangeQueued;
    QueryRecorder kept;
    ListenerRegistration first = db_.collection(QStringLiteral("items")).addSnapshotListener(removedWithChangeQueued.callback());
    ListenerRegistration second = db_.collection(QStringLiteral("items")).addSnapshotListener(kept.callback());
    // Both listeners have had their first snapshot, so what follows concerns the queued change
    // alone.
    ASSERT_TRUE(waitUntil([&] { return removedWithChangeQueued.snapshots.size() == 1 && kept.snapshots.size() == 1; }));

    // The write is applied and a snapshot queued for both before its task is awaited.
    QCoro::Task<Error> write = db_.document(QStringLiteral("items/a")).set({{"n", 1}});
    first = ListenerRegistration();  // replacing the registration removes the listener
    ASSERT_TRUE(testsupport::runTask(std::move(write)).value().ok());
    // The kept listener proves that the write did send out a snapshot. Without it, the unchanged
    // count of the removed one could simply mean that nothing had been sent yet.
    ASSERT_TRUE(waitUntil([&] { return kept.snapshots.size() == 2; }));
    drainEvents(10);
    EXPECT_EQ(removedAtOnce.snapshots.size(), 0);
    EXPECT_EQ(removedWithChangeQueued.snapshots.size(), 1);
}

TEST_F(StoreTest, ListenerRemovingAnotherDuringDeliveryStopsIt)
{
    QueryRecorder second;
    ListenerRegistration secondRegistration;
    int firstCalls = 0;
    // Captures secondRegistration before it is assigned. That works because no callback runs
    // during registration: by the first delivery both listeners are in place. The test relies on
    // this listener being served before the one registered after it.
    ListenerRegistration firstRegistration = db_.collection(QStringLiteral("items")).addSnapshotListener([&](const QuerySnapshot&, const Error&) {
        ++firstCalls;
        secondRegistration.remove();
    });
    secondRegistration = db_.collection(QStringLiteral("items")).addSnapshotListener(second.callback());
    ASSERT_TRUE(waitUntil([&] { return firstCalls == 1; }));
    drainEvents(10);
    EXPECT_TRUE(second.snapshots.isEmpty());
}

TEST_F(StoreTest, ListenerNeverSeesHalfABatch)
{
    QueryRecorder recorder;
    ListenerRegistration registration = db_.collection(QStringLiteral("items")).addSnapshotListener(recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 1; }));

    // The batch collects its writes and applies them together at commit().
    WriteBatch batch = db_.batch();
    for (const char* id : {"a", "b", "c"})
        batch.set(db_.document(QStringLiteral("items/") + QLatin1String(id)), {{"n", 1}});
    ASSERT_TRUE(testsupport::runTask(batch.commit()).value().ok());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 2; }));
    // The wait ends with the first snapshot after the commit; only the drain would bring to light
    // a batch delivered in pieces.
    drainEvents(10);
    ASSERT_EQ(recorder.snapshots.size(), 2);
    EXPECT_EQ(recorder.snapshots.last(), QStringList({"a", "b", "c"}));
}

TEST_F(StoreTest, DocumentListenerFollowsExistence)
{
    // A missing document is reported too, with exists false. Its data has no n, and an absent
    // value converts to 0.
    QList<std::pair<bool, qint64>> seen;  // exists, n
    ListenerRegistration registration = db_.document(QStringLiteral("cafes/c1")).addSnapshotListener([&](const DocumentSnapshot& snapshot, const Error& error) {
        EXPECT_TRUE(error.ok());
        EXPECT_EQ(snapshot.path, QStringLiteral("cafes/c1"));
        seen.append({snapshot.exists, snapshot.data.value("n").toLongLong()});
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(set(QStringLiteral("cafes/c1"), {{"n", 1}}).ok());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/products/p"), {{"n", 5}}).ok());  // below it: no change
    // Reads the stored 1 and makes it 2. Had the write below the document caused a snapshot, the
    // list would hold {true, 1} twice and the final comparison would fail.
    ASSERT_TRUE(testsupport::runTask(db_.document(QStringLiteral("cafes/c1")).update({{"n", increment(1)}})).value().ok());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    ASSERT_TRUE(testsupport::runTask(db_.document(QStringLiteral("cafes/c1")).remove()).value().ok());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    drainEvents(10);
    const QList<std::pair<bool, qint64>> expected = {{false, 0}, {true, 1}, {true, 2}, {false, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(StoreTest, CollectionGroupListenerSeesEveryDepth)
{
    QueryRecorder recorder;
    ListenerRegistration registration = db_.collectionGroup(QStringLiteral("employees")).whereEqualTo("uid", "x").addSnapshotListener(recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 1; }));
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/employees/u1"), {{"uid", "x"}}).ok());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 2; }));
    EXPECT_EQ(recorder.snapshots.last(), QStringList({"u1"}));
    // The name merely begins with that of the group. The last collection name in the path must
    // match as a whole, so u2 stays out although its uid fits the filter.
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/employeesOld/u2"), {{"uid", "x"}}).ok());
    drainEvents(10);
    EXPECT_EQ(recorder.snapshots.size(), 2);
}

TEST_F(StoreTest, InvalidListenerReportsItsErrorLater)
{
    int calls = 0;
    Error reported;
    // items/a/b has three segments, and a document path needs an even number. The mistake is not
    // reported on the spot but through the callback, like a snapshot.
    ListenerRegistration registration = db_.collection(QStringLiteral("items")).doc(QStringLiteral("a/b")).addSnapshotListener(
        [&](const DocumentSnapshot&, const Error& error) {
            ++calls;
            reported = error;
        });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(reported.code, ErrorCode::InvalidArgument);
    // A valid write nearby must not wake the listener again: after its error it is finished.
    ASSERT_TRUE(set(QStringLiteral("items/a"), {{"n", 1}}).ok());
    drainEvents(10);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace firestore
