/*
 * Keeps documents as encoded bytes in an SQLite file, with a change log from which other processes
 * learn which paths were written. Opening checks the file, creates the tables and prepares the
 * statements that the reads and writes then reuse. A write runs as beginWrite, any number of puts
 * and removals, then commitWrite or rollbackWrite, so that documents and their log entries land
 * together. Reads pass their rows through one decoder with an in-memory cache keyed by path. A
 * reader in another process remembers a log sequence and asks for the paths logged after it.
 */
#include "cloud/firestore/local_store.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/value_codec.h"
#include "cloud/private_files.h"

namespace firestore {

namespace {

constexpr int kSchemaVersion = 1;
// Other processes read the change log from where they stopped; entries older than this many
// are dropped (a reader that fell that far behind re-reads everything it listens to).
constexpr qint64 kChangeLogKept = 10000;
// Counted in commits of this object, not in log entries, so between two trims the log grows past
// kChangeLogKept.
constexpr int kTrimEvery = 500;
// Decoded documents kept in memory; beyond this the cache starts over.
constexpr qsizetype kCachedDocuments = 200000;

// Runs on each open, so the statements leave existing tables alone. AUTOINCREMENT never gives out
// a seq twice, even after old rows are deleted; a reader's remembered sequence depends on that.
// Paths compare byte by byte, SQLite's default for TEXT, which the range search in readGroupUnder_
// needs.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS remote_documents (
    path TEXT PRIMARY KEY NOT NULL,
    parent_path TEXT NOT NULL,
    collection_id TEXT NOT NULL,
    data BLOB NOT NULL,
    update_time INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS remote_documents_by_collection ON remote_documents (parent_path);
CREATE INDEX IF NOT EXISTS remote_documents_by_group ON remote_documents (collection_id, path);
CREATE TABLE IF NOT EXISTS change_log (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    document_path TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS mutation_queue (
    batch_id INTEGER PRIMARY KEY AUTOINCREMENT,
    local_write_time INTEGER NOT NULL,
    writes BLOB NOT NULL
);
)sql";

// Sorts SQLite's result codes into the store's error codes.
ErrorCode codeFor(int rc)
{
    // An extended code carries its primary code in the low byte: SQLITE_IOERR_READ is 266, and 266
    // & 0xFF is 10, SQLITE_IOERR.
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorCode::DataLoss;
    case SQLITE_FULL:
        return ErrorCode::ResourceExhausted;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return ErrorCode::Unavailable;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return ErrorCode::PermissionDenied;
    default:
        return ErrorCode::Internal;
    }
}

}  // namespace

// Returns null and fills *error on failure; on success *error is left untouched. The order
// matters: the damage and version checks come before the journal mode and the schema, which write
// to the file.
std::unique_ptr<LocalStore> LocalStore::open(const QString& databaseFile, Error* error)
{
    // The venue's data (PIN hashes, client phones) is the user's only; SQLite gives its -wal and
    // -shm files the mode of the database file.
    privatefiles::makeFile(databaseFile);
    // Companions left from an earlier run already have a mode of their own, so they are handled
    // one by one.
    for (const char* companion : {"-wal", "-shm"})
        if (QFileInfo::exists(databaseFile + QLatin1String(companion)))
            privatefiles::makeFile(databaseFile + QLatin1String(companion));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The store takes the handle before rc is looked at: SQLite usually returns one even when
    // opening fails, and it must still be closed. Each early return below closes it through the
    // destructor.
    std::unique_ptr<LocalStore> store(new LocalStore(db, databaseFile));
    if (rc != SQLITE_OK) {
        *error = store->lastError(QStringLiteral("cannot open the database"), rc);
        return nullptr;
    }
    // Waits up to 5000 ms for another process's lock before a call gives up with SQLITE_BUSY. It
    // is set first so that the checks below wait too.
    sqlite3_busy_timeout(db, 5000);

    // Check the file before anything is written to it, so that a damaged file stays as it was.
    {
        // A sound file gives a single row "ok"; otherwise the rows describe problems, and the
        // first goes into the message. The enclosing block ends the statement before the journal
        // mode changes, which SQLite refuses while a read is open.
        SqliteStatement check(db, "PRAGMA quick_check");
        if (!check.isValid()) {
            *error = store->lastError(QStringLiteral("the file is not a readable database"), sqlite3_errcode(db));
            return nullptr;
        }
        const int stepRc = check.step();
        if (stepRc != SQLITE_ROW) {
            *error = store->lastError(QStringLiteral("the file is not a readable database"), stepRc);
            return nullptr;
        }
        if (check.text(0) != QLatin1String("ok")) {
            *error = Error{ErrorCode::DataLoss, QStringLiteral("the database %1 is damaged: %2").arg(databaseFile, check.text(0))};
            return nullptr;
        }
    }
    {
        SqliteStatement version(db, "PRAGMA user_version");
        if (!version.isValid() || version.step() != SQLITE_ROW) {
            *error = store->lastError(QStringLiteral("cannot read the schema version"), sqlite3_errcode(db));
            return nullptr;
        }
        // A new file reads as 0 and passes, as does 1; a file marked 2 is turned away before its
        // tables are touched.
        if (version.integer(0) > kSchemaVersion) {
            *error = Error{ErrorCode::FailedPrecondition,
                           QStringLiteral("the database %1 was written by a newer version of the program").arg(databaseFile)};
            return nullptr;
        }
    }
    // Listeners read whole collections again on every change (a venue's receipts run to tens of
    // thousands): a page cache of 64 MiB keeps them in memory instead of the default 2 MiB.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA cache_size=-65536"}) {
        if (Error e = store->execute(pragma); !e.ok()) {
            *error = e;
            return nullptr;
        }
    }
    // Takes the write lock at once, so two processes opening a new file create the schema one
    // after the other. The user_version is part of the transaction, so a file never carries the
    // number without the tables.
    if (Error e = store->execute("BEGIN IMMEDIATE"); !e.ok()) {
        *error = e;
        return nullptr;
    }
    Error schemaError = store->execute(kSchema);
    if (schemaError.ok())
        schemaError = store->execute("PRAGMA user_version=1");
    if (schemaError.ok())
        schemaError = store->execute("COMMIT");
    if (!schemaError.ok()) {
        // schemaError already holds its message, so the rollback can't replace it with its own
        // outcome.
        store->execute("ROLLBACK");
        *error = schemaError;
        return nullptr;
    }
    static_assert(kSchemaVersion == 1, "update the user_version written above");
    // Comes after the schema, because SQLite compiles a statement against tables that must exist.
    if (Error e = store->prepare(); !e.ok()) {
        *error = e;
        return nullptr;
    }
    return store;
}

LocalStore::LocalStore(sqlite3* db, QString fileName) : db_(db), fileName_(std::move(fileName)) {}

LocalStore::~LocalStore()
{
    // The statements must be finalized before the connection closes.
    readDocument_ = {};
    readCollection_ = {};
    readGroup_ = {};
    readGroupUnder_ = {};
    putDocument_ = {};
    removeDocument_ = {};
    logChange_ = {};
    lastSequence_ = {};
    firstSequence_ = {};
    changesSince_ = {};
    dataVersion_ = {};
    begin_ = {};
    commit_ = {};
    rollback_ = {};
    // After a failed open db_ may be null, which SQLite accepts here as nothing to close.
    sqlite3_close_v2(db_);
}

// Compiles the statements once for the life of the connection and stops at the first that fails.
// The four document reads must select path, data and update_time in this order, since readRow
// takes the columns by position.
Error LocalStore::prepare()
{
    const std::pair<SqliteStatement*, const char*> statements[] = {
        {&readDocument_, "SELECT path, data, update_time FROM remote_documents WHERE path = ?1"},
        {&readCollection_, "SELECT path, data, update_time FROM remote_documents WHERE parent_path = ?1"},
        {&readGroup_, "SELECT path, data, update_time FROM remote_documents WHERE collection_id = ?1"},
        // Every path below "P/" sorts in ["P/", "P0"): "0" follows "/" in byte order.
        {&readGroupUnder_, "SELECT path, data, update_time FROM remote_documents WHERE collection_id = ?1 AND path >= ?2 AND path < ?3"},
        {&putDocument_, "INSERT OR REPLACE INTO remote_documents (path, parent_path, collection_id, data, update_time) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&removeDocument_, "DELETE FROM remote_documents WHERE path = ?1"},
        {&logChange_, "INSERT INTO change_log (document_path) VALUES (?1)"},
        {&lastSequence_, "SELECT coalesce(max(seq), 0) FROM change_log"},
        {&firstSequence_, "SELECT coalesce(min(seq), 0) FROM change_log"},
        {&changesSince_, "SELECT seq, document_path FROM change_log WHERE seq > ?1 ORDER BY seq"},
        {&dataVersion_, "PRAGMA data_version"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const auto& [statement, sql] : statements) {
        *statement = SqliteStatement(db_, sql);
        if (!statement->isValid())
            return lastError(QStringLiteral("cannot prepare a statement"), sqlite3_errcode(db_));
    }
    return {};
}

// Runs SQL that needs no parameters, several statements in a row if given, and discards result
// rows. The error quotes at most the first 40 characters, which keeps the schema text out of
// messages.
Error LocalStore::execute(const char* sql)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return lastError(QStringLiteral("the database refused \"%1\"").arg(QLatin1String(sql).left(40).trimmed()), rc);
    return {};
}

// Must be called before anything else uses the connection, because SQLite keeps only the latest
// message. Without a connection the text comes from rc alone.
Error LocalStore::lastError(const QString& what, int rc) const
{
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    return Error{codeFor(rc), QStringLiteral("%1 (%2): %3").arg(what, fileName_, detail)};
}

// Expects a statement standing on a row and leaves it there; stepping and resetting are the
// caller's part.
Result<StoredDocument> LocalStore::readRow(SqliteStatement& statement)
{
    const QString path = statement.text(0);
    // Points into SQLite's own memory and holds only until the statement is stepped or reset,
    // hence the copy made below for a new document.
    const QByteArrayView bytes = statement.blobView(1);
    // Decoding is the expensive part of a read: a document whose bytes did not change since it
    // was last read is taken from the cache (its data is shared, not copied).
    const auto cached = cache_.constFind(path);
    // Comparing the bytes also catches entries made stale by this object's puts or by another
    // process, so neither has to clear the cache.
    if (cached != cache_.constEnd() && QByteArrayView(cached->encoded) == bytes) {
        StoredDocument document = *cached;
        // The same bytes may have been stored again with a later time, so the time comes from the
        // row.
        document.updateTimeMicros = statement.integer(2);
        return {std::move(document), {}};
    }
    StoredDocument document;
    document.path = path;
    document.encoded = bytes.toByteArray();
    document.updateTimeMicros = statement.integer(2);
    if (!codec::decodeDocument(document.encoded, &document.data))
        return {{}, Error{ErrorCode::DataLoss, QStringLiteral("the stored document %1 is damaged").arg(document.path)}};
    // The whole cache goes at once, with no record of what was used last; the document just
    // decoded becomes its first entry.
    if (cache_.size() >= kCachedDocuments)
        cache_.clear();
    cache_.insert(path, document);
    return {std::move(document), {}};
}

// A document that doesn't exist is no error: the value is empty and the error stays ok.
Result<std::optional<StoredDocument>> LocalStore::readDocument(const QString& path)
{
    readDocument_.reset().bind(1, path);
    const int rc = readDocument_.step();
    if (rc == SQLITE_DONE)
        return {std::nullopt, {}};
    if (rc != SQLITE_ROW)
        return {std::nullopt, lastError(QStringLiteral("cannot read %1").arg(path), rc)};
    Result<StoredDocument> row = readRow(readDocument_);
    // The path is the primary key, so no second row follows, but the statement would keep its read
    // open until reset. The row has been copied by now.
    readDocument_.reset();
    if (!row.ok())
        return {std::nullopt, row.error};
    return {std::move(row.value), {}};
}

// Uses only the query's parent path, collection id and allDescendants; filters, order and limit
// are left to the caller, and the rows come in no promised order.
Result<QList<StoredDocument>> LocalStore::readCollection(const QuerySpec& query)
{
    SqliteStatement* statement;
    if (!query.allDescendants) {
        statement = &readCollection_;
        statement->reset().bind(1, paths::join(query.parentPath, query.collectionId));
    } else if (query.parentPath.isEmpty()) {
        statement = &readGroup_;
        statement->reset().bind(1, query.collectionId);
    } else {
        statement = &readGroupUnder_;
        // For the parent "venues/7" the range runs from "venues/7/" up to but not including
        // "venues/70": "venues/7/receipts/1" is inside, "venues/70/receipts/1" is not.
        statement->reset().bind(1, query.collectionId).bind(2, query.parentPath + QLatin1Char('/')).bind(3, query.parentPath + QLatin1Char('0'));
    }
    QList<StoredDocument> documents;
    int rc;
    while ((rc = statement->step()) == SQLITE_ROW) {
        Result<StoredDocument> row = readRow(*statement);
        // One damaged document fails the whole read instead of being left out silently. The reset
        // ends the read that was cut short.
        if (!row.ok()) {
            statement->reset();
            return {{}, row.error};
        }
        documents.append(std::move(row.value));
    }
    if (rc != SQLITE_DONE)
        return {{}, lastError(QStringLiteral("cannot read the collection %1").arg(query.collectionId), rc)};
    return {std::move(documents), {}};
}

// Takes the write lock now, so waiting for another writer happens here and not halfway through the
// batch. SQLite doesn't nest transactions, so a second call before commit or rollback fails.
Error LocalStore::beginWrite()
{
    const int rc = begin_.reset().step();
    if (rc != SQLITE_DONE)
        return lastError(QStringLiteral("cannot start a write"), rc);
    return {};
}

// Belongs between beginWrite and commitWrite; outside them the document and its log entry would be
// committed separately. After an error the caller still has to roll back.
Error LocalStore::putDocument(const QString& path, const QByteArray& encoded, qint64 updateTimeMicros)
{
    const QString parent = paths::parent(path);
    // The collection id is the last segment of the parent: "venues/7/receipts/12" is stored under
    // "venues/7/receipts" with the id "receipts".
    putDocument_.reset().bind(1, path).bind(2, parent).bind(3, paths::lastSegment(parent)).bind(4, encoded).bind(5, updateTimeMicros);
    int rc = putDocument_.step();
    if (rc == SQLITE_DONE)
        rc = logChange_.reset().bind(1, path).step();
    if (rc != SQLITE_DONE)
        return lastError(QStringLiteral("cannot write %1").arg(path), rc);
    return {};
}

// Follows the same transaction rule as putDocument. Removing a path that isn't stored succeeds and
// is logged all the same.
Error LocalStore::removeDocument(const QString& path)
{
    // Frees the memory of a document that is going away. If the write is rolled back, the next
    // read just decodes it again.
    cache_.remove(path);
    int rc = removeDocument_.reset().bind(1, path).step();
    if (rc == SQLITE_DONE)
        rc = logChange_.reset().bind(1, path).step();
    if (rc != SQLITE_DONE)
        return lastError(QStringLiteral("cannot delete %1").arg(path), rc);
    return {};
}

// On failure the transaction has already been rolled back, so the caller must treat the whole
// batch as not written.
Error LocalStore::commitWrite()
{
    if (++commitsSinceTrim_ >= kTrimEvery) {
        commitsSinceTrim_ = 0;
        // With 10500 as the highest seq, rows up to 500 go and 501 to 10500 stay. It runs inside
        // the caller's transaction, so the trim and the batch succeed or fail together.
        const QByteArray trim = QByteArrayLiteral("DELETE FROM change_log WHERE seq <= (SELECT max(seq) FROM change_log) - ")
                                + QByteArray::number(kChangeLogKept);
        if (Error e = execute(trim.constData()); !e.ok()) {
            rollbackWrite();
            return e;
        }
    }
    const int rc = commit_.reset().step();
    if (rc != SQLITE_DONE) {
        // Taken before the rollback, which would overwrite SQLite's message.
        const Error e = lastError(QStringLiteral("cannot commit a write"), rc);
        rollbackWrite();
        return e;
    }
    return {};
}

void LocalStore::rollbackWrite()
{
    // Autocommit is off only while a transaction is open. SQLite ends one by itself after some
    // errors, such as a full disk, and a ROLLBACK would then fail.
    if (!sqlite3_get_autocommit(db_))
        rollback_.reset().step();
}

// The point from which a new reader can start; an empty log gives 0.
Result<qint64> LocalStore::lastSequence()
{
    const int rc = lastSequence_.reset().step();
    if (rc != SQLITE_ROW)
        return {0, lastError(QStringLiteral("cannot read the change log"), rc)};
    const qint64 sequence = lastSequence_.integer(0);
    lastSequence_.reset();
    return {sequence, {}};
}

// The number changes when another connection commits, not on this connection's own commits, so it
// is a cheap test before reading the log. It can be compared only with earlier values from this
// same connection.
Result<qint64> LocalStore::dataVersion()
{
    const int rc = dataVersion_.reset().step();
    if (rc != SQLITE_ROW)
        return {0, lastError(QStringLiteral("cannot read the data version"), rc)};
    const qint64 version = dataVersion_.integer(0);
    dataVersion_.reset();
    return {version, {}};
}

// Lists the paths logged after the given sequence, oldest first; a document written twice appears
// twice. When complete is false, the paths don't tell the whole story and the reader has to read
// everything again.
Result<LocalStore::Changes> LocalStore::changesSince(qint64 sequence)
{
    Changes changes;
    // With nothing new, the reader keeps its place.
    changes.lastSequence = sequence;
    int rc = firstSequence_.reset().step();
    if (rc != SQLITE_ROW)
        return {changes, lastError(QStringLiteral("cannot read the change log"), rc)};
    const qint64 first = firstSequence_.integer(0);
    firstSequence_.reset();
    changesSince_.reset().bind(1, sequence);
    while ((rc = changesSince_.step()) == SQLITE_ROW) {
        changes.lastSequence = changesSince_.integer(0);
        changes.documentPaths.append(changesSince_.text(1));
    }
    if (rc != SQLITE_DONE)
        return {changes, lastError(QStringLiteral("cannot read the change log"), rc)};
    // A reader that stopped at 40 needs entry 41: if the oldest kept is 41 nothing is lost, if it
    // is 45 then 41 to 44 were trimmed. With no newer entries there is nothing to miss.
    changes.complete = changes.documentPaths.isEmpty() || first <= sequence + 1;
    return {changes, {}};
}

}  // namespace firestore
