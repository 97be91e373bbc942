#pragma once

#include "cloud/firestore/local_store.h"
#include "cloud/firestore/remote/remote_document.h"

#include <QSet>

namespace firestore::cloud {

// Keeps the cache's remote documents: the server's version of each document as last seen, with
// the server's update time. A version never replaces a newer one: documents that arrive late
// (a listen event or read that was under way while a write of ours landed) are ignored.
class RemoteCache {
public:
    explicit RemoteCache(LocalStore* store) : store_(store) {}

    // Stores the documents the server sent (a missing one, exists == false, is removed when it
    // was not written after `readTime`) and removes the given paths likewise. One transaction.
    // Returns the paths whose cached data changed.
    Result<QStringList> apply(const QList<remote::RemoteDocument>& documents, const QStringList& removed, Timestamp readTime);

    // A document computed locally from an acknowledged write: its data and the server's update
    // time (0 when it is only a best guess that the next read or listen event replaces);
    // nullopt removes it.
    Result<QStringList> store(const QMap<QString, std::optional<Document>>& documents, const QMap<QString, qint64>& updateTimes);

    // Cached documents that match the query but are not in the server's result for it: they were
    // deleted or changed elsewhere while this device did not listen. When the query's limit cut
    // the result, only those that would rank before the server's last document are known to be
    // stale (what lies beyond it is unknown).
    Result<QStringList> missingFrom(const QuerySpec& query, const QList<remote::RemoteDocument>& serverDocuments);

    // The update time of the cached version (0: not cached).
    qint64 updateTime(const QString& path);

private:
    LocalStore* store_;
};

}  // namespace firestore::cloud
