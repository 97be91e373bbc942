#pragma once

#include "cloud/auth/auth_backend.h"
#include "cloud/auth/auth_state_listeners.h"
#include "cloud/auth/session_file.h"

#include <QDateTime>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

// Firebase Authentication over its REST API (identity toolkit v1 for sign-in, sign-up and the
// e-mails, secure token v1 for refreshing the ID token). The refresh token of the signed-in user
// is kept in the session file, so the user is signed in again at the next start; the ID token
// lives in memory only and is refreshed on demand.
class CloudAuthBackend : public AuthBackend {
public:
    struct Options {
        QString apiKey;
        QString projectId;
        QUrl identityToolkitUrl;  // ends in "/v1/"; the method ("accounts:signUp") is appended
        QUrl secureTokenUrl;      // the token endpoint itself
        QString sessionFile;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        int requestTimeoutMs = 30000;  // a request without answer by then counts as a network failure
    };

    // The production endpoints, or those of the emulator named by FIREBASE_AUTH_EMULATOR_HOST.
    static Options optionsFor(const QString& apiKey, const QString& projectId, const QString& dataDirectory);

    explicit CloudAuthBackend(Options options);
    ~CloudAuthBackend() override;

    std::optional<AuthUser> currentUser() const override;
    AuthStateRegistration addAuthStateListener(AuthStateCallback callback) override;
    QCoro::Task<AuthResult<UserCredential>> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<AuthResult<UserCredential>> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<AuthError> sendEmailVerification() override;
    QCoro::Task<AuthError> sendPasswordResetEmail(QString email) override;
    void signOut() override;
    QCoro::Task<AuthResult<QString>> getIdToken(bool forceRefresh = false) override;

private:
    struct Session {
        AuthUser user;
        QString refreshToken;
        QString idToken;
        QDateTime idTokenExpiry;
    };
    struct Reply {
        QJsonObject json;
        AuthError error;
    };

    QCoro::Task<Reply> post(QUrl url, QByteArray body, QByteArray contentType);
    QCoro::Task<Reply> callIdentityToolkit(QString method, QJsonObject request);
    QCoro::Task<AuthResult<UserCredential>> signInWith(QString method, QString email, QString password);
    QCoro::Task<AuthResult<QString>> refreshIdToken();
    void startSession(Session session);
    void endSession();
    void saveSession() const;
    void restoreSession();

    Options options_;
    QNetworkAccessManager network_;
    SessionFile sessionFile_;
    std::optional<Session> session_;
    quint64 generation_ = 0;  // changes with every sign-in and sign-out
    AuthStateListeners listeners_;
};
