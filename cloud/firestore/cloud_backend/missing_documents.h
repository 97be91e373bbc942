#pragma once

#include "cloud/firestore/api/error.h"
#include "cloud/firestore/sqlite_statement.h"

#include <QList>
#include <QSet>
#include <memory>

namespace firestore::cloud {

// The documents the server said do not exist (a read found none, a document listener lost its
// document), until the server shows a version of one again. Offline, a read of such a document
// answers "does not exist" instead of "unknown": a staff member's register must learn offline
// that its user owns no venue. A document that only left a query's result is not known to be
// missing and is not remembered.
//
// Table missing_documents in the cache's file, changed inside the cache's write transactions;
// the paths are also kept in memory, updated once the transaction commits.
class MissingDocuments {
public:
    // Creates the table when missing and loads it. nullptr with an error when the file cannot be read.
    static std::unique_ptr<MissingDocuments> load(sqlite3* db, Error* error);

    // Inside the caller's write transaction.
    Error remember(const QString& path);
    Error forget(const QString& path);
    // The caller's transaction ended: what it remembered and forgot counts, or not.
    void committed();
    void rolledBack() { staged_.clear(); }

    bool contains(const QString& path) const { return paths_.contains(path); }

private:
    explicit MissingDocuments(sqlite3* db) : db_(db) {}
    Error lastError(const QString& what) const;

    sqlite3* db_;
    SqliteStatement insert_;
    SqliteStatement delete_;
    QSet<QString> paths_;
    QList<std::pair<QString, bool>> staged_;  // path, missing
};

}  // namespace firestore::cloud
