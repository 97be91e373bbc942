#pragma once

#include "cloud/firestore/api/values.h"

#include <QByteArray>

// The stored form of a document: a compact binary encoding that keeps every value's type
// (an integer stays an integer, 1.0 stays a double) and reads back exactly what was written.
// The format is versioned by its first byte and only ever extended, so files written by an
// older build stay readable. Equal documents encode to equal bytes (map keys are sorted), which
// the listeners use to see whether a result changed.
namespace firestore::codec {

QByteArray encodeDocument(const Document& document);

// False when the bytes are not a document of this format (a damaged row).
bool decodeDocument(const QByteArray& bytes, Document* document);

}  // namespace firestore::codec
