#pragma once

#include "cloud/firestore/cloud_backend/missing_documents.h"
#include "cloud/firestore/local_store.h"
#include "cloud/firestore/remote/remote_document.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace firestore::cloud {

// Keeps the cache's remote documents: the server's version of each document as last seen, with
// the server's update time. A version never replaces a newer one: documents that arrive late
// (a listen event or read that was under way while a write of ours landed) are ignored. It also
// remembers the documents the server said do not exist (MissingDocuments).
class RemoteCache {
public:
    // Opens the cache on the store's file (creating its table of missing documents).
    static std::unique_ptr<RemoteCache> open(LocalStore* store, Error* error);

    // Stores the documents the server sent; a missing one (exists == false) is removed and
    // remembered as missing, unless the cache holds a version written after the server found it
    // missing (its readTime, else `readTime`). The removed paths leave the cache likewise but are
    // not known to be missing (a document that left a query's result may still exist);
    // `removedAt` gives the time of those the server named with one. One transaction.
    // Returns the paths whose cached data changed.
    Result<QStringList> apply(const QList<remote::RemoteDocument>& documents, const QStringList& removed, Timestamp readTime,
                              const QHash<QString, Timestamp>& removedAt = {});

    // A document computed locally from an acknowledged write: its data and the server's update
    // time (0 when it is only a best guess that the next read or listen event replaces);
    // nullopt removes it. (Our own deletes are not remembered as missing: a register deletes a
    // document with every sale, and that memory would only grow.)
    Result<QStringList> store(const QMap<QString, std::optional<Document>>& documents, const QMap<QString, qint64>& updateTimes);

    // The server said the document does not exist, and has shown no version of it since.
    bool isKnownMissing(const QString& path) const { return missing_->contains(path); }

    // Cached documents that match the query but are not in the server's result for it: they were
    // deleted or changed elsewhere while this device did not listen. When the query's limit cut
    // the result, only those that would rank before the server's last document are known to be
    // stale (what lies beyond it is unknown).
    Result<QStringList> missingFrom(const QuerySpec& query, const QList<remote::RemoteDocument>& serverDocuments);

    // The update time of the cached version (0: not cached).
    qint64 updateTime(const QString& path);

private:
    RemoteCache(LocalStore* store, std::unique_ptr<MissingDocuments> missing) : store_(store), missing_(std::move(missing)) {}
    Error commit();
    void rollback();

    LocalStore* store_;
    std::unique_ptr<MissingDocuments> missing_;
};

}  // namespace firestore::cloud
