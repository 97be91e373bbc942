#pragma once

#include "cloud/auth/auth_backend.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace firestore::cloud {

// Bridges the sign-in layer, whose getIdToken() is asynchronous, to the remote client, which
// asks for a token synchronously on every call: the last token is kept here and renewed
// whenever the signed-in user changes and on a timer well inside a token's one-hour life
// (getIdToken() itself refreshes a token that is about to expire). A call made in the moment a
// token expired fails with Unauthenticated and is retried with the renewed one. Signed out, the
// token is empty and calls go without one. Tokens are never logged.
class IdTokenCache : public QObject {
public:
    explicit IdTokenCache(AuthBackend* auth, int renewEveryMs = 5 * 60 * 1000, QObject* parent = nullptr);

    QString token() const { return token_; }
    // A provider for RemoteClient::setTokenProvider / CloudStore::open; safe to call after this
    // object is gone (it then gives no token).
    std::function<QString()> provider() const;

    // Asks the sign-in layer for the current token now.
    void renew(bool forceRefresh = false);

private:
    QCoro::Task<void> fetch(bool forceRefresh);

    AuthBackend* auth_;
    QString token_;
    AuthStateRegistration authState_;
    QTimer timer_;
    int generation_ = 0;  // an answer to an older request is dropped
};

}  // namespace firestore::cloud
