/*
 * Serves sign-in from the local account database and remembers the user in a session file. Sign-in
 * and sign-up let accounts_ do the check or the creation and pass its result to startSession(),
 * which sets the user and a new token, writes the file and notifies listeners. signOut() undoes
 * all of this. The constructor must open the database before it restores a user, and calls that
 * need the accounts return notOpenError() if that failed.
 */
#include "cloud/auth/embedded_auth_backend.h"

#include <QDir>
#include <QJsonObject>
#include <sodium.h>

namespace {

QString newSessionToken()
{
    // 32 random bytes become 64 hexadecimal characters, which can be stored in JSON as plain text.
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

}  // namespace

QString EmbeddedAuthBackend::accountsFile(const QString& dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("accounts.sqlite"));
}

QString EmbeddedAuthBackend::sessionFile(const QString& dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("local_session.json"));
}

EmbeddedAuthBackend::EmbeddedAuthBackend(QString accountsFile, QString sessionFile)
    : sessionFile_(std::move(sessionFile))
{
    open_ = accounts_.open(accountsFile, &openError_);
    if (!open_)
        return;
    // The remembered user comes back only while the account still exists.
    const QJsonObject saved = sessionFile_.read();
    const QString uid = saved.value(QStringLiteral("uid")).toString();
    const QString token = saved.value(QStringLiteral("token")).toString();
    if (uid.isEmpty() || token.isEmpty())
        return;
    // The user comes from the account record, not from the e-mail saved in the session file. The
    // saved token is kept, so it stays the same across restarts; if the account is gone, the stale
    // file is removed.
    user_ = accounts_.findByUid(uid);
    if (user_)
        sessionToken_ = token;
    else
        sessionFile_.remove();
}

EmbeddedAuthBackend::~EmbeddedAuthBackend() = default;

std::optional<AuthUser> EmbeddedAuthBackend::currentUser() const
{
    return user_;
}

AuthStateRegistration EmbeddedAuthBackend::addAuthStateListener(AuthStateCallback callback)
{
    return listeners_.add(std::move(callback), [this] { return user_; });
}

QCoro::Task<AuthResult<UserCredential>> EmbeddedAuthBackend::signInWithEmailAndPassword(QString email,
                                                                                        QString password)
{
    if (!open_)
        co_return AuthResult<UserCredential>{{}, notOpenError()};
    const AuthResult<AuthUser> account = co_await accounts_.verify(email, password);
    // A refused password also goes through startSession(), which passes the error on and leaves
    // the current session as it was.
    co_return startSession(account);
}

QCoro::Task<AuthResult<UserCredential>> EmbeddedAuthBackend::createUserWithEmailAndPassword(QString email,
                                                                                            QString password)
{
    if (!open_)
        co_return AuthResult<UserCredential>{{}, notOpenError()};
    const AuthResult<AuthUser> account = co_await accounts_.create(email, password);
    co_return startSession(account);
}

QCoro::Task<AuthError> EmbeddedAuthBackend::sendEmailVerification()
{
    if (!user_)
        co_return makeAuthError(autherror::kNoCurrentUser, QStringLiteral("no signed-in user"));
    co_return AuthError{};
}

QCoro::Task<AuthError> EmbeddedAuthBackend::sendPasswordResetEmail(QString email)
{
    // Firebase answers alike for known and unknown addresses; only a malformed one is refused.
    if (!LocalAccounts::isValidEmail(email.toLower()))
        co_return makeAuthError(autherror::kInvalidEmail, QStringLiteral("INVALID_EMAIL"));
    co_return AuthError{};
}

QCoro::Task<AuthError> EmbeddedAuthBackend::changePassword(QString currentPassword, QString newPassword)
{
    if (!open_)
        co_return notOpenError();
    if (!user_)
        co_return makeAuthError(autherror::kNoCurrentUser, QStringLiteral("no signed-in user"));
    // The account is found by the signed-in user's e-mail. Session and token stay as they are, so
    // the user remains signed in.
    co_return co_await accounts_.changePassword(user_->email, currentPassword, newPassword);
}

void EmbeddedAuthBackend::signOut()
{
    // The file and token are cleared even when nobody is signed in; listeners are told only if
    // there was a user.
    sessionFile_.remove();
    sessionToken_.clear();
    if (!user_)
        return;
    user_.reset();
    listeners_.notify(std::nullopt);
}

// The refresh flag has no effect: the token has no expiry and changes only with the next sign-in.
QCoro::Task<AuthResult<QString>> EmbeddedAuthBackend::getIdToken(bool)
{
    if (!user_)
        co_return AuthResult<QString>{{}, makeAuthError(autherror::kNoCurrentUser, QStringLiteral("no signed-in user"))};
    co_return AuthResult<QString>{sessionToken_, {}};
}

AuthResult<UserCredential> EmbeddedAuthBackend::startSession(const AuthResult<AuthUser>& account)
{
    if (!account.ok())
        return AuthResult<UserCredential>{{}, account.error};
    // Compared before user_ is overwritten. With nobody signed in the optional is empty and
    // differs from any account, so a first sign-in is reported; repeating it as the same user only
    // renews the token and the file.
    const bool changed = user_ != account.value;
    user_ = account.value;
    sessionToken_ = newSessionToken();
    sessionFile_.write(QJsonObject{
        {QStringLiteral("uid"), user_->uid},
        {QStringLiteral("email"), user_->email},
        {QStringLiteral("token"), sessionToken_},
    });
    if (changed)
        listeners_.notify(user_);
    return AuthResult<UserCredential>{UserCredential{user_}, {}};
}

AuthError EmbeddedAuthBackend::notOpenError() const
{
    return makeAuthError(autherror::kInternalError, QStringLiteral("account database unavailable: ") + openError_);
}
