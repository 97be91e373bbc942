/*
 * Serves reads, queries and writes straight from a local SQLite file and tells listeners what
 * changed. A commit runs applyBatch(), which works the batch out in memory and stores it in one
 * transaction, then passes the changed paths to events_ and waits for syncer_ to flush. events_
 * delivers later, from the event loop, by reading the documents again; watcher_ feeds it the
 * changes reported from the file. Both hold a plain pointer to local_, which has to be created
 * before them and destroyed after them.
 */
#include "cloud/firestore/embedded_store.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/api/validation.h"
#include "cloud/firestore/change_log_watcher.h"
#include "cloud/firestore/event_manager.h"
#include "cloud/firestore/local_store.h"
#include "cloud/firestore/query_engine.h"
#include "cloud/firestore/value_codec.h"
#include "cloud/firestore/wal_syncer.h"
#include "cloud/firestore/write_applier.h"

#include <QHash>
#include <qcoro/qcorofuture.h>

namespace firestore {

std::unique_ptr<EmbeddedStore> EmbeddedStore::open(const QString& databaseFile, Error* error)
{
    registerValueTypes();
    Error openError;
    std::unique_ptr<LocalStore> local = LocalStore::open(databaseFile, &openError);
    if (!local) {
        // Unlike in RemoteCache::open(), `error` may be null here.
        if (error)
            *error = openError;
        return nullptr;
    }
    return std::unique_ptr<EmbeddedStore>(new EmbeddedStore(std::move(local)));
}

EmbeddedStore::EmbeddedStore(std::unique_ptr<LocalStore> local) : local_(std::move(local))
{
    syncer_ = std::make_unique<WalSyncer>(local_->fileName());
    events_ = std::make_unique<EventManager>(local_.get());
    // The callback uses events_, so the watcher is made after it and, in the destructor, ended
    // before it. With `everything` set no paths are used, and all listeners read their results
    // again.
    watcher_ = std::make_unique<ChangeLogWatcher>(local_.get(), [this](const QStringList& paths, bool everything) {
        if (everything)
            events_->everythingChanged();
        else
            events_->documentsChanged(paths);
    });
}

EmbeddedStore::~EmbeddedStore()
{
    watcher_.reset();
    events_.reset();
    syncer_.reset();  // flushes what is still pending
}

void EmbeddedStore::setClock(std::function<Timestamp()> clock)
{
    clock_ = std::move(clock);
}

void EmbeddedStore::setExternalCheckInterval(int milliseconds)
{
    watcher_->setInterval(milliseconds);
}

QCoro::Task<Result<DocumentSnapshot>> EmbeddedStore::getDocument(QString path)
{
    if (Error e = paths::checkDocumentPath(path); !e.ok())
        co_return Result<DocumentSnapshot>{{}, e};
    Result<std::optional<StoredDocument>> read = local_->readDocument(path);
    if (!read.ok())
        co_return Result<DocumentSnapshot>{{}, read.error};
    // A document that does not exist is a successful result with `exists` false, not an error.
    DocumentSnapshot snapshot{path, read.value.has_value(), {}, {}, {}};
    if (read.value) {
        snapshot.data = std::move(read.value->data);
        snapshot.contentTag = read.value->encoded;
        snapshot.updateTime = Timestamp{read.value->updateTimeMicros};
    }
    co_return Result<DocumentSnapshot>{std::move(snapshot), {}};
}

QCoro::Task<Result<QuerySnapshot>> EmbeddedStore::runQuery(QuerySpec query)
{
    if (Error e = validateQuery(query); !e.ok())
        co_return Result<QuerySnapshot>{{}, e};
    Result<QList<StoredDocument>> read = local_->readCollection(query);
    if (!read.ok())
        co_return Result<QuerySnapshot>{{}, read.error};
    QuerySnapshot snapshot;
    for (StoredDocument& document : QueryEngine::run(query, std::move(read.value)))
        snapshot.documents.append(
            DocumentSnapshot{std::move(document.path), true, std::move(document.data), {}, document.encoded,
                             Timestamp{document.updateTimeMicros}});
    co_return Result<QuerySnapshot>{std::move(snapshot), {}};
}

QCoro::Task<Error> EmbeddedStore::commit(QList<Write> writes)
{
    QStringList changed;
    const Error error = applyBatch(writes, &changed);
    // An empty batch changes no path and ends here as a success, without a flush.
    if (!error.ok() || changed.isEmpty())
        co_return error;
    // The write is stored and visible: listeners hear of it now, the caller once it is on disk.
    events_->documentsChanged(changed);
    const QString fileName = local_->fileName();  // the store may be gone when the flush ends
    const bool durable = co_await syncer_->request();
    // The batch stays committed and listeners may already have seen it: this error means that the
    // write may not survive a power loss, not that it was undone.
    if (!durable)
        co_return Error{ErrorCode::Unavailable, QStringLiteral("the write could not be flushed to the disk (%1)").arg(fileName)};
    co_return Error{};
}

Error EmbeddedStore::applyBatch(QList<Write>& writes, QStringList* changedPaths)
{
    // The whole batch is checked before the transaction begins, so an invalid write leaves nothing
    // to roll back.
    for (Write& write : writes) {
        if (Error e = validateWrite(write); !e.ok())
            return e;
    }
    if (writes.isEmpty())
        return {};

    if (Error e = local_->beginWrite(); !e.ok())
        return e;
    const Result<qint64> sequenceBefore = local_->lastSequence();
    // One reading for the whole batch: its server timestamps and update times are all the same
    // instant.
    const Timestamp now = clock_();

    // Each document's state within the batch, so that several writes to one document apply in
    // order. Set and Delete do not depend on the stored version, so it is read only when needed.
    QHash<QString, std::optional<Document>> current;
    // Paths in the order of their first mention. For Set A, Update A, Delete B without
    // preconditions, neither document is read: the update works on the result of the set, and the
    // batch ends as one put of A and one removal of B.
    QStringList order;
    QHash<QString, std::optional<Timestamp>> updateTimes;  // of the documents a precondition names
    for (const Write& write : writes) {
        const bool conditioned = !write.precondition.isNone();
        if (!current.contains(write.path)) {
            std::optional<Document> base;
            if ((write.kind != WriteKind::Set && write.kind != WriteKind::Delete) || conditioned) {
                Result<std::optional<StoredDocument>> read = local_->readDocument(write.path);
                if (!read.ok()) {
                    local_->rollbackWrite();
                    return read.error;
                }
                if (read.value) {
                    updateTimes.insert(write.path, Timestamp{read.value->updateTimeMicros});
                    base = std::move(read.value->data);
                }
            }
            current.insert(write.path, std::move(base));
            order.append(write.path);
        }
        if (conditioned) {
            // A document an earlier write of this batch changed was last changed now.
            const std::optional<Timestamp> changed =
                current.value(write.path) ? std::optional<Timestamp>(updateTimes.value(write.path).value_or(now)) : std::nullopt;
            // An empty `changed` stands for a document that does not exist, also when an earlier
            // write of this batch deleted it.
            if (Error e = checkPrecondition(write.precondition, changed, write.path); !e.ok()) {
                local_->rollbackWrite();
                return e;
            }
        }
        Result<std::optional<Document>> applied = applyWrite(current.value(write.path), write, now);
        if (!applied.ok()) {
            local_->rollbackWrite();
            return applied.error;
        }
        current[write.path] = std::move(applied.value);
        updateTimes.insert(write.path, now);
    }

    // Documents are written only from here on, once each with their final state, after every write
    // of the batch has applied.
    for (const QString& path : order) {
        const std::optional<Document>& document = current.value(path);
        const Error e = document ? local_->putDocument(path, codec::encodeDocument(*document), now.micros) : local_->removeDocument(path);
        if (!e.ok()) {
            local_->rollbackWrite();
            return e;
        }
    }
    const Result<qint64> sequenceAfter = local_->lastSequence();
    if (Error e = local_->commitWrite(); !e.ok())
        return e;
    // Both numbers were read inside the transaction, around the batch's own puts and removals, and
    // the watcher hears of the range only once the commit has succeeded. If either reading failed
    // the batch still counts; just this notice is left out.
    if (sequenceBefore.ok() && sequenceAfter.ok())
        watcher_->ownChangesLogged(sequenceBefore.value, sequenceAfter.value);
    *changedPaths = order;
    return {};
}

// A bad path is not refused here: its error goes along with the listener, which reports it once
// through the callback and then ends.
ListenerRegistration EmbeddedStore::listenDocument(QString path, DocumentCallback callback)
{
    return events_->listenDocument(path, std::move(callback), paths::checkDocumentPath(path));
}

ListenerRegistration EmbeddedStore::listenQuery(QuerySpec query, QueryCallback callback)
{
    // An invalid query is reported through the callback too; the caller gets a registration either
    // way.
    const Error error = validateQuery(query);
    return events_->listenQuery(query, std::move(callback), error);
}

}  // namespace firestore
