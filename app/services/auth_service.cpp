/*
 * Passes sign-in calls on to one AuthBackend, which may be null. Methods that report an outcome
 * then answer with unavailable(), while the queries give an empty or false value and signOut()
 * does nothing. The coroutines take their strings by value, as they can still be running after the
 * caller's own strings are gone.
 */
#include "app/services/auth_service.h"

#include "cloud/auth/staff_email.h"

#include <QDebug>

AuthService::AuthService(AuthBackend* backend, QObject* parent) : QObject(parent), backend_(backend)
{
    // The registration is kept in a member so that it lasts as long as this object, which the
    // listener captures.
    if (backend_)
        stateRegistration_ = backend_->addAuthStateListener(
            [this](const std::optional<AuthUser>& user) { emit authStateChanged(user); });
}

AuthService::~AuthService() = default;

std::optional<AuthUser> AuthService::currentUser() const
{
    return backend_ ? backend_->currentUser() : std::nullopt;
}

AuthStateRegistration AuthService::authStateChanges(AuthStateCallback callback) const
{
    if (!backend_)
        return {};
    return backend_->addAuthStateListener(std::move(callback));
}

QCoro::Task<AuthResult<UserCredential>> AuthService::signInOwner(QString email, QString password)
{
    if (!backend_)
        co_return AuthResult<UserCredential>{{}, unavailable()};
    // Only the address is trimmed; spaces may belong to a password.
    const QString trimmed = email.trimmed();
    co_return co_await backend_->signInWithEmailAndPassword(trimmed, password);
}

QCoro::Task<AuthResult<UserCredential>> AuthService::signInEmployee(QString login, QString cafeId, QString password)
{
    if (!backend_)
        co_return AuthResult<UserCredential>{{}, unavailable()};
    const QString email = employeeEmail(login, cafeId);
    co_return co_await backend_->signInWithEmailAndPassword(email, password);
}

QCoro::Task<AuthResult<UserCredential>> AuthService::registerOwner(QString email, QString password)
{
    if (!backend_)
        co_return AuthResult<UserCredential>{{}, unavailable()};
    // Cleared before the first wait, so a failed attempt cannot show the result of an earlier one.
    verificationSent_ = false;
    const QString trimmed = email.trimmed();
    AuthResult<UserCredential> created = co_await backend_->createUserWithEmailAndPassword(trimmed, password);
    if (!created.ok() || !created.value.user)
        co_return created;
    const AuthError sent = co_await backend_->sendEmailVerification();
    // A successful call is not enough: the flag also needs a backend that really sends e-mail.
    if (sent.ok())
        verificationSent_ = backend_->sendsEmail();
    else
        qWarning().noquote() << "verification e-mail not sent:" << sent.code;
    co_return created;
}

bool AuthService::sendsEmail() const
{
    return backend_ && backend_->sendsEmail();
}

QCoro::Task<AuthError> AuthService::sendPasswordReset(QString email)
{
    if (!backend_)
        co_return unavailable();
    const QString trimmed = email.trimmed();
    co_return co_await backend_->sendPasswordResetEmail(trimmed);
}

QCoro::Task<AuthError> AuthService::changePassword(QString currentPassword, QString newPassword)
{
    if (!backend_)
        co_return unavailable();
    co_return co_await backend_->changePassword(currentPassword, newPassword);
}

QCoro::Task<void> AuthService::signOut()
{
    if (backend_)
        backend_->signOut();
    // Makes this function a coroutine, as nothing else in it waits.
    co_return;
}

QString AuthService::employeeEmail(const QString& login, const QString& cafeId)
{
    return staffSignInEmail(login, cafeId, staffEmailDomain());
}

QString AuthService::staffEmailDomain()
{
    // QStringLiteral works at compile time, so the macro has to expand to a string literal.
    return QStringLiteral(TOLMARO_STAFF_EMAIL_DOMAIN);
}

AuthError AuthService::unavailable()
{
    return AuthError{QStringLiteral("unavailable"), QStringLiteral("Вход недоступен в этой сборке")};
}
