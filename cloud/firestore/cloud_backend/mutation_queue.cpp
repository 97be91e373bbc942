/*
 * Keeps the pending batches both as SQLite rows and in batches_, ordered by batch id. load()
 * creates the side tables, prepares the statements and rebuilds the state in memory; from then on
 * a change is written to the database first and followed in memory once that succeeded. A row in
 * mutation_in_flight records that a batch was sent. Removing such a batch moves its marker path to
 * marker_sweep, where it stays until markersSwept() is told that the marker was deleted.
 */
#include "cloud/firestore/cloud_backend/mutation_queue.h"

#include "cloud/firestore/cloud_backend/batch_codec.h"
#include "cloud/firestore/cloud_backend/batch_marker.h"
#include "cloud/firestore/value_codec.h"

namespace firestore::cloud {

namespace {

// Only the side tables are created here: mutation_queue must exist already, or prepare() fails on
// the statements that name it.
const char* const kInFlightTable =
    "CREATE TABLE IF NOT EXISTS mutation_in_flight (batch_id INTEGER PRIMARY KEY NOT NULL, bases BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS marker_sweep (path TEXT PRIMARY KEY NOT NULL)";

// Replaces server timestamps by null, down through nested maps: {a: {b: server timestamp}} becomes
// {a: {b: null}}. Lists and other sentinels come back unchanged.
QVariant nullServerTimestamps(const QVariant& value)
{
    if (isSentinel(value) && value.value<Sentinel>().kind == SentinelKind::ServerTimestamp)
        return QVariant();
    if (value.typeId() != QMetaType::QVariantMap)
        return value;
    QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = nullServerTimestamps(it.value());
    return map;
}

// Writes the map as a document of integer fields, one per path, so that the document codec serves
// here too; decodeBases() reverses it.
QByteArray encodeBases(const QMap<QString, qint64>& bases)
{
    Document document;
    for (auto it = bases.constBegin(); it != bases.constEnd(); ++it)
        document.insert(it.key(), QVariant::fromValue(it.value()));
    return codec::encodeDocument(document);
}

bool decodeBases(const QByteArray& bytes, QMap<QString, qint64>* bases)
{
    Document document;
    if (!codec::decodeDocument(bytes, &document))
        return false;
    for (auto it = document.constBegin(); it != document.constEnd(); ++it)
        bases->insert(it.key(), it.value().toLongLong());
    return true;
}

}  // namespace

// Works on a copy: the writes that go to the server must keep their server timestamps, which only
// the server can fill in.
QList<Write> MutationQueue::localForm(const QList<Write>& writes)
{
    QList<Write> local = writes;
    for (Write& write : local) {
        for (auto it = write.data.begin(); it != write.data.end(); ++it)
            it.value() = nullServerTimestamps(it.value());
    }
    return local;
}

std::unique_ptr<MutationQueue> MutationQueue::load(sqlite3* db, Error* error)
{
    std::unique_ptr<MutationQueue> queue(new MutationQueue(db));
    if (sqlite3_exec(db, kInFlightTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = queue->lastError(QStringLiteral("cannot create the tables of the write queue"));
        return nullptr;
    }
    if (Error e = queue->prepare(); !e.ok()) {
        *error = e;
        return nullptr;
    }
    // The left join keeps batches that were never sent, and column 4 tells them from sent ones.
    // The order matters because sending takes the first batch of the list.
    SqliteStatement select(db, "SELECT q.batch_id, q.local_write_time, q.writes, f.bases, f.batch_id IS NOT NULL FROM mutation_queue q "
                               "LEFT JOIN mutation_in_flight f ON f.batch_id = q.batch_id ORDER BY q.batch_id");
    if (!select.isValid()) {
        *error = queue->lastError(QStringLiteral("cannot read the mutation queue"));
        return nullptr;
    }
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        PendingBatch batch;
        batch.batchId = select.integer(0);
        batch.localWriteTimeMicros = select.integer(1);
        // One damaged row fails the whole load; skipping it would silently lose a queued write.
        if (!decodeBatch(select.blob(2), &batch.writes)) {
            *error = Error{ErrorCode::DataLoss, QStringLiteral("the queued write batch %1 is damaged").arg(batch.batchId)};
            return nullptr;
        }
        // enqueue() stores the marker as the last write, so a batch of 2 writes is stored as 3 and
        // split again here. Left in, the marker would count as a pending document and be sent
        // twice in one Commit.
        if (!batch.writes.isEmpty() && isMarkerWrite(batch.writes.last()))
            batch.markerPath = batch.writes.takeLast().path;
        batch.localWrites = localForm(batch.writes);
        if (select.integer(4) != 0) {
            QMap<QString, qint64> bases;
            if (!decodeBases(select.blob(3), &bases)) {
                *error = Error{ErrorCode::DataLoss, QStringLiteral("the send record of batch %1 is damaged").arg(batch.batchId)};
                return nullptr;
            }
            // Set even when the map is empty: having a value at all is what makes pump() treat the
            // batch as in doubt after a restart.
            batch.sentBases = bases;
        }
        queue->count(batch, 1);
        queue->batches_.append(std::move(batch));
    }
    // The loop also ends on a read error, and a partly read queue must not pass for the whole.
    if (rc != SQLITE_DONE) {
        *error = queue->lastError(QStringLiteral("cannot read the mutation queue"));
        return nullptr;
    }
    SqliteStatement sweep(db, "SELECT path FROM marker_sweep");
    while (sweep.isValid() && (rc = sweep.step()) == SQLITE_ROW)
        queue->sweep_.append(sweep.text(0));
    if (!sweep.isValid() || rc != SQLITE_DONE) {
        *error = queue->lastError(QStringLiteral("cannot read the markers to delete"));
        return nullptr;
    }
    return queue;
}

// Compiles each statement once for reuse, which is why its users call reset() before binding. The
// side tables must exist by now.
Error MutationQueue::prepare()
{
    const std::pair<SqliteStatement*, const char*> statements[] = {
        {&insert_, "INSERT INTO mutation_queue (local_write_time, writes) VALUES (?1, ?2)"},
        {&delete_, "DELETE FROM mutation_queue WHERE batch_id = ?1"},
        {&markSent_, "INSERT OR REPLACE INTO mutation_in_flight (batch_id, bases) VALUES (?1, ?2)"},
        {&clearSent_, "DELETE FROM mutation_in_flight WHERE batch_id = ?1"},
        {&addSweep_, "INSERT OR IGNORE INTO marker_sweep (path) VALUES (?1)"},
        {&removeSweep_, "DELETE FROM marker_sweep WHERE path = ?1"},
    };
    for (const auto& [statement, sql] : statements) {
        *statement = SqliteStatement(db_, sql);
        if (!statement->isValid())
            return lastError(QStringLiteral("cannot prepare a statement"));
    }
    return {};
}

// Takes the connection's current message, so it must run before another SQLite call replaces it.
Error MutationQueue::lastError(const QString& what) const
{
    return Error{ErrorCode::Unavailable, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db_)))};
}

// Counts writes, not batches: a path written twice in one batch adds 2, and delta -1 takes both
// back. Paths that reach 0 are dropped, so the map holds only paths with pending writes.
void MutationQueue::count(const PendingBatch& batch, int delta)
{
    for (const Write& write : batch.writes) {
        int& n = pathCounts_[write.path];
        n += delta;
        if (n <= 0)
            pathCounts_.remove(write.path);
    }
}

Result<qint64> MutationQueue::enqueue(const QList<Write>& writes, qint64 localWriteTimeMicros, const QString& markerPath)
{
    QList<Write> stored = writes;
    if (!markerPath.isEmpty())
        stored.append(markerWrite(markerPath));
    // A statement outside a transaction commits on its own: the row is on the disk (in the WAL)
    // before the batch is shown or sent.
    if (insert_.reset().bind(1, localWriteTimeMicros).bind(2, encodeBatch(stored)).step() != SQLITE_DONE)
        return {0, lastError(QStringLiteral("cannot queue the write"))};
    PendingBatch batch;
    // The row's id becomes the batch id; it has to be read before another insert on this
    // connection.
    batch.batchId = sqlite3_last_insert_rowid(db_);
    batch.localWriteTimeMicros = localWriteTimeMicros;
    batch.writes = writes;
    batch.localWrites = localForm(writes);
    batch.markerPath = markerPath;
    count(batch, 1);
    batches_.append(std::move(batch));
    return {batches_.last().batchId, {}};
}

// send() calls this before the Commit leaves, so a stop in between leaves the batch in doubt
// rather than looking unsent. A resend replaces the earlier record.
Error MutationQueue::markSent(qint64 batchId, const QMap<QString, qint64>& bases)
{
    if (markSent_.reset().bind(1, batchId).bind(2, encodeBases(bases)).step() != SQLITE_DONE)
        return lastError(QStringLiteral("cannot record the send"));
    for (PendingBatch& batch : batches_) {
        if (batch.batchId == batchId)
            batch.sentBases = bases;
    }
    return {};
}

// For an answer that says the batch was not applied: without the record, pump() sends it again
// with no check of its marker.
Error MutationQueue::clearSent(qint64 batchId)
{
    if (clearSent_.reset().bind(1, batchId).step() != SQLITE_DONE)
        return lastError(QStringLiteral("cannot clear the send record"));
    for (PendingBatch& batch : batches_) {
        if (batch.batchId == batchId)
            batch.sentBases.reset();
    }
    return {};
}

Error MutationQueue::remove(qint64 batchId)
{
    // One transaction, so that a batch never stays marked in flight without being queued, and its
    // marker is never forgotten. A marker of a batch never sent cannot exist.
    QString marker;
    // Looked up before the entry leaves batches_. A batch that was sent but refused is included
    // too; deleting a marker that does not exist changes nothing.
    for (const PendingBatch& batch : std::as_const(batches_)) {
        if (batch.batchId == batchId && batch.sentBases)
            marker = batch.markerPath;
    }
    // IMMEDIATE takes the write lock at once, so a conflict with another writer shows before a row
    // is touched.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError(QStringLiteral("cannot start removing a batch"));
    const bool ok = delete_.reset().bind(1, batchId).step() == SQLITE_DONE && clearSent_.reset().bind(1, batchId).step() == SQLITE_DONE
                    && (marker.isEmpty() || addSweep_.reset().bind(1, marker).step() == SQLITE_DONE);
    if (!ok || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Built before the ROLLBACK, which would overwrite the message.
        const Error e = lastError(QStringLiteral("cannot remove a batch"));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return e;
    }
    // Memory follows only after the COMMIT. Pointers into batches_, such as the one from
    // firstBatch(), must not be used past this point.
    for (qsizetype i = 0; i < batches_.size(); ++i) {
        if (batches_[i].batchId == batchId) {
            count(batches_[i], -1);
            batches_.removeAt(i);
            break;
        }
    }
    if (!marker.isEmpty() && !sweep_.contains(marker))
        sweep_.append(marker);
    return {};
}

// Each path is deleted on its own, so after a failure midway the remaining ones stay in the table
// and in sweep_ for a later sweep.
Error MutationQueue::markersSwept(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (removeSweep_.reset().bind(1, path).step() != SQLITE_DONE)
            return lastError(QStringLiteral("cannot forget a deleted marker"));
        sweep_.removeOne(path);
    }
    return {};
}

}  // namespace firestore::cloud
