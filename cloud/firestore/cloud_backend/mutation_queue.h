#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/sqlite_statement.h"

#include <QHash>
#include <QMap>

namespace firestore::cloud {

// One batch of writes waiting for the server.
struct PendingBatch {
    qint64 batchId = 0;
    qint64 localWriteTimeMicros = 0;
    QList<Write> writes;       // as queued: sentinels included
    QList<Write> localWrites;  // as the local view applies them: server timestamps read as null
    // Set once a Commit of the batch may have reached the server without an answer: the updated
    // times of its documents as known when it was sent (0: not known to exist).
    std::optional<QMap<QString, qint64>> sentBases;
    // The batch's marker document (see batch_marker.h), created by the Commit; empty: none.
    QString markerPath;
};

// The durable queue of write batches, in the cache's SQLite file: table mutation_queue, one row
// per batch, written in a transaction of its own; and table mutation_in_flight, which marks a
// batch whose Commit went out before its answer came (so that a restart knows it is in doubt);
// and table marker_sweep, the markers of acknowledged batches still to be deleted on the server.
// The whole queue is also kept in memory, in order, for the local view.
class MutationQueue {
public:
    // Creates the in-flight table when missing and loads the queue. nullptr with an error when
    // the file cannot be read or holds a damaged batch.
    static std::unique_ptr<MutationQueue> load(sqlite3* db, Error* error);

    // Stores the batch durably and appends it. Returns its id, or the error (nothing queued).
    // With a marker path, the batch's Commit also creates that marker (stored with the batch).
    Result<qint64> enqueue(const QList<Write>& writes, qint64 localWriteTimeMicros, const QString& markerPath = {});

    // Marks the first batch as sent, with the versions its documents had.
    Error markSent(qint64 batchId, const QMap<QString, qint64>& bases);
    // The answer showed the batch was not applied: it is no longer in doubt.
    Error clearSent(qint64 batchId);
    // Acknowledged or given up: the batch leaves the queue, and its marker (when it has one and
    // the server may hold it) is kept for sweeping, in the same transaction.
    Error remove(qint64 batchId);

    // Markers of batches that left the queue, to be deleted on the server; at most `max`.
    QStringList markersToSweep(int max) const { return sweep_.mid(0, max); }
    // The markers are deleted on the server.
    Error markersSwept(const QStringList& paths);

    const QList<PendingBatch>& batches() const { return batches_; }
    bool isEmpty() const { return batches_.isEmpty(); }
    bool touches(const QString& path) const { return pathCounts_.contains(path); }

    // The batch as the local view applies it (server timestamps as null).
    static QList<Write> localForm(const QList<Write>& writes);

private:
    explicit MutationQueue(sqlite3* db) : db_(db) {}
    Error prepare();
    Error lastError(const QString& what) const;
    void count(const PendingBatch& batch, int delta);

    sqlite3* db_;
    QList<PendingBatch> batches_;
    QHash<QString, int> pathCounts_;  // pending writes per document
    SqliteStatement insert_;
    SqliteStatement delete_;
    SqliteStatement markSent_;
    SqliteStatement clearSent_;
    SqliteStatement addSweep_;
    SqliteStatement removeSweep_;
    QStringList sweep_;  // table marker_sweep, in memory
};

}  // namespace firestore::cloud
