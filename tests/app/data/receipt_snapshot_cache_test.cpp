// The receipts converted from listener snapshots: only new or changed documents are converted
// again, and the list always says what the latest snapshot says.
#include "app/data/receipt_snapshot_cache.h"

#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using firestore::DocumentSnapshot;
using firestore::QuerySnapshot;

// The tag stands for the document's version: the cache compares it to decide whether a document
// must be converted again. Tests therefore change the tag whenever they change the data.
DocumentSnapshot receiptDoc(const QString& id, const QVariantMap& data, const QByteArray& tag)
{
    return DocumentSnapshot{QStringLiteral("cafes/c/receipts/") + id, true, data, {}, tag};
}

// Holds just the keys these tests look at; the other receipt fields take the reader's defaults.
QVariantMap receiptData(qint64 id, qint64 sum)
{
    return {{"id", id}, {"sum", sum}};
}

// What one snapshot produced: ids and sums in list order, and the paths reported as unreadable
// during that same call.
struct Pass {
    QList<qint64> ids;
    QList<qint64> sums;
    QStringList badPaths;
};

// Passes the documents on in the order given, as a query result would hold them. The callback
// fills pass by reference while receiptsOf runs, so badPaths is complete once that call returns.
Pass refill(ReceiptSnapshotCache& cache, const QList<DocumentSnapshot>& documents)
{
    Pass pass;
    QuerySnapshot snapshot;
    snapshot.documents = documents;
    const QList<Receipt> receipts =
        cache.receiptsOf(snapshot, [&](const QString& path, const QString&) { pass.badPaths.append(path); });
    for (const Receipt& r : receipts) {
        pass.ids.append(r.id);
        pass.sums.append(r.sum);
    }
    return pass;
}

}  // namespace

TEST(ReceiptSnapshotCacheTest, ConvertsOnlyWhatIsNewOrChanged)
{
    ReceiptSnapshotCache cache;
    const auto r1 = receiptDoc("r1", receiptData(1, 100), "t1");
    const auto r2 = receiptDoc("r2", receiptData(2, 200), "t2");
    const auto r3 = receiptDoc("r3", receiptData(3, 300), "t3");

    // The documents come with the highest id first, and the list must keep the snapshot's order
    // rather than sort for itself.
    Pass first = refill(cache, {r3, r2, r1});
    EXPECT_EQ(first.ids, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(cache.lastConverted(), 3);

    // The same documents again: nothing to convert, the same list.
    EXPECT_EQ(refill(cache, {r3, r2, r1}).ids, first.ids);
    EXPECT_EQ(cache.lastConverted(), 0);

    // One added, one changed, one removed.
    const auto r4 = receiptDoc("r4", receiptData(4, 400), "t4");
    // Same path as r2 but another tag and sum, so the cached receipt no longer applies. Together
    // with the new r4 that makes two conversions, while r1 is reused.
    const auto r2changed = receiptDoc("r2", receiptData(2, 250), "t2b");
    Pass next = refill(cache, {r4, r2changed, r1});
    EXPECT_EQ(next.ids, (QList<qint64>{4, 2, 1}));
    EXPECT_EQ(next.sums, (QList<qint64>{400, 250, 100}));
    EXPECT_EQ(cache.lastConverted(), 2);
    EXPECT_EQ(cache.size(), 3);  // the removed one is forgotten

    // A removed document that comes back is converted anew.
    EXPECT_EQ(refill(cache, {r4, r3, r2changed, r1}).ids, (QList<qint64>{4, 3, 2, 1}));
    // r3 returns with its old tag, yet it counts as new: its entry was dropped when a snapshot
    // came without it. The other three are reused.
    EXPECT_EQ(cache.lastConverted(), 1);
}

TEST(ReceiptSnapshotCacheTest, DocumentsWithoutATagAreAlwaysConverted)
{
    ReceiptSnapshotCache cache;
    refill(cache, {receiptDoc("r1", receiptData(1, 100), {})});
    // Same path and again an empty tag, but another sum. If two empty tags counted as equal, the
    // old sum of 100 would come back.
    const Pass pass = refill(cache, {receiptDoc("r1", receiptData(1, 150), {})});
    EXPECT_EQ(cache.lastConverted(), 1);
    EXPECT_EQ(pass.sums, (QList<qint64>{150}));
}

TEST(ReceiptSnapshotCacheTest, ABadDocumentIsLeftOutAtEverySnapshotUntilItIsFixed)
{
    ReceiptSnapshotCache cache;
    const auto good = receiptDoc("r1", receiptData(1, 100), "t1");
    // A list where a number belongs makes the conversion fail.
    const auto bad = receiptDoc("r2", {{"id", 2}, {"sum", QVariantList{1}}}, "bad");

    Pass first = refill(cache, {bad, good});
    EXPECT_EQ(first.ids, (QList<qint64>{1}));
    EXPECT_EQ(first.badPaths, QStringList{"cafes/c/receipts/r2"});

    Pass again = refill(cache, {bad, good});
    EXPECT_EQ(again.ids, (QList<qint64>{1}));
    EXPECT_EQ(again.badPaths, QStringList{"cafes/c/receipts/r2"});
    // The failure is remembered under its tag: the second snapshot reports the path again without
    // trying the conversion again.
    EXPECT_EQ(cache.lastConverted(), 0);

    // The new tag makes the cache try r2 again, and the receipt takes its place from the snapshot,
    // in front of r1.
    Pass fixed = refill(cache, {receiptDoc("r2", receiptData(2, 200), "fixed"), good});
    EXPECT_EQ(fixed.ids, (QList<qint64>{2, 1}));
    EXPECT_TRUE(fixed.badPaths.isEmpty());
}

TEST(ReceiptSnapshotCacheTest, ReceiptsCarryTheirDocumentIdAndLeaveRoomInFront)
{
    ReceiptSnapshotCache cache;
    QuerySnapshot snapshot;
    snapshot.documents = {receiptDoc("abc", receiptData(7, 100), "t")};
    QList<Receipt> receipts = cache.receiptsOf(snapshot, [](const QString&, const QString&) {});
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts.first().docId, std::optional<QString>("abc"));

    // A sale's receipt goes in front without moving the others.
    const Receipt* kept = &receipts.at(0);
    Receipt sale;
    sale.id = 8;
    receipts.prepend(sale);
    EXPECT_EQ(&receipts.at(1), kept);
}

namespace {

// Reduces each receipt to "document:number:sum", for example "r4:4:400", so that two lists compare
// in content and order and a mismatch prints readably. A receipt without a document id shows "-".
QStringList described(const QList<Receipt>& receipts)
{
    QStringList out;
    for (const Receipt& r : receipts)
        out.append(QStringLiteral("%1:%2:%3").arg(r.docId.value_or(QStringLiteral("-"))).arg(r.id).arg(r.sum));
    return out;
}

}  // namespace

// The state's list kept by a real receipts listener, changed in place from the changes each
// snapshot names, against the receipts of a fresh query after every batch; a sale put in front
// of the list gives way to the stored receipt.
TEST(ReceiptSnapshotCacheTest, AListPatchedFromAListenerMatchesAFreshQuery)
{
    // Locals are destroyed in reverse order. The registration below therefore goes before the
    // list, cache and counter its callback refers to, and the store goes before its directory.
    QTemporaryDir dir;
    firestore::Error openError;
    auto store = firestore::EmbeddedStore::open(dir.filePath(QStringLiteral("store.db")), &openError);
    ASSERT_TRUE(store) << openError.toString().toStdString();
    firestore::Firestore db(store.get());
    // The listener and the fresh query share this definition, so both see the same documents in
    // the same order, highest number first.
    const auto query = [&] {
        return db.collection(QStringLiteral("cafes/c/receipts")).orderBy(QStringLiteral("id"), firestore::Direction::Descending);
    };
    ReceiptSnapshotCache cache;
    QList<Receipt> list;
    QStringList bad;
    int snapshots = 0;
    firestore::ListenerRegistration registration =
        query().addSnapshotListener([&](const QuerySnapshot& snapshot, const firestore::Error&) {
            // Changes list in place, so the same list has to be passed for every snapshot.
            cache.update(snapshot, list, [&](const QString& path, const QString&) { bad.append(path); });
            ++snapshots;
        });
    // The first snapshot shows the still empty collection. Waiting for it lets each round below
    // count on exactly one more.
    ASSERT_TRUE(testsupport::waitUntil([&] { return snapshots == 1; }));

    using firestore::Write;
    using firestore::WriteKind;
    // The document id and the receipt number are separate, so that two documents can carry the
    // same number, as r4 and r5 do.
    const auto put = [](const QString& id, qint64 number, qint64 sum) {
        return Write{WriteKind::Set, QStringLiteral("cafes/c/receipts/") + id, receiptData(number, sum)};
    };
    const auto gone = [](const QString& id) { return Write{WriteKind::Delete, QStringLiteral("cafes/c/receipts/") + id, {}}; };
    // Each round builds on the documents left by those before it. The patched flag tells whether
    // update could apply the named changes or had to fill the list whole. The unreadable rx costs
    // whole fills in its own round, in the next one, where it is still bad, and in the one that
    // fixes it; the last round patches again.
    const struct {
        QList<Write> writes;
        std::optional<QString> saleInFront;  // the register's own sale, put in front before it is stored
        bool patched;
    } rounds[] = {
        {{put("r1", 1, 100), put("r2", 2, 200), put("r3", 3, 300)}, std::nullopt, true},
        {{put("r4", 4, 400)}, QStringLiteral("r4"), true},
        {{put("r2", 2, 250)}, std::nullopt, true},
        {{put("r0", 9, 900), gone("r3")}, std::nullopt, true},  // another register's higher number
        {{put("r5", 4, 450)}, std::nullopt, true},              // the same number: by document
        {{Write{WriteKind::Set, QStringLiteral("cafes/c/receipts/rx"), {{"id", 5}, {"sum", QVariantList{1}}}}},
         std::nullopt, false},                                   // unreadable: filled afresh, left out
        {{put("r6", 6, 600)}, std::nullopt, false},              // a list with a bad document is filled whole
        {{put("rx", 5, 500)}, std::nullopt, false},             // fixed: filled whole once more
        {{gone("r1"), put("r4", 4, 410)}, std::nullopt, true},
    };
    for (qsizetype round = 0; round < qsizetype(std::size(rounds)); ++round) {
        const auto& step = rounds[round];
        const int before = snapshots;
        // The sale already carries the document id r4 but no sum. After the commit the list must
        // hold the stored r4:4:400 once, not both entries.
        if (step.saleInFront) {
            Receipt sale;
            sale.id = 4;
            sale.docId = step.saleInFront;
            list.prepend(sale);
        }
        ASSERT_TRUE(testsupport::runTask(store->commit(step.writes)).value().ok());
        // A batch gives one snapshot however many writes it holds, and round 0 alone has three.
        // The count must therefore be read before the commit.
        ASSERT_TRUE(testsupport::waitUntil([&] { return snapshots == before + 1; })) << round;

        const auto fresh = testsupport::runTask(query().get());
        ASSERT_TRUE(fresh && fresh->ok());
        // A new cache each round, so that the expected list owes nothing to earlier snapshots.
        ReceiptSnapshotCache freshCache;
        const QList<Receipt> expected = freshCache.receiptsOf(fresh->value, [](const QString&, const QString&) {});
        EXPECT_EQ(described(list), described(expected)) << round;
        EXPECT_EQ(cache.lastPatched(), step.patched) << round;
        // Recomputed from the stored receipts. From the round that adds r0 the answer is 9, and
        // later receipts with lower numbers must not bring it down.
        qint64 largest = 0;
        for (const Receipt& r : expected)
            largest = std::max(largest, r.id);
        EXPECT_EQ(cache.largestId(), largest) << round;
    }
    EXPECT_TRUE(bad.contains(QStringLiteral("cafes/c/receipts/rx")));
}
