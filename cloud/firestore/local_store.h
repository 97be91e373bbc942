#pragma once

#include "cloud/firestore/document_view.h"
#include "cloud/firestore/sqlite_statement.h"

#include <QHash>
#include <memory>

namespace firestore {

// The SQLite file of the store: the remote documents (in embedded mode the only version of each
// document) with an index by collection and by collection id, a change log that other processes
// sharing the file read to learn what changed, and the table of pending write batches that a
// backend with a server fills (embedded writes go straight to the documents).
//
// Every write is one transaction that holds the file's write lock. Commits use WAL with
// synchronous=NORMAL: a committed write survives a crash of the program at once and a power
// loss once WalSyncer has flushed the WAL file. Used on the thread that opened it.
class LocalStore : public DocumentView {
public:
    // Opens or creates the file. A file that is not a database of this program, is damaged or
    // cannot be read gives an error; it is never replaced or truncated.
    static std::unique_ptr<LocalStore> open(const QString& databaseFile, Error* error);
    ~LocalStore() override;

    Result<std::optional<StoredDocument>> readDocument(const QString& path) override;
    Result<QList<StoredDocument>> readCollection(const QuerySpec& query) override;

    // One write transaction: begin, any number of puts and removes (each logged as a change),
    // then commit or roll back.
    Error beginWrite();
    Error putDocument(const QString& path, const QByteArray& encoded, qint64 updateTimeMicros);
    Error removeDocument(const QString& path);
    Error commitWrite();
    void rollbackWrite();

    // The last sequence number of the change log (0 when it is empty).
    Result<qint64> lastSequence();

    // SQLite's data_version: changes when another connection commits to the file.
    Result<qint64> dataVersion();

    struct Changes {
        QStringList documentPaths;  // in the order written, may repeat
        qint64 lastSequence = 0;
        bool complete = true;  // false when older entries were already trimmed away
    };
    Result<Changes> changesSince(qint64 sequence);

    QString fileName() const { return fileName_; }
    // The connection, for a backend that keeps its own tables in the same file.
    sqlite3* connection() const { return db_; }

private:
    LocalStore(sqlite3* db, QString fileName);
    Error prepare();
    Error execute(const char* sql);
    Error lastError(const QString& what, int rc) const;
    Result<StoredDocument> readRow(SqliteStatement& statement);

    sqlite3* db_;
    QString fileName_;
    int commitsSinceTrim_ = 0;
    QHash<QString, StoredDocument> cache_;
    SqliteStatement readDocument_;
    SqliteStatement readCollection_;
    SqliteStatement readGroup_;
    SqliteStatement readGroupUnder_;
    SqliteStatement putDocument_;
    SqliteStatement removeDocument_;
    SqliteStatement logChange_;
    SqliteStatement lastSequence_;
    SqliteStatement firstSequence_;
    SqliteStatement changesSince_;
    SqliteStatement dataVersion_;
    SqliteStatement begin_;
    SqliteStatement commit_;
    SqliteStatement rollback_;
};

}  // namespace firestore
