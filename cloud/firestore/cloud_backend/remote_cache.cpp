/*
 * Writes server documents into the local store and keeps the set of missing documents in step with
 * it. apply() and store() each run one write transaction: they begin it on the store, change the
 * documents and the missing set, and end it through commit() or rollback(), which settle both
 * sides. apply() compares update times before it writes, store() writes what it is given, and
 * missingFrom() only reads and compares, leaving any removal to its caller.
 */
#include "cloud/firestore/cloud_backend/remote_cache.h"

#include "cloud/firestore/query_engine.h"
#include "cloud/firestore/value_codec.h"

namespace firestore::cloud {

std::unique_ptr<RemoteCache> RemoteCache::open(LocalStore* store, Error* error)
{
    std::unique_ptr<MissingDocuments> missing = MissingDocuments::load(store->connection(), error);
    if (!missing)
        return nullptr;
    return std::unique_ptr<RemoteCache>(new RemoteCache(store, std::move(missing)));
}

qint64 RemoteCache::updateTime(const QString& path)
{
    Result<std::optional<StoredDocument>> read = store_->readDocument(path);
    return read.ok() && read.value ? read.value->updateTimeMicros : 0;
}

Error RemoteCache::commit()
{
    if (Error e = store_->commitWrite(); !e.ok()) {
        missing_->rolledBack();
        return e;
    }
    // Only after the file has taken the changes may the set in memory follow; the other way round,
    // a failed commit would leave isKnownMissing() answering from changes that were not stored.
    missing_->committed();
    return {};
}

void RemoteCache::rollback()
{
    store_->rollbackWrite();
    missing_->rolledBack();
}

Result<QStringList> RemoteCache::apply(const QList<remote::RemoteDocument>& documents, const QStringList& removed, Timestamp readTime,
                                       const QHash<QString, Timestamp>& removedAt)
{
    QStringList changed;
    if (documents.isEmpty() && removed.isEmpty())
        return {changed, {}};
    if (Error e = store_->beginWrite(); !e.ok())
        return {changed, e};
    auto fail = [this](const Error& e) {
        rollback();
        return Result<QStringList>{{}, e};
    };
    auto remove = [&](const QString& path, Timestamp seenAt, bool missing) -> Error {
        Result<std::optional<StoredDocument>> cached = store_->readDocument(path);
        if (!cached.ok())
            return cached.error;
        // Strictly newer only: with a cached update time of 200, a removal seen at 150 is ignored
        // and one seen at 200 goes through. The test stands before remember(), so a late report
        // does not mark a living document as missing.
        if (cached.value && cached.value->updateTimeMicros > seenAt.micros)
            return {};  // written after the server looked
        if (missing) {
            if (Error e = missing_->remember(path); !e.ok())
                return e;
        }
        if (!cached.value)
            return {};
        changed.append(path);
        return store_->removeDocument(path);
    };
    for (const remote::RemoteDocument& document : documents) {
        if (!document.exists) {
            if (Error e = remove(document.path, document.readTime.micros ? document.readTime : readTime, true); !e.ok())
                return fail(e);
            continue;
        }
        Result<std::optional<StoredDocument>> cached = store_->readDocument(document.path);
        if (!cached.ok())
            return fail(cached.error);
        const QByteArray encoded = codec::encodeDocument(document.data);
        if (cached.value) {
            if (cached.value->updateTimeMicros > document.updateTime.micros)
                continue;
            // At the same update time the bytes decide: with 100 cached, a version of 90 is
            // dropped, and one of 100 is skipped when its bytes are equal but written when they
            // differ.
            if (cached.value->updateTimeMicros == document.updateTime.micros && cached.value->encoded == encoded)
                continue;
        }
        if (Error e = store_->putDocument(document.path, encoded, document.updateTime.micros); !e.ok())
            return fail(e);
        if (Error e = missing_->forget(document.path); !e.ok())
            return fail(e);
        // A newer version with the same bytes updates the stored time but is not reported as a
        // change.
        if (!cached.value || cached.value->encoded != encoded)
            changed.append(document.path);
    }
    for (const QString& path : removed) {
        if (Error e = remove(path, removedAt.value(path, readTime), false); !e.ok())
            return fail(e);
    }
    if (Error e = commit(); !e.ok())
        return {{}, e};
    return {changed, {}};
}

Result<QStringList> RemoteCache::store(const QMap<QString, std::optional<Document>>& documents, const QMap<QString, qint64>& updateTimes)
{
    QStringList changed;
    if (documents.isEmpty())
        return {changed, {}};
    if (Error e = store_->beginWrite(); !e.ok())
        return {changed, e};
    for (auto it = documents.constBegin(); it != documents.constEnd(); ++it) {
        // A path without an entry in updateTimes is stored with 0, so that in apply() any server
        // version with a later time replaces it.
        Error e = it.value() ? store_->putDocument(it.key(), codec::encodeDocument(*it.value()), updateTimes.value(it.key()))
                             : store_->removeDocument(it.key());
        if (e.ok() && it.value())
            e = missing_->forget(it.key());
        if (!e.ok()) {
            rollback();
            return {{}, e};
        }
        changed.append(it.key());
    }
    if (Error e = commit(); !e.ok())
        return {{}, e};
    return {changed, {}};
}

Result<QStringList> RemoteCache::missingFrom(const QuerySpec& query, const QList<remote::RemoteDocument>& serverDocuments)
{
    QSet<QString> serverPaths;
    QList<StoredDocument> ranked;
    for (const remote::RemoteDocument& document : serverDocuments) {
        serverPaths.insert(document.path);
        ranked.append(StoredDocument{document.path, document.data, {}, 0});
    }
    Result<QList<StoredDocument>> cached = store_->readCollection(query);
    if (!cached.ok())
        return {{}, cached.error};
    QStringList missing;
    for (StoredDocument& document : cached.value) {
        // The cached copy of a document the server sent is left out, so that it ranks once, by the
        // server's data.
        if (!serverPaths.contains(document.path) && QueryEngine::matches(query, document.data)) {
            missing.append(document.path);
            ranked.append(std::move(document));
        }
    }
    // Without a limit, or with fewer documents than the limit, the server's result is complete and
    // every match left over is stale.
    if (query.limit < 0 || serverPaths.size() < query.limit || missing.isEmpty())
        return {missing, {}};
    // The server's result is the first `limit` documents: a cached one ranking before its last
    // one would have been in it.
    QuerySpec unlimited = query;
    // With limit 2, server documents B and D and cached A, C and E, the order is A B C D E. The
    // walk collects A and C and stops once D has made `seen` 2, so E is not reported. Keeping the
    // limit here would cut the list to A B and lose C.
    unlimited.limit = -1;
    missing.clear();
    qsizetype seen = 0;
    for (const StoredDocument& document : QueryEngine::run(unlimited, std::move(ranked))) {
        if (seen == serverPaths.size())
            break;
        if (serverPaths.contains(document.path))
            ++seen;
        else
            missing.append(document.path);
    }
    return {missing, {}};
}

}  // namespace firestore::cloud
