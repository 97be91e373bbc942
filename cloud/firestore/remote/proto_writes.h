#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/remote/remote_settings.h"

#include "google/firestore/v1/write.pb.h"

// Our writes as the protocol's Write messages, the way Firestore's own clients build them:
//   Set     update with every field, no mask (the document is replaced);
//   Merge   update masked to the leaf field paths of the data (nested maps merge);
//   Update  update masked to the given dotted paths, precondition "exists";
//   Create  like Set, precondition "does not exist";
//   Delete  delete.
// Sentinels become update_transforms (increment, request time) or, for deleteField(), a masked
// path without a value (Merge and Update only; the other kinds refuse it).
namespace firestore::remote {

bool toProtoWrite(const Write& write, const DatabaseId& database, google::firestore::v1::Write* out,
                  QString* error);

}  // namespace firestore::remote
