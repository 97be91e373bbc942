// The write side of CloudStore: the local apply, the durable queue and the sending of batches.
#include "cloud/firestore/cloud_backend/acknowledged_documents.h"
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

namespace {

bool hasIncrement(const QVariant& value)
{
    if (isSentinel(value))
        return value.value<Sentinel>().kind == SentinelKind::Increment;
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (hasIncrement(it.value()))
            return true;
    }
    return false;
}

// Applying the batch a second time gives the same documents: no increment, no create (a second
// create would fail, and the caller would be told that a write which landed was refused).
bool isIdempotent(const QList<Write>& writes)
{
    for (const Write& write : writes) {
        if (write.kind == WriteKind::Create || hasIncrement(QVariant(write.data)))
            return false;
    }
    return true;
}

}  // namespace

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
    const Result<qint64> queued = queue_->enqueue(writes, Timestamp::now().micros);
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
    const QList<Write> writes = batch->writes;
    QMap<QString, qint64> bases;
    for (const Write& write : writes)
        bases.insert(write.path, cache_->updateTime(write.path));
    if (Error e = queue_->markSent(batchId, bases); !e.ok()) {
        qWarning("document cache: %s", qPrintable(e.toString()));
        retryLater();
        co_return;
    }

    const Result<remote::CommitResult> result = co_await remote_->commit(writes);
    if (!*alive)
        co_return;
    switch (cloud::commitOutcome(result.error)) {
    case CommitOutcome::Applied:
        finishBatch(batchId, Error{}, &result.value);
        break;
    case CommitOutcome::Rejected:
        finishBatch(batchId, result.error, nullptr);
        break;
    case CommitOutcome::NotApplied:
        queue_->clearSent(batchId);
        retryLater();
        break;
    case CommitOutcome::Unknown:
        retryLater();  // stays in doubt: checked before it goes out again
        break;
    }
}

QCoro::Task<void> CloudStore::resolveInDoubt(qint64 batchId)
{
    auto alive = alive_;
    const PendingBatch* batch = firstBatch();
    if (!batch || batch->batchId != batchId) {
        busy_ = false;
        co_return;
    }
    if (isIdempotent(batch->writes)) {
        co_await send(batchId);
        co_return;
    }
    // Applied, the batch would have given every document it writes (and does not delete last)
    // a new update time. If none changed since the batch was sent, it was not applied.
    const QMap<QString, qint64> bases = *batch->sentBases;
    QHash<QString, bool> deletedLast;
    for (const Write& write : batch->writes)
        deletedLast[write.path] = write.kind == WriteKind::Delete;
    QStringList written;
    for (auto it = deletedLast.constBegin(); it != deletedLast.constEnd(); ++it) {
        if (!it.value())
            written.append(it.key());
    }
    const Result<QList<remote::RemoteDocument>> read = co_await remote_->batchGet(written);
    if (!*alive)
        co_return;
    if (!read.ok() && cloud::commitOutcome(read.error) != CommitOutcome::Rejected) {
        retryLater();
        co_return;
    }
    bool unchanged = read.ok();
    for (const remote::RemoteDocument& document : read.value) {
        const qint64 now = document.exists ? document.updateTime.micros : 0;
        if (now != bases.value(document.path))
            unchanged = false;
    }
    if (unchanged) {
        co_await send(batchId);
        co_return;
    }
    applyRemote(read.value, {}, {});
    qWarning("document cache: a write batch whose answer was lost may have been applied; it is not sent again");
    finishBatch(batchId,
                Error{ErrorCode::Unknown, QStringLiteral("the connection was lost before the server answered, and the server may "
                                                         "have applied the write; it was not sent again so that it is not "
                                                         "applied twice")},
                nullptr);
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
}

void CloudStore::retryLater()
{
    busy_ = false;
    pumpTimer_.start(retryDelayMs_);
    retryDelayMs_ = std::min(options_.retryMaxMs, int(retryDelayMs_ * options_.retryFactor));
    runDeferred();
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
