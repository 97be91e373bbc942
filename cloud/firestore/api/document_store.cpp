/*
 * Cuts a snapshot's path at its last slash to get the id and the parent paths, and decides whether
 * a write's condition holds for the version a document has now.
 */
#include "cloud/firestore/api/document_store.h"

namespace firestore {

QString DocumentSnapshot::id() const
{
    // Without a slash, lastIndexOf() gives -1 and mid(0) returns the whole path.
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
    const qsizetype slash = collection.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : collection.left(slash);
}

Error checkPrecondition(const Precondition& precondition, const std::optional<Timestamp>& current, const QString& path)
{
    const bool exists = current.has_value();
    // The codes Cloud Firestore answers with.
    if (precondition.exists && *precondition.exists != exists)
        return exists ? Error{ErrorCode::AlreadyExists, QStringLiteral("the document %1 already exists").arg(path)}
                      : Error{ErrorCode::NotFound, QStringLiteral("no document %1").arg(path)};
    // Reached once the existence condition is met or absent, so a missing document with only an
    // updateTime condition gives FailedPrecondition, not NotFound.
    if (precondition.updateTime && (!exists || *current != *precondition.updateTime))
        return Error{ErrorCode::FailedPrecondition,
                     QStringLiteral("the document %1 changed since it was read").arg(path)};
    return {};
}

}  // namespace firestore
