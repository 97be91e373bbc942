/*
 * Cuts a document path at its last slashes to get the id, the collection and the owning document.
 */
#include "cloud/firestore/api/document_store.h"

namespace firestore {

QString DocumentSnapshot::id() const
{
    // Without a slash the index is -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DocumentSnapshot::parentPath() const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString DocumentSnapshot::parentDocumentPath() const
{
    const QString collection = parentPath();
    // For "orders/5" the collection is "orders", which has no slash, so the result is empty.
    const qsizetype slash = collection.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : collection.left(slash);
}

}  // namespace firestore
