#pragma once

#include "cloud/functions/callable_functions.h"

#include <QNetworkAccessManager>
#include <QUrl>

class AuthBackend;

// The HTTPS callable-function protocol: a POST of {"data": ...} to the function's address with the
// signed-in user's ID token; the answer is {"result": ...} or {"error": {"status", "message"}}.
class CloudFunctions : public CallableFunctions {
public:
    struct Options {
        QUrl baseUrl;  // the function's name is appended: https://{region}-{project}.cloudfunctions.net/
        int requestTimeoutMs = 70000;
    };

    static Options optionsFor(const QString& projectId, const QString& region = QStringLiteral("us-central1"));

    // auth gives the ID token; without a signed-in user the call goes without one.
    CloudFunctions(Options options, AuthBackend* auth);

    QCoro::Task<CallableResult> call(QString name, QVariantMap data) override;

private:
    Options options_;
    AuthBackend* auth_;
    QNetworkAccessManager network_;
};
