#pragma once

#include "cloud/firestore/api/document_store.h"

// Checks of what callers hand to a DocumentStore. Both the reference classes and the backends
// run them, so a bad request is refused the same way whichever path it takes, before anything is
// written.
namespace firestore {

// Checks the path and the data of a write and brings its values to the stored types in place.
Error validateWrite(Write& write);

// Checks the query's paths, field paths and filter values; brings the values to stored types.
Error validateQuery(QuerySpec& query);

}  // namespace firestore
