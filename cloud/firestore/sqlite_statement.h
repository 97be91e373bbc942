/*
 * Owns one prepared statement and wraps the SQLite calls of a run: reset(), a bind() for each
 * parameter, step(), and the column readers while step() returns SQLITE_ROW. The connection is not
 * owned.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sqlite3.h>
#include <utility>

namespace firestore {

// A prepared SQLite statement, finalized when destroyed. Bind indexes start at 1.
class SqliteStatement {
public:
    SqliteStatement() = default;
    // If the SQL does not compile, SQLite leaves stmt_ null, which isValid() reports. The flag
    // tells SQLite that the statement will be kept and reused.
    SqliteStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr); }
    // Finalizing null does nothing, so empty and moved-from statements need no check.
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(SqliteStatement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
    SqliteStatement& operator=(SqliteStatement&& other) noexcept
    {
        // The statement held so far moves into other and is finalized with it.
        std::swap(stmt_, other.stmt_);
        return *this;
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }

    // Resets the statement for a new run and clears its bindings.
    SqliteStatement& reset()
    {
        // sqlite3_reset() keeps the bindings. Once they are cleared, a parameter that is not bound
        // again is NULL.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return *this;
    }
    SqliteStatement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when
        // bind() returns.
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqliteStatement& bind(int index, const QByteArray& blob)
    {
        sqlite3_bind_blob(stmt_, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqliteStatement& bind(int index, qint64 n)
    {
        sqlite3_bind_int64(stmt_, index, n);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }

    QString text(int column) const
    {
        // Fetch the text before its size: the call may convert the value to UTF-8 and so change
        // the byte count.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }
    QByteArray blob(int column) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }
    // Valid until the next step or reset.
    QByteArrayView blobView(int column) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QByteArrayView(data, sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace firestore
