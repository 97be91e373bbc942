#pragma once

#include "cloud/auth/auth_backend.h"

#include <QObject>

// The application's only door to sign-in. It passes calls to the host's sign-in backend, trims
// e-mail addresses on the way, and turns a staff member's login and venue into the address of the
// staff account. It keeps no state of its own: the signed-in user is the backend's. Every failure
// of the backend reaches the caller unchanged (code and message); callers set their own time limits.
class AuthService : public QObject {
    Q_OBJECT

public:
    // backend may be null when the host offers no sign-in; every call then fails.
    explicit AuthService(AuthBackend* backend, QObject* parent = nullptr);
    ~AuthService() override;

    std::optional<AuthUser> currentUser() const;
    // The backend's stream of sign-in states: the current one soon after, then every change.
    AuthStateRegistration authStateChanges(AuthStateCallback callback) const;

    QCoro::Task<AuthResult<UserCredential>> signInOwner(QString email, QString password);
    QCoro::Task<AuthResult<UserCredential>> signInEmployee(QString login, QString cafeId, QString password);
    // Creates the owner's account (signed in at once), then asks for the address-verification
    // e-mail. The account exists either way, so a failure of the sending does not fail the call:
    // verificationSent() tells whether the e-mail went out.
    QCoro::Task<AuthResult<UserCredential>> registerOwner(QString email, QString password);
    bool verificationSent() const { return verificationSent_; }
    // Whether verification and password-reset e-mails are really sent (not in embedded mode).
    bool sendsEmail() const;
    QCoro::Task<AuthError> sendPasswordReset(QString email);
    // The signed-in user's new password, after the current one is checked (local accounts only;
    // a cloud account changes it through the reset e-mail).
    QCoro::Task<AuthError> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<void> signOut();

    // The sign-in address of a staff member: see cloud/auth/staff_email.h.
    static QString employeeEmail(const QString& login, const QString& cafeId);
    // The deployment's domain of staff addresses, shared with the function that creates them.
    static QString staffEmailDomain();

signals:
    // The same states as authStateChanges, for waiting with a time limit.
    void authStateChanged(const std::optional<AuthUser>& user);

private:
    static AuthError unavailable();

    AuthBackend* backend_;
    bool verificationSent_ = false;
    AuthStateRegistration stateRegistration_;
};
