#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/remote/remote_document.h"
#include "cloud/firestore/remote/remote_settings.h"
#include "cloud/firestore/stored_document.h"

#include <QMap>
#include <functional>

namespace firestore::cloud {

// The server's version of the documents of an acknowledged batch, computed from the cached
// versions and the commit's answer: its update times and the values it computed for increments
// and server timestamps. The cache keeps these until a listen event or a read brings the
// server's own copy. A merge or update of a document the cache did not hold gives only part of
// it: that one is a guess (update time 0) and listed for reading back from the server.
struct AcknowledgedDocuments {
    QMap<QString, std::optional<Document>> documents;  // nullopt: deleted
    QMap<QString, qint64> updateTimes;
    QStringList toRefresh;
};

using CachedLookup = std::function<std::optional<StoredDocument>(const QString& path)>;

AcknowledgedDocuments acknowledgedDocuments(const QList<Write>& writes, const remote::CommitResult& result,
                                            const remote::DatabaseId& database, const CachedLookup& cached);

}  // namespace firestore::cloud
