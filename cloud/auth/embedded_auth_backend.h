#pragma once

#include "cloud/auth/auth_backend.h"
#include "cloud/auth/auth_state_listeners.h"
#include "cloud/auth/local_accounts.h"
#include "cloud/auth/session_file.h"

// Sign-in for a register that runs without a Firebase project: the local accounts of the data
// folder, with the same calls and error codes as Firebase Authentication. The signed-in user is
// remembered in the session file and signed in again at the next start while the account exists.
// A register has no mail server: the verification and password-reset e-mails are not sent; both
// calls complete without effect.
class EmbeddedAuthBackend : public AuthBackend {
public:
    // The account file and the session file, both in the data folder.
    static QString accountsFile(const QString& dataDirectory);
    static QString sessionFile(const QString& dataDirectory);

    EmbeddedAuthBackend(QString accountsFile, QString sessionFile);
    ~EmbeddedAuthBackend() override;

    // False (with the reason) when the account file could not be opened; every call then fails.
    bool isOpen() const { return open_; }
    QString openError() const { return openError_; }

    std::optional<AuthUser> currentUser() const override;
    AuthStateRegistration addAuthStateListener(AuthStateCallback callback) override;
    QCoro::Task<AuthResult<UserCredential>> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<AuthResult<UserCredential>> createUserWithEmailAndPassword(QString email, QString password) override;
    // A register has no mail server: both calls below complete and send nothing.
    bool sendsEmail() const override { return false; }
    QCoro::Task<AuthError> sendEmailVerification() override;
    QCoro::Task<AuthError> sendPasswordResetEmail(QString email) override;
    QCoro::Task<AuthError> changePassword(QString currentPassword, QString newPassword) override;
    void signOut() override;
    // A token of the local session; nothing checks it, it stands where the cloud has its ID token.
    QCoro::Task<AuthResult<QString>> getIdToken(bool forceRefresh = false) override;

private:
    AuthResult<UserCredential> startSession(const AuthResult<AuthUser>& account);
    AuthError notOpenError() const;

    LocalAccounts accounts_;
    bool open_ = false;
    QString openError_;
    SessionFile sessionFile_;
    std::optional<AuthUser> user_;
    QString sessionToken_;
    AuthStateListeners listeners_;
};
