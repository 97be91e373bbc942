/*
 * Shows the cached server documents with the queued writes applied, computed afresh on each read
 * and not stored. A read fetches from the local store first, then replays the batches that touch a
 * document, in queue order, through overlay(). Collection reads also use inScope() to find
 * documents that exist just as pending writes. Once a batch leaves the queue, the next read no
 * longer includes it.
 */
#include "cloud/firestore/cloud_backend/overlay_view.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/value_codec.h"
#include "cloud/firestore/write_applier.h"

#include <QSet>

namespace firestore::cloud {

// For a collection group "messages" below "rooms/a", the path "rooms/a/messages/1" is in scope.
// The slash added to the prefix keeps out "rooms/ab/messages/1".
bool OverlayView::inScope(const QuerySpec& query, const QString& documentPath)
{
    const QString parent = paths::parent(documentPath);
    if (!query.allDescendants)
        return parent == paths::join(query.parentPath, query.collectionId);
    if (paths::lastSegment(parent) != query.collectionId)
        return false;
    return query.parentPath.isEmpty() || documentPath.startsWith(query.parentPath + QLatin1Char('/'));
}

std::optional<StoredDocument> OverlayView::overlay(const QString& path, std::optional<StoredDocument> document) const
{
    if (!queue_->touches(path))
        return document;
    // Pending writes do not change the update time: it stays that of the cached version, or 0 when
    // the cache holds none.
    const qint64 updateTime = document ? document->updateTimeMicros : 0;
    std::optional<Document> data;
    if (document)
        data = std::move(document->data);
    for (const PendingBatch& batch : queue_->batches()) {
        for (const Write& write : batch.localWrites) {
            if (write.path != path)
                continue;
            Result<std::optional<Document>> applied = applyWrite(data, write, Timestamp{batch.localWriteTimeMicros});
            // A write that fails is skipped, and later writes still apply to the data as it stood
            // before.
            if (applied.ok())
                data = std::move(applied.value);
        }
    }
    if (!data)
        return std::nullopt;
    StoredDocument result;
    result.path = path;
    result.encoded = codec::encodeDocument(*data);
    result.data = std::move(*data);
    result.updateTimeMicros = updateTime;
    return result;
}

Result<std::optional<StoredDocument>> OverlayView::readDocument(const QString& path)
{
    Result<std::optional<StoredDocument>> read = remote_->readDocument(path);
    if (!read.ok())
        return read;
    return {overlay(path, std::move(read.value)), {}};
}

Result<QList<StoredDocument>> OverlayView::readCollection(const QuerySpec& query)
{
    Result<QList<StoredDocument>> read = remote_->readCollection(query);
    if (!read.ok() || queue_->isEmpty())
        return read;
    // Documents with pending writes: those the cache holds are overlaid in place, the others
    // (created by a pending write) are added.
    QSet<QString> pendingPaths;
    for (const PendingBatch& batch : queue_->batches()) {
        for (const Write& write : batch.writes) {
            if (inScope(query, write.path))
                pendingPaths.insert(write.path);
        }
    }
    if (pendingPaths.isEmpty())
        return read;
    QList<StoredDocument> documents;
    documents.reserve(read.value.size() + pendingPaths.size());
    for (StoredDocument& document : read.value) {
        // remove() also takes the path out of the set, so what remains after this loop is what the
        // cache did not return, and no document is added twice.
        if (!pendingPaths.remove(document.path)) {
            documents.append(std::move(document));
            continue;
        }
        // Copied first, because overlay() takes the path by reference while the document holding
        // it is moved away.
        const QString path = document.path;
        if (std::optional<StoredDocument> overlaid = overlay(path, std::move(document)))
            documents.append(std::move(*overlaid));
    }
    for (const QString& path : pendingPaths) {
        if (std::optional<StoredDocument> created = overlay(path, std::nullopt))
            documents.append(std::move(*created));
    }
    return {std::move(documents), {}};
}

}  // namespace firestore::cloud
