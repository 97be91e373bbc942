/*
 * Keeps e-mail and password accounts in one SQLite table and answers sign-up, sign-in and password
 * changes with an AuthUser or an AuthError. open() has to succeed first, because the queries run
 * on the db_ handle it sets. Each coroutine lower-cases the e-mail, runs the quick refusal checks,
 * hands the slow hashing to runInBackground and then goes back to the table. The table can change
 * during that wait, so the writing statements settle the outcome, not the earlier checks. db_ is
 * used after the wait, so the object must outlive its unfinished tasks.
 */
#include "cloud/auth/local_accounts.h"

#include "cloud/auth/background_task.h"
#include "cloud/auth/password_hash.h"
#include "cloud/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sodium.h>
#include <sqlite3.h>

namespace {

// Counted in Unicode code points by refusalOfNewPassword(), whose message spells out the same 6
// and has to change with it.
constexpr int kMinPasswordLength = 6;

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves stmt_ null. step() turns that into SQLITE_ERROR, so callers have one
    // failure path, and sqlite3_finalize ignores a null.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read by text() count from 0.
    Statement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone when bind() returns,
        // before step() runs.
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, qint64 n)
    {
        sqlite3_bind_int64(stmt_, index, n);
        return *this;
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    QString text(int column) const
    {
        // Meaningful only after step() returned SQLITE_ROW. The text is fetched before its length,
        // because the fetch may convert the value and the length must be that of the UTF-8 form.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Firebase-style user ids: 28 letters and digits from a secure source.
QString newUid()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    // The size of the array includes the closing NUL, so 63 - 1 leaves 62 choices, indexes 0 to
    // 61. randombytes_uniform draws them without the bias of a plain modulo.
    for (int i = 0; i < 28; ++i)
        uid.append(QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]));
    return uid;
}

QString normalizedEmail(const QString& email)
{
    return email.toLower();
}

}  // namespace

LocalAccounts::~LocalAccounts()
{
    // A null db_ is accepted here. Statements are locals of the methods and none lives across a
    // co_await, so none is left to keep the connection busy.
    sqlite3_close(db_);
}

bool LocalAccounts::open(const QString& file, QString* error)
{
    // A repeated start returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) {
        if (error)
            *error = QStringLiteral("libsodium failed to start");
        return false;
    }
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The file holds password hashes: for the user only, before anything is written to it.
    privatefiles::makeFile(file);
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        // SQLite usually hands out a handle even when opening fails: it carries the message read
        // above and still has to be closed. Resetting db_ keeps the destructor from closing it a
        // second time.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // Runs on every open, so the table is created only when missing. insert() relies on UNIQUE for
    // the e-mail when two sign-ups race.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS accounts ("
        " uid TEXT PRIMARY KEY,"
        " email TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL,"
        " created_at INTEGER NOT NULL);";
    char* message = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool LocalAccounts::isValidEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)*$)"));
    return pattern.match(email).hasMatch();
}

AuthError LocalAccounts::refusalOfNewAccount(const QString& email, const QString& password) const
{
    if (!isValidEmail(email))
        return makeAuthError(autherror::kInvalidEmail, QStringLiteral("INVALID_EMAIL"));
    if (const AuthError weak = refusalOfNewPassword(password); !weak.ok())
        return weak;
    // An early answer that spares the slow hashing; the UNIQUE column still decides in insert().
    if (findByEmail(email))
        return makeAuthError(autherror::kEmailAlreadyInUse, QStringLiteral("EMAIL_EXISTS"));
    return {};
}

AuthError LocalAccounts::refusalOfNewPassword(const QString& password)
{
    if (password.isEmpty())
        return makeAuthError(autherror::kMissingPassword, QStringLiteral("MISSING_PASSWORD"));
    // toUcs4 counts code points, not UTF-16 units: three emoji of two units each make 6 units but
    // count as 3, and are refused.
    if (password.toUcs4().size() < kMinPasswordLength)
        return makeAuthError(autherror::kWeakPassword,
                             QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
    return {};
}

// Binds the e-mail as given, so it must arrive lower-cased, as create() passes it.
AuthResult<AuthUser> LocalAccounts::insert(const QString& email, const QByteArray& passwordHash)
{
    AuthResult<AuthUser> result;
    // hashPassword() reports failure with an empty array, which must not be stored as a hash.
    if (passwordHash.isEmpty()) {
        result.error = makeAuthError(autherror::kInternalError, QStringLiteral("password hashing failed"));
        return result;
    }
    result.value = AuthUser{newUid(), email};
    Statement insert(db_, "INSERT INTO accounts(uid, email, password_hash, created_at) VALUES(?, ?, ?, ?)");
    insert.bind(1, result.value.uid).bind(2, email).bind(3, QString::fromLatin1(passwordHash));
    insert.bind(4, QDateTime::currentMSecsSinceEpoch());
    const int rc = insert.step();
    if (rc == SQLITE_CONSTRAINT)  // the same e-mail was taken while the password was hashed
        result.error = makeAuthError(autherror::kEmailAlreadyInUse, QStringLiteral("EMAIL_EXISTS"));
    else if (rc != SQLITE_DONE)
        result.error = makeAuthError(autherror::kInternalError, QString::fromUtf8(sqlite3_errmsg(db_)));
    // The user was filled in before the INSERT; clearing it keeps a refused result from carrying a
    // uid that is not in the table.
    if (!result.ok())
        result.value = {};
    return result;
}

// The order decides the code: an empty password for an unknown address gives missing-password, not
// user-not-found.
AuthError LocalAccounts::refusalOfSignIn(const QString& email, const QString& password) const
{
    if (!isValidEmail(email))
        return makeAuthError(autherror::kInvalidEmail, QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty())
        return makeAuthError(autherror::kMissingPassword, QStringLiteral("MISSING_PASSWORD"));
    if (!findByEmail(email))
        return makeAuthError(autherror::kUserNotFound, QStringLiteral("EMAIL_NOT_FOUND"));
    return {};
}

// The coroutines only wait; the checks and the results are built by the plain functions above.
// The work handed to runInBackground is a named variable: GCC 12 destroyed a temporary closure
// passed inside co_await twice (its captured password included).
QCoro::Task<AuthResult<AuthUser>> LocalAccounts::create(QString email, QString password)
{
    const QString normalized = normalizedEmail(email);
    AuthResult<AuthUser> result;
    result.error = refusalOfNewAccount(normalized, password);
    if (!result.ok())
        co_return result;
    // The closure holds its own copy of the password and no pointer to this object, so the
    // background work never touches db_.
    auto hashing = [password] { return hashPassword(password); };
    const QByteArray hash = co_await runInBackground(hashing);
    co_return insert(normalized, hash);
}

QCoro::Task<AuthResult<AuthUser>> LocalAccounts::verify(QString email, QString password)
{
    const QString normalized = normalizedEmail(email);
    AuthResult<AuthUser> result;
    result.error = refusalOfSignIn(normalized, password);
    if (!result.ok())
        co_return result;
    // Read before the wait, so the check runs against the hash of this moment. An empty result
    // makes verifyPassword() return false, which ends as wrong-password.
    const QByteArray hash = passwordHashOf(normalized);
    auto checking = [hash, password] { return verifyPassword(hash, password); };
    const bool matches = co_await runInBackground(checking);
    if (matches)
        result.value = findByEmail(normalized).value_or(AuthUser{});
    else
        result.error = makeAuthError(autherror::kWrongPassword, QStringLiteral("INVALID_PASSWORD"));
    co_return result;
}

QCoro::Task<AuthError> LocalAccounts::changePassword(QString email, QString currentPassword, QString newPassword)
{
    const QString normalized = normalizedEmail(email);
    if (const AuthError refused = refusalOfSignIn(normalized, currentPassword); !refused.ok())
        co_return refused;
    // Comes before the slow check, so a wrong current password together with a three-letter new
    // one gives weak-password.
    if (const AuthError weak = refusalOfNewPassword(newPassword); !weak.ok())
        co_return weak;
    const QByteArray hash = passwordHashOf(normalized);
    auto checking = [hash, currentPassword] { return verifyPassword(hash, currentPassword); };
    const bool matches = co_await runInBackground(checking);
    if (!matches)
        co_return makeAuthError(autherror::kWrongPassword, QStringLiteral("INVALID_PASSWORD"));
    // Starts only after the current password matched, so a failed attempt costs one slow operation
    // instead of two.
    auto hashing = [newPassword] { return hashPassword(newPassword); };
    const QByteArray newHash = co_await runInBackground(hashing);
    co_return storePasswordHash(normalized, newHash);
}

std::optional<AuthUser> LocalAccounts::findByUid(const QString& uid) const
{
    Statement select(db_, "SELECT uid, email FROM accounts WHERE uid = ?");
    select.bind(1, uid);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return AuthUser{select.text(0), select.text(1)};
}

std::optional<AuthUser> LocalAccounts::findByEmail(const QString& email) const
{
    Statement select(db_, "SELECT uid, email FROM accounts WHERE email = ?");
    // Callers outside the class may pass any case; lower-casing an already normalized address
    // again changes nothing.
    select.bind(1, normalizedEmail(email));
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return AuthUser{select.text(0), select.text(1)};
}

bool LocalAccounts::remove(const QString& uid)
{
    Statement erase(db_, "DELETE FROM accounts WHERE uid = ?");
    erase.bind(1, uid);
    // A DELETE that matches no row also ends with SQLITE_DONE, so the row count tells whether the
    // uid existed.
    return erase.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

QByteArray LocalAccounts::passwordHashOf(const QString& email) const
{
    Statement select(db_, "SELECT password_hash FROM accounts WHERE email = ?");
    select.bind(1, normalizedEmail(email));
    if (select.step() != SQLITE_ROW)
        return {};
    // The hash text is plain ASCII, so Latin-1 in both directions keeps it byte for byte.
    return select.text(0).toLatin1();
}

AuthError LocalAccounts::storePasswordHash(const QString& email, const QByteArray& passwordHash)
{
    if (passwordHash.isEmpty())
        return makeAuthError(autherror::kInternalError, QStringLiteral("password hashing failed"));
    Statement update(db_, "UPDATE accounts SET password_hash = ? WHERE email = ?");
    // The e-mail is not lower-cased here; changePassword() has done it.
    update.bind(1, QString::fromLatin1(passwordHash)).bind(2, email);
    if (update.step() != SQLITE_DONE)
        return makeAuthError(autherror::kInternalError, QString::fromUtf8(sqlite3_errmsg(db_)));
    // SQLite counts matched rows even when the new value equals the old one, so 0 means that no
    // row has this e-mail.
    if (sqlite3_changes(db_) == 0)  // removed while the passwords were checked
        return makeAuthError(autherror::kUserNotFound, QStringLiteral("EMAIL_NOT_FOUND"));
    return {};
}
