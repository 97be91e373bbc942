// The stored form of queued batches: what is queued reads back exactly, sentinels included.
#include "cloud/firestore/cloud_backend/batch_codec.h"
#include "cloud/firestore/cloud_backend/mutation_queue.h"
#include "cloud/firestore/local_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace firestore::cloud {
namespace {

// One write of each of five kinds, with sentinels at the top level, inside a nested map and under
// a dotted key, plus an empty map and a delete without data. Both tests below use it, and the
// second relies on the server timestamp being in the first write.
QList<Write> sampleBatch()
{
    return {
        Write{WriteKind::Set, "cafes/c/receipts/r1", {{"sum", qint64(50)}, {"createdAt", serverTimestamp()}, {"lines", QVariantList{1.5, "x"}}}},
        Write{WriteKind::Merge, "cafes/c/accounts/1", {{"balance", increment(qint64(50))}, {"m", QVariantMap{{"k", increment(0.5)}, {"gone", deleteField()}, {"plain", true}}}, {"empty", QVariantMap()}}},
        Write{WriteKind::Update, "cafes/c/employees/u", {{"stats.revenue", increment(qint64(-3))}, {"name", "A"}, {"old", deleteField()}}},
        Write{WriteKind::Delete, "cafes/c/openChecks/o", {}},
        Write{WriteKind::Create, "cafeCodes/1", {{"cafeId", "c"}}},
    };
}

TEST(BatchCodecTest, ABatchReadsBackAsQueued)
{
    // Registered before a batch is built or encoded, because its variants hold the library's own
    // value types.
    registerValueTypes();
    const QList<Write> batch = sampleBatch();
    QList<Write> decoded;
    ASSERT_TRUE(decodeBatch(encodeBatch(batch), &decoded));
    // The loop below indexes both lists by the same position, so a length mismatch has to end the
    // test here.
    ASSERT_EQ(decoded.size(), batch.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded[i].kind, batch[i].kind);
        EXPECT_EQ(decoded[i].path, batch[i].path);
        EXPECT_EQ(decoded[i].data, batch[i].data);
    }
    // Bytes that are no batch must be reported as a failure through the return value.
    EXPECT_FALSE(decodeBatch(QByteArray("not a batch"), &decoded));
}

// The in-flight marks, the batch's marker and the markers still to delete all survive.
TEST(BatchCodecTest, TheQueueSurvivesReopeningWithItsInFlightMarks)
{
    registerValueTypes();
    QTemporaryDir dir;
    const QString file = dir.filePath("cache.db");
    // Kept outside the inner block, so the id given before closing can be compared with the one
    // read after reopening.
    qint64 first = 0;
    {
        // This block ends the life of the queue and the store, so that what is checked after it
        // was read back from the file.
        Error error;
        auto local = LocalStore::open(file, &error);
        ASSERT_TRUE(local);
        auto queue = MutationQueue::load(local->connection(), &error);
        ASSERT_TRUE(queue) << error.toString().toStdString();
        first = queue->enqueue(sampleBatch(), 7, "cafes/c/batchMarkers/m1").value;
        const qint64 second = queue->enqueue({Write{WriteKind::Delete, "a/b", {}}}, 8, "a/b/batchMarkers/m2").value;
        ASSERT_TRUE(queue->markSent(first, {{"cafes/c/accounts/1", 42}}).ok());
        // No base versions are given, yet the batch still counts as sent. That is why removing it
        // leaves a marker to delete.
        ASSERT_TRUE(queue->markSent(second, {}).ok());
        ASSERT_TRUE(queue->remove(second).ok());
        // The first batch is still queued and writes this path; a/b was written only by the batch
        // just removed.
        EXPECT_TRUE(queue->touches("cafeCodes/1"));
        EXPECT_FALSE(queue->touches("a/b"));
    }
    Error error;
    auto local = LocalStore::open(file, &error);
    auto queue = MutationQueue::load(local->connection(), &error);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->batches().size(), 1);
    const PendingBatch& batch = queue->batches().first();
    EXPECT_EQ(batch.batchId, first);
    EXPECT_EQ(batch.localWriteTimeMicros, 7);
    // Having a value at all is the in-flight mark; the map inside holds the version recorded for
    // each path.
    ASSERT_TRUE(batch.sentBases.has_value());
    EXPECT_EQ(batch.sentBases->value("cafes/c/accounts/1"), 42);
    EXPECT_EQ(batch.writes.size(), sampleBatch().size());
    EXPECT_EQ(batch.markerPath, "cafes/c/batchMarkers/m1");
    EXPECT_FALSE(queue->touches("cafes/c/batchMarkers/m1"));  // not part of the view
    // The removed batch had been sent: its marker waits to be deleted, until that is done.
    EXPECT_EQ(queue->markersToSweep(10), QStringList{"a/b/batchMarkers/m2"});
    ASSERT_TRUE(queue->markersSwept({"a/b/batchMarkers/m2"}).ok());
    // A second queue loaded from the same connection shows that the sweep was stored, not just
    // dropped from memory.
    EXPECT_TRUE(MutationQueue::load(local->connection(), &error)->markersToSweep(10).isEmpty());
    // The local form shows server timestamps as null.
    EXPECT_FALSE(isSentinel(batch.localWrites.first().data.value("createdAt")));
    // Needed beside the check above, which a missing field would pass as well: the field must be
    // there, holding no sentinel.
    EXPECT_TRUE(batch.localWrites.first().data.contains("createdAt"));
}

}  // namespace
}  // namespace firestore::cloud
