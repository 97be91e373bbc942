#pragma once

#include "cloud/firestore/cloud_backend/mutation_queue.h"
#include "cloud/firestore/document_view.h"
#include "cloud/firestore/local_store.h"

namespace firestore::cloud {

// The documents as the application sees them in cloud mode: the server's version from the cache
// with every pending batch applied on top, in queue order (latency compensation). Increments add
// to the cached value, server timestamps read as null until the server sets them. A pending
// write that cannot apply locally (an update of a document the cache does not hold) leaves the
// document as it is; the server decides about it.
class OverlayView : public DocumentView {
public:
    OverlayView(LocalStore* remote, const MutationQueue* queue) : remote_(remote), queue_(queue) {}

    Result<std::optional<StoredDocument>> readDocument(const QString& path) override;
    Result<QList<StoredDocument>> readCollection(const QuerySpec& query) override;
    bool hasPendingWrites(const QString& path) const override { return queue_->touches(path); }

    // Whether a document at the path belongs to the query's collection (or collection group).
    static bool inScope(const QuerySpec& query, const QString& documentPath);

private:
    // Applies the pending writes of one document on top of its cached version.
    std::optional<StoredDocument> overlay(const QString& path, std::optional<StoredDocument> document) const;

    LocalStore* remote_;
    const MutationQueue* queue_;
};

}  // namespace firestore::cloud
