#pragma once

#include "cloud/firestore/api/error.h"

#include <QString>
#include <QStringList>

// Slash-separated paths of collections and documents: "cafes" is a collection, "cafes/abc" a
// document, "cafes/abc/products" a collection again. Collections have an odd number of segments,
// documents an even one.
namespace firestore::paths {

// The segments of a path; fails on an empty path or an empty, "." or ".." segment.
QStringList split(const QString& path, QString* error);

Error checkCollectionPath(const QString& path);
Error checkDocumentPath(const QString& path);
// A single segment (a document or collection id): not empty, not "." or "..", without "/".
Error checkId(const QString& id);

QString parent(const QString& path);       // "a/b/c" -> "a/b"; "a" -> ""
QString lastSegment(const QString& path);  // "a/b/c" -> "c"
QString join(const QString& parentPath, const QString& child);  // "" + "a" -> "a"

// Document names order segment by segment ("a/b" < "a-c/d"), as the database orders them.
int compare(const QString& a, const QString& b);

}  // namespace firestore::paths
