/*
 * Turns one function call into an HTTPS POST and folds every outcome into a CallableResult, so
 * callers check a status text and not network errors. call() is a coroutine: it may suspend first
 * for the ID token and then for the reply, and decodes the body only after both. A status named in
 * the reply's error body wins; statusForHttp() fills in when there is none.
 */
#include "cloud/functions/cloud_functions.h"

#include "cloud/auth/auth_backend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

namespace {

// The status a reply without a readable error body stands for, as the Firebase clients read it,
// except 404: a deployed function refuses with an error body, so a bare 404 means that no function
// answers at this address (not deployed), which the staff page tells apart from "no such employee".
QString statusForHttp(int httpStatus)
{
    switch (httpStatus) {
    case 400: return QStringLiteral("INVALID_ARGUMENT");
    case 401: return QStringLiteral("UNAUTHENTICATED");
    case 403: return QStringLiteral("PERMISSION_DENIED");
    case 404: return QStringLiteral("UNIMPLEMENTED");
    case 409: return QStringLiteral("ABORTED");
    case 429: return QStringLiteral("RESOURCE_EXHAUSTED");
    case 499: return QStringLiteral("CANCELLED");
    case 500: return QStringLiteral("INTERNAL");
    case 501: return QStringLiteral("UNIMPLEMENTED");
    case 503: return QStringLiteral("UNAVAILABLE");
    case 504: return QStringLiteral("DEADLINE_EXCEEDED");
    default: return QStringLiteral("UNKNOWN");
    }
}

CallableResult failure(const QString& status, const QString& message)
{
    return CallableResult{{}, CallableError{status, message}};
}

}  // namespace

CloudFunctions::Options CloudFunctions::optionsFor(const QString& projectId, const QString& region)
{
    Options options;
    options.baseUrl = QUrl(QStringLiteral("https://%1-%2.cloudfunctions.net/").arg(region, projectId));
    return options;
}

CloudFunctions::CloudFunctions(Options options, AuthBackend* auth) : options_(std::move(options)), auth_(auth) {}

QCoro::Task<CallableResult> CloudFunctions::call(QString name, QVariantMap data)
{
    QNetworkRequest request(options_.baseUrl.resolved(QUrl(name)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(options_.requestTimeoutMs);
    if (auth_ && auth_->currentUser()) {
        // A signed-in user whose token cannot be had gets an error here; the request is not sent
        // anonymously instead.
        const AuthResult<QString> token = co_await auth_->getIdToken(false);
        if (!token.ok())
            co_return failure(QStringLiteral("UNAUTHENTICATED"), token.error.message);
        request.setRawHeader("Authorization", "Bearer " + token.value.toUtf8());
    }
    const QJsonObject body{{QStringLiteral("data"), QJsonValue::fromVariant(data)}};
    QNetworkReply* reply = network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, so the reads below still find the reply. A co_await added
    // between here and readAll() would let it be destroyed first.
    reply->deleteLater();

    // Without an HTTP response the attribute is missing and toInt() gives 0, which marks a
    // transport failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        co_return failure(QStringLiteral("UNAVAILABLE"), reply->errorString());
    // A body that is not a JSON object becomes an empty object, so an HTML page sent with 503 ends
    // as UNAVAILABLE with the message "HTTP 503".
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonObject error = answer.value(QStringLiteral("error")).toObject();
    if (!error.isEmpty() || status != 200) {
        const QString errorStatus = error.value(QStringLiteral("status")).toString();
        const QString message = error.value(QStringLiteral("message")).toString();
        co_return failure(errorStatus.isEmpty() ? statusForHttp(status) : errorStatus,
                          message.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : message);
    }
    // Older servers answered with "data" instead of "result".
    const QJsonValue result = answer.contains(QStringLiteral("result")) ? answer.value(QStringLiteral("result"))
                                                                         : answer.value(QStringLiteral("data"));
    // Only a missing key is undefined: {"result": null} succeeds with null data.
    if (result.isUndefined())
        co_return failure(QStringLiteral("INTERNAL"), QStringLiteral("Response is missing data field."));
    co_return CallableResult{result.toVariant(), {}};
}
