// The receipts converted from listener snapshots: only new or changed documents are converted
// again, and the list always says what the latest snapshot says.
#include "app/data/receipt_snapshot_cache.h"

#include <gtest/gtest.h>

namespace {

using firestore::DocumentSnapshot;
using firestore::QuerySnapshot;

DocumentSnapshot receiptDoc(const QString& id, const QVariantMap& data, const QByteArray& tag)
{
    return DocumentSnapshot{QStringLiteral("cafes/c/receipts/") + id, true, data, {}, tag};
}

QVariantMap receiptData(qint64 id, qint64 sum)
{
    return {{"id", id}, {"sum", sum}};
}

struct Pass {
    QList<qint64> ids;
    QList<qint64> sums;
    QStringList badPaths;
};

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

    Pass first = refill(cache, {r3, r2, r1});
    EXPECT_EQ(first.ids, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(cache.lastConverted(), 3);

    // The same documents again: nothing to convert, the same list.
    EXPECT_EQ(refill(cache, {r3, r2, r1}).ids, first.ids);
    EXPECT_EQ(cache.lastConverted(), 0);

    // One added, one changed, one removed.
    const auto r4 = receiptDoc("r4", receiptData(4, 400), "t4");
    const auto r2changed = receiptDoc("r2", receiptData(2, 250), "t2b");
    Pass next = refill(cache, {r4, r2changed, r1});
    EXPECT_EQ(next.ids, (QList<qint64>{4, 2, 1}));
    EXPECT_EQ(next.sums, (QList<qint64>{400, 250, 100}));
    EXPECT_EQ(cache.lastConverted(), 2);
    EXPECT_EQ(cache.size(), 3);  // the removed one is forgotten

    // A removed document that comes back is converted anew.
    EXPECT_EQ(refill(cache, {r4, r3, r2changed, r1}).ids, (QList<qint64>{4, 3, 2, 1}));
    EXPECT_EQ(cache.lastConverted(), 1);
}

TEST(ReceiptSnapshotCacheTest, DocumentsWithoutATagAreAlwaysConverted)
{
    ReceiptSnapshotCache cache;
    refill(cache, {receiptDoc("r1", receiptData(1, 100), {})});
    const Pass pass = refill(cache, {receiptDoc("r1", receiptData(1, 150), {})});
    EXPECT_EQ(cache.lastConverted(), 1);
    EXPECT_EQ(pass.sums, (QList<qint64>{150}));
}

TEST(ReceiptSnapshotCacheTest, ABadDocumentIsLeftOutAtEverySnapshotUntilItIsFixed)
{
    ReceiptSnapshotCache cache;
    const auto good = receiptDoc("r1", receiptData(1, 100), "t1");
    const auto bad = receiptDoc("r2", {{"id", 2}, {"sum", QVariantList{1}}}, "bad");

    Pass first = refill(cache, {bad, good});
    EXPECT_EQ(first.ids, (QList<qint64>{1}));
    EXPECT_EQ(first.badPaths, QStringList{"cafes/c/receipts/r2"});

    Pass again = refill(cache, {bad, good});
    EXPECT_EQ(again.ids, (QList<qint64>{1}));
    EXPECT_EQ(again.badPaths, QStringList{"cafes/c/receipts/r2"});
    EXPECT_EQ(cache.lastConverted(), 0);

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
