#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/stored_document.h"

#include <optional>

namespace firestore {

// The documents as the application sees them, which queries and listeners read.
//
// In embedded mode this is the local store's remote documents themselves. A backend with a
// mutation queue provides a view that reads the remote documents and applies the pending
// batches on top, in order, with applyWrite() (write_applier.h) - the same queries and
// listeners then run unchanged against it.
class DocumentView {
public:
    virtual ~DocumentView() = default;

    // The document, or nullopt when it does not exist.
    virtual Result<std::optional<StoredDocument>> readDocument(const QString& path) = 0;

    // Every document of the query's collection (or collection group, below its parent path),
    // unfiltered and in no particular order; QueryEngine filters, orders and limits them.
    virtual Result<QList<StoredDocument>> readCollection(const QuerySpec& query) = 0;

    // Whether the document as read carries local writes that the server has not acknowledged
    // yet (snapshot metadata). Without a server there are none.
    virtual bool hasPendingWrites(const QString& path) const
    {
        Q_UNUSED(path);
        return false;
    }
};

}  // namespace firestore
