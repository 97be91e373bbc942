#pragma once

#include "cloud/firestore/api/document_store.h"

#include <QByteArray>

// The stored form of a write batch in the mutation queue. Sentinels (increments, server
// timestamps, field deletions) are kept apart from the plain values with the keys that lead to
// them, so that the batch reads back exactly as it was queued.
namespace firestore::cloud {

QByteArray encodeBatch(const QList<Write>& writes);

// False when the bytes are not a batch of this format (a damaged row).
bool decodeBatch(const QByteArray& bytes, QList<Write>* writes);

}  // namespace firestore::cloud
