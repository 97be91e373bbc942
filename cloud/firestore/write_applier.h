#pragma once

#include "cloud/firestore/api/document_store.h"

#include <optional>

namespace firestore {

// Applies one write to a document, as the database does, without touching any storage: the
// embedded store commits with it, and a backend with a server uses it to show pending writes on
// top of the server's version (latency compensation).
//
// `base` is the document before the write (nullopt: it does not exist); the result is the
// document after it (nullopt: deleted). The write must have passed validateWrite().
// - Set replaces the document; Create does too, but fails with AlreadyExists on an existing one.
// - Merge changes only the given leaf fields (maps merge key by key, arrays and empty maps are
//   set whole) and creates a missing document.
// - Update sets the given dotted field paths and fails with NotFound on a missing document.
// - Sentinels: an increment adds to the current number (a missing or non-number field counts as
//   0 of the operand's type; integer + integer saturates at the 64-bit range, anything with a
//   double gives a double); a server timestamp takes `now`; deleteField() removes the field.
Result<std::optional<Document>> applyWrite(const std::optional<Document>& base, const Write& write, Timestamp now);

}  // namespace firestore
