// The write side of CloudStore: the local apply, the durable queue and the sending of batches.
#include "cloud/firestore/cloud_backend/acknowledged_documents.h"
#include "cloud/firestore/cloud_backend/batch_marker.h"
#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "cloud/firestore/cloud_backend/commit_outcome.h"
#include "cloud/firestore/cloud_backend/mutation_queue.h"
#include "cloud/firestore/cloud_backend/overlay_view.h"
#include "cloud/firestore/cloud_backend/remote_cache.h"
#include "cloud/firestore/api/validation.h"
#include "cloud/firestore/event_manager.h"
#include "cloud/firestore/local_store.h"
#include "cloud/firestore/remote/proto_writes.h"
#include "cloud/firestore/remote/remote_client.h"
#include "cloud/firestore/write_applier.h"

#include <QHash>
#include <qcoro/qcorofuture.h>

namespace firestore {

using cloud::CommitOutcome;
using cloud::PendingBatch;
using remote::RemoteClient;

// Refuses what the server would refuse and the cache already knows: a create of a document the
// view holds, an update of one that an earlier write (of this batch or a pending one) deleted,
// and writes that cannot be expressed in the protocol. An update of a document the cache does
// not hold is left to the server.
Error CloudStore::checkLocally(const QList<Write>& writes)
{
    QHash<QString, std::optional<Document>> current;
    QHash<QString, bool> known;
    for (const Write& write : writes) {
        google::firestore::v1::Write proto;
        QString problem;
        if (!remote::toProtoWrite(write, remote_->database(), &proto, &problem))
            return Error{ErrorCode::InvalidArgument, write.path + QStringLiteral(": ") + problem};
        if (!current.contains(write.path)) {
            Result<std::optional<StoredDocument>> read = view_->readDocument(write.path);
            if (!read.ok())
                return read.error;
            known.insert(write.path, read.value.has_value() || view_->hasPendingWrites(write.path));
            current.insert(write.path, read.value ? std::optional<Document>(read.value->data) : std::nullopt);
        }
        const std::optional<Document>& base = current.value(write.path);
        if (write.kind == WriteKind::Update && !base && !known.value(write.path))
            continue;  // unknown here: the server decides
        Result<std::optional<Document>> applied = applyWrite(base, cloud::MutationQueue::localForm({write}).first(), Timestamp::now());
        if (!applied.ok())
            return applied.error;
        current[write.path] = std::move(applied.value);
        known[write.path] = true;
    }
    return {};
}

QCoro::Task<Error> CloudStore::commit(QList<Write> writes)
{
    for (Write& write : writes) {
        if (Error e = validateWrite(write); !e.ok())
            co_return e;
    }
    if (writes.isEmpty())
        co_return Error{};
    if (Error e = checkLocally(writes); !e.ok())
        co_return e;
    const Result<qint64> queued = queue_->enqueue(writes, Timestamp::now().micros,
                                                  cloud::needsMarker(writes) ? cloud::newMarkerPath(writes) : QString());
    if (!queued.ok())
        co_return queued.error;

    auto waiter = std::make_shared<Waiter>();
    waiter->promise.start();
    QFuture<Error> done = waiter->promise.future();
    waiters_[queued.value] = waiter;
    QStringList paths;
    for (const Write& write : writes)
        paths.append(write.path);
    events_->documentsChanged(paths);  // latency compensation: listeners see it now
    pump();
    co_return co_await done;
}

const PendingBatch* CloudStore::firstBatch() const
{
    return queue_->isEmpty() ? nullptr : &queue_->batches().first();
}

void CloudStore::pump()
{
    if (busy_ || pumpTimer_.isActive() || queue_->isEmpty())
        return;
    waitingForServer_ = false;
    // Sent only over a connected channel: a batch that never left cannot be in doubt.
    if (remote_->connection(true) != RemoteClient::Connection::Connected) {
        pumpTimer_.start(options_.connectCheckMs);
        return;
    }
    const PendingBatch& batch = queue_->batches().first();
    busy_ = true;
    if (batch.sentBases)
        resolveInDoubt(batch.batchId);
    else
        send(batch.batchId);
}

QCoro::Task<void> CloudStore::send(qint64 batchId)
{
    auto alive = alive_;
    const PendingBatch* batch = firstBatch();
    if (!batch || batch->batchId != batchId) {
        busy_ = false;
        co_return;
    }
    QList<Write> writes = batch->writes;
    const QString marker = batch->markerPath;
    QMap<QString, qint64> bases;
    for (const Write& write : writes)
        bases.insert(write.path, cache_->updateTime(write.path));
    if (Error e = queue_->markSent(batchId, bases); !e.ok()) {
        qWarning("document cache: %s", qPrintable(e.toString()));
        retryLater(false);
        co_return;
    }

    if (!marker.isEmpty())
        writes.append(cloud::markerWrite(marker));
    const Result<remote::CommitResult> result = co_await remote_->commit(writes);
    if (!*alive)
        co_return;
    const bool conflict = result.error.code == ErrorCode::AlreadyExists || result.error.code == ErrorCode::FailedPrecondition;
    switch (cloud::commitOutcome(result.error)) {
    case CommitOutcome::Applied:
        finishBatch(batchId, Error{}, &result.value);
        break;
    case CommitOutcome::Rejected:
        // Refused because its marker exists: an earlier attempt whose answer was lost landed.
        if (!marker.isEmpty() && conflict)
            co_await settleByMarker(batchId, result.error);
        else
            finishBatch(batchId, result.error, nullptr);
        break;
    case CommitOutcome::NotApplied:
        queue_->clearSent(batchId);
        retryLater(false);
        break;
    case CommitOutcome::Unknown:
        retryLater(true);  // stays in doubt: checked before it goes out again
        break;
    }
}

QCoro::Task<void> CloudStore::resolveInDoubt(qint64 batchId)
{
    const PendingBatch* batch = firstBatch();
    if (!batch || batch->batchId != batchId) {
        busy_ = false;
        co_return;
    }
    if (!cloud::needsMarker(batch->writes)) {
        co_await send(batchId);  // applying it again changes nothing
        co_return;
    }
    if (batch->markerPath.isEmpty()) {
        // Queued by a version without markers: nothing tells whether it landed; it is not sent
        // again, so that its increments count at most once.
        qWarning("document cache: a write batch whose answer was lost may have been applied; it is not sent again");
        finishBatch(batchId,
                    Error{ErrorCode::Unknown, QStringLiteral("the connection was lost before the server answered, and the server "
                                                             "may have applied the write; it was not sent again so that it is "
                                                             "not applied twice")},
                    nullptr);
        co_return;
    }
    co_await settleByMarker(batchId, {});
}

// Reads the batch's marker with its documents: the batch was applied exactly when the marker
// exists. Applied, it leaves the queue as acknowledged and the view shows the server's documents;
// not applied, it goes out again - or, when the server refused it with `refusal`, that is its
// answer.
QCoro::Task<void> CloudStore::settleByMarker(qint64 batchId, Error refusal)
{
    auto alive = alive_;
    const PendingBatch* batch = firstBatch();
    if (!batch || batch->batchId != batchId) {
        busy_ = false;
        co_return;
    }
    QStringList paths{batch->markerPath};
    for (const Write& write : batch->writes) {
        if (!paths.contains(write.path))
            paths.append(write.path);
    }
    const Result<QList<remote::RemoteDocument>> read = co_await remote_->batchGet(paths);
    if (!*alive)
        co_return;
    if (!read.ok()) {
        retryLater(cloud::commitOutcome(read.error) == CommitOutcome::Unknown);  // stays in doubt
        co_return;
    }
    if (read.value.first().exists) {
        applyRemote(read.value.mid(1), {}, read.value.first().readTime);
        finishBatch(batchId, Error{}, nullptr);
    } else if (!refusal.ok()) {
        finishBatch(batchId, refusal, nullptr);
    } else {
        co_await send(batchId);
    }
}

void CloudStore::finishBatch(qint64 batchId, const Error& error, const remote::CommitResult* result)
{
    const PendingBatch* batch = firstBatch();
    QStringList paths;
    QStringList toRefresh;
    if (batch && batch->batchId == batchId) {
        for (const Write& write : batch->writes)
            paths.append(write.path);
        if (result) {
            const cloud::AcknowledgedDocuments acknowledged = cloud::acknowledgedDocuments(
                batch->writes, *result, remote_->database(), [this](const QString& path) -> std::optional<StoredDocument> {
                    Result<std::optional<StoredDocument>> read = local_->readDocument(path);
                    return read.ok() ? read.value : std::nullopt;
                });
            const Result<QStringList> stored = cache_->store(acknowledged.documents, acknowledged.updateTimes);
            if (!stored.ok())
                qWarning("document cache: cannot store acknowledged documents: %s", qPrintable(stored.error.toString()));
            toRefresh = acknowledged.toRefresh;
        }
        if (Error e = queue_->remove(batchId); !e.ok())
            qWarning("document cache: %s", qPrintable(e.toString()));
    }
    events_->documentsChanged(paths);
    if (auto it = waiters_.find(batchId); it != waiters_.end()) {
        it->second->finish(error);
        waiters_.erase(it);
    }
    busy_ = false;
    retryDelayMs_ = options_.retryInitialMs;
    runDeferred();
    if (!toRefresh.isEmpty())
        refresh(toRefresh);
    pump();
    // Each acknowledgement starts the wait again: markers go while the register is quiet.
    if (!queue_->markersToSweep(1).isEmpty())
        sweepTimer_.start(options_.sweepDelayMs);
}

// Deletes the markers of acknowledged batches once the queue has been idle for a while, in
// Commits of their own (never inside a batch of the caller's, whose fate they must not share).
QCoro::Task<void> CloudStore::sweepMarkers()
{
    auto alive = alive_;
    // A Commit holds at most 500 writes.
    const QStringList markers = queue_->markersToSweep(500);
    if (sweeping_ || markers.isEmpty())
        co_return;
    if (!queue_->isEmpty() || remote_->connection(true) != RemoteClient::Connection::Connected) {
        sweepTimer_.start(options_.sweepDelayMs);
        co_return;
    }
    QList<Write> deletes;
    for (const QString& path : markers)
        deletes.append(Write{WriteKind::Delete, path, {}});
    sweeping_ = true;
    const Result<remote::CommitResult> result = co_await remote_->commit(deletes);
    if (!*alive)
        co_return;
    sweeping_ = false;
    if (!result.ok())
        co_return;  // the next acknowledged batch tries again; deleting twice is harmless
    serverReached();
    if (Error e = queue_->markersSwept(markers); !e.ok())
        qWarning("document cache: %s", qPrintable(e.toString()));
    if (!queue_->markersToSweep(1).isEmpty() && !sweepTimer_.isActive())
        sweepTimer_.start(0);  // more than one Commit's worth
}

void CloudStore::retryLater(bool serverUnreachable)
{
    busy_ = false;
    waitingForServer_ = serverUnreachable;
    pumpTimer_.start(retryDelayMs_);
    retryDelayMs_ = std::min(options_.retryMaxMs, int(retryDelayMs_ * options_.retryFactor));
    runDeferred();
}

// A call to the server succeeded. The back-off kept the queue from knocking on a server it could
// not reach; now that it answers, the writes made meanwhile go out at once. (A batch the server
// itself asked to wait keeps its delay.)
void CloudStore::serverReached()
{
    if (!waitingForServer_)
        return;
    waitingForServer_ = false;
    retryDelayMs_ = options_.retryInitialMs;
    pumpTimer_.start(0);
}

void CloudStore::runDeferred()
{
    const auto deferred = std::exchange(deferred_, {});
    for (const auto& event : deferred)
        event();
    const auto waiters = std::exchange(idleWaiters_, {});
    for (const auto& waiter : waiters)
        waiter->finish();
}

}  // namespace firestore
