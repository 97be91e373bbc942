/*
 * Mirrors a table of paths in a SQLite file with a set in memory. load() creates the table and
 * fills the set; remember() and forget() change the table at once but only note the change in
 * staged_, and committed() replays those notes into paths_. So contains() answers from the last
 * committed state while a transaction is open, and each transaction has to end in committed() or
 * rolledBack().
 */
#include "cloud/firestore/cloud_backend/missing_documents.h"

#include <algorithm>
#include <utility>

namespace firestore::cloud {

std::unique_ptr<MissingDocuments> MissingDocuments::load(sqlite3* db, Error* error)
{
    std::unique_ptr<MissingDocuments> missing(new MissingDocuments(db));
    if (sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS missing_documents (path TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        *error = missing->lastError(QStringLiteral("cannot create the table of missing documents"));
        return nullptr;
    }
    missing->insert_ = SqliteStatement(db, "INSERT OR IGNORE INTO missing_documents (path) VALUES (?1)");
    missing->delete_ = SqliteStatement(db, "DELETE FROM missing_documents WHERE path = ?1");
    SqliteStatement select(db, "SELECT path FROM missing_documents");
    if (!missing->insert_.isValid() || !missing->delete_.isValid() || !select.isValid()) {
        *error = missing->lastError(QStringLiteral("cannot prepare the statements of missing documents"));
        return nullptr;
    }
    int rc;
    while ((rc = select.step()) == SQLITE_ROW)
        missing->paths_.insert(select.text(0));
    if (rc != SQLITE_DONE) {
        *error = missing->lastError(QStringLiteral("cannot read the missing documents"));
        return nullptr;
    }
    return missing;
}

Error MissingDocuments::remember(const QString& path)
{
    if (insert_.reset().bind(1, path).step() != SQLITE_DONE)
        return lastError(QStringLiteral("cannot remember that %1 is missing").arg(path));
    staged_.append({path, true});
    return {};
}

Error MissingDocuments::forget(const QString& path)
{
    // Most documents stored were never missing: the file is touched only for those that were.
    const bool known = paths_.contains(path) || std::any_of(staged_.cbegin(), staged_.cend(), [&](const auto& s) { return s.first == path; });
    // A path remembered earlier in the same transaction is only in staged_, not yet in paths_;
    // without the second test its new row would survive the forget.
    if (!known)
        return {};
    if (delete_.reset().bind(1, path).step() != SQLITE_DONE)
        return lastError(QStringLiteral("cannot forget that %1 was missing").arg(path));
    staged_.append({path, false});
    return {};
}

void MissingDocuments::committed()
{
    // Replayed in order, so the last word on a path wins: (p, true) then (p, false) leaves p out
    // of the set. The exchange empties staged_ for the next transaction.
    for (const auto& [path, missing] : std::exchange(staged_, {})) {
        if (missing)
            paths_.insert(path);
        else
            paths_.remove(path);
    }
}

Error MissingDocuments::lastError(const QString& what) const
{
    // Both texts go into one arg() call, so a path with %2 in it, inside `what`, is not taken for
    // a placeholder.
    return Error{ErrorCode::Unavailable, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db_)))};
}

}  // namespace firestore::cloud
