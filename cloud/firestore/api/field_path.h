#pragma once

#include "cloud/firestore/api/values.h"

#include <QStringList>

// Dotted field paths inside a document: "loyalty.earnPct" names the key "earnPct" of the map
// under "loyalty".
namespace firestore::fields {

// The segments of a dotted path; fails on an empty path or an empty segment ("a..b").
QStringList parse(const QString& dotted, QString* error);

// The value at the path, or nullptr when a segment is missing or a parent is not a map. The
// pointer stays valid while the document is not changed.
const QVariant* find(const Document& document, const QStringList& path);

// Sets the value at the path, creating (or replacing non-map values by) the maps on the way.
void set(Document& document, const QStringList& path, const QVariant& value);

// Removes the value at the path; nothing happens when it is not there.
void remove(Document& document, const QStringList& path);

}  // namespace firestore::fields
