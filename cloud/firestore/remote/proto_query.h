#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/remote/remote_settings.h"

#include "google/firestore/v1/firestore.pb.h"

// Our queries as the protocol's structured queries: the parent resource (the database's
// documents root or a document under it), one collection (or all descendants named so), the
// filters joined by AND, the orders and the limit. Equality with null or NaN becomes the unary
// IS_NULL / IS_NAN filters (and their negations), as the protocol requires.
namespace firestore::remote {

bool toProtoQuery(const QuerySpec& query, const DatabaseId& database, google::firestore::v1::Target::QueryTarget* out,
                  QString* error);

}  // namespace firestore::remote
