#pragma once

#include "cloud/auth/auth_types.h"

#include <QString>
#include <qcoro/qcorotask.h>

struct sqlite3;

// The sign-in accounts of the embedded mode: one SQLite file in the data folder, e-mail (stored
// lower-case, as Firebase does) and the libsodium hash of the password. Creating and checking
// follow Firebase's rules and error codes, so the application sees the same results in both modes.
class LocalAccounts {
public:
    LocalAccounts() = default;
    ~LocalAccounts();
    LocalAccounts(const LocalAccounts&) = delete;
    LocalAccounts& operator=(const LocalAccounts&) = delete;

    // Opens (or creates) the account file; false with the reason when it cannot.
    bool open(const QString& file, QString* error = nullptr);

    // A new account with a new user id; "invalid-email", "missing-password", "weak-password"
    // (under 6 characters) or "email-already-in-use" when refused.
    QCoro::Task<AuthResult<AuthUser>> create(QString email, QString password);
    // The account whose e-mail and password these are; "invalid-email", "missing-password",
    // "user-not-found" or "wrong-password" otherwise.
    QCoro::Task<AuthResult<AuthUser>> verify(QString email, QString password);

    // Replaces the password of the account after checking its current one; the refusals of
    // verify(), and "missing-password" or "weak-password" for the new one.
    QCoro::Task<AuthError> changePassword(QString email, QString currentPassword, QString newPassword);

    std::optional<AuthUser> findByUid(const QString& uid) const;
    std::optional<AuthUser> findByEmail(const QString& email) const;
    bool remove(const QString& uid);

    static bool isValidEmail(const QString& email);

private:
    AuthError refusalOfNewAccount(const QString& email, const QString& password) const;
    AuthError refusalOfSignIn(const QString& email, const QString& password) const;
    static AuthError refusalOfNewPassword(const QString& password);
    AuthResult<AuthUser> insert(const QString& email, const QByteArray& passwordHash);
    QByteArray passwordHashOf(const QString& email) const;
    AuthError storePasswordHash(const QString& email, const QByteArray& passwordHash);

    sqlite3* db_ = nullptr;
};
