#pragma once

#include "cloud/firestore/api/document_store.h"

// The marker of a write batch: a small empty document of its own that the batch creates
// (create-only) in the same atomic Commit. Whether a batch whose answer was lost was applied is
// then a question the server answers exactly: the batch was applied if and only if its marker
// exists; and a resend of an applied batch fails on the marker as a whole, so it never counts
// twice. Markers of acknowledged batches are deleted afterwards (swept).
//
// Only batches that must not apply twice carry one; the others are resent as they are.
namespace firestore::cloud {

// The collection of markers, under the root document of the batch's first write (the venue's
// document), so that whoever may write the batch may write its marker.
inline const QString kMarkerCollection = QStringLiteral("batchMarkers");

// Applying the batch a second time would change the documents (an increment) or fail (a create
// of a document that the first one made, telling the caller a landed write was refused).
bool needsMarker(const QList<Write>& writes);

// A new marker path for the batch, with a random id of its own.
QString newMarkerPath(const QList<Write>& writes);

// The create of the marker, as it goes into the Commit.
Write markerWrite(const QString& markerPath);

// Whether the write is the marker of its batch (the queue stores it last in the batch).
bool isMarkerWrite(const Write& write);

}  // namespace firestore::cloud
