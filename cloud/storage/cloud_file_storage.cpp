/*
 * Uploads bytes to a Firebase Storage bucket and returns a download URL. upload() checks the path,
 * gets the ID token if a user is signed in, posts the bytes through send() and reads a download
 * token from the JSON reply, asking for the object's metadata if the reply has none. A failed step
 * ends the upload with nullopt, which carries no reason.
 */
#include "cloud/storage/cloud_file_storage.h"

#include "cloud/auth/auth_backend.h"
#include "cloud/storage/object_path.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

CloudFileStorage::Options CloudFileStorage::optionsFor(const QString& bucket)
{
    Options options;
    options.bucket = bucket;
    // The variable holds a host and port without a scheme; when it is set, requests go there over
    // plain HTTP.
    const QString emulator = qEnvironmentVariable("FIREBASE_STORAGE_EMULATOR_HOST");
    options.serviceUrl = emulator.isEmpty() ? QUrl(QStringLiteral("https://firebasestorage.googleapis.com"))
                                            : QUrl(QStringLiteral("http://") + emulator);
    return options;
}

CloudFileStorage::CloudFileStorage(Options options, AuthBackend* auth) : options_(std::move(options)), auth_(auth) {}

// For example, the path a/b.png becomes the single segment a%2Fb.png.
QByteArray CloudFileStorage::objectUrl(const QString& objectPath) const
{
    // The object name is one path segment of the URL: its slashes are encoded too.
    return options_.serviceUrl.toEncoded(QUrl::StripTrailingSlash) + "/v0/b/"
        + QUrl::toPercentEncoding(options_.bucket) + "/o/" + QUrl::toPercentEncoding(objectPath);
}

QCoro::Task<std::optional<QString>> CloudFileStorage::upload(QString objectPath, QByteArray bytes, QString contentType)
{
    if (!isSafeObjectPath(objectPath) || options_.bucket.isEmpty())
        co_return std::nullopt;

    QByteArray authorization;
    if (auth_ && auth_->currentUser()) {
        const AuthResult<QString> token = co_await auth_->getIdToken(false);
        // A signed-in user whose token cannot be had gets no upload, rather than one sent without
        // authorization.
        if (!token.ok())
            co_return std::nullopt;
        // Storage takes the token under the scheme Firebase, where CloudFunctions sends Bearer.
        authorization = "Firebase " + token.value.toUtf8();
    }
    // The URLs passed in are already percent-encoded and are parsed as such, so that a %2F in the
    // object name stays as it is.
    auto request = [&](const QByteArray& url) {
        QNetworkRequest r(QUrl::fromEncoded(url, QUrl::StrictMode));
        r.setTransferTimeout(options_.requestTimeoutMs);
        if (!authorization.isEmpty())
            r.setRawHeader("Authorization", authorization);
        return r;
    };

    // For the upload the object's name goes in the query; objectUrl() addresses an object that is
    // already stored.
    const QByteArray uploadUrl = options_.serviceUrl.toEncoded(QUrl::StripTrailingSlash) + "/v0/b/"
        + QUrl::toPercentEncoding(options_.bucket) + "/o?name=" + QUrl::toPercentEncoding(objectPath);
    QNetworkRequest post = request(uploadUrl);
    post.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const QByteArray postVerb = QByteArrayLiteral("POST");
    std::optional<QJsonObject> metadata = co_await send(post, postVerb, bytes);
    if (!metadata)
        co_return std::nullopt;

    // The upload's reply normally carries the download tokens; otherwise ask for the metadata.
    QString tokens = metadata->value(QStringLiteral("downloadTokens")).toString();
    // The object is stored by now, so a nullopt from here on means that there is no link, not that
    // nothing was uploaded.
    if (tokens.isEmpty()) {
        const QNetworkRequest get = request(objectUrl(objectPath));
        const QByteArray getVerb = QByteArrayLiteral("GET");
        const QByteArray noBody;
        metadata = co_await send(get, getVerb, noBody);
        if (!metadata)
            co_return std::nullopt;
        tokens = metadata->value(QStringLiteral("downloadTokens")).toString();
    }
    // downloadTokens can list several tokens separated by commas, and one is enough for the link:
    // t1,t2 gives t1.
    const QString token = tokens.section(QLatin1Char(','), 0, 0);
    if (token.isEmpty())
        co_return std::nullopt;
    co_return QString::fromLatin1(objectUrl(objectPath) + "?alt=media&token=" + QUrl::toPercentEncoding(token));
}

QCoro::Task<std::optional<QJsonObject>> CloudFileStorage::send(QNetworkRequest request, QByteArray verb,
                                                               QByteArray body)
{
    QNetworkReply* reply = network_.sendCustomRequest(request, verb, body);
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    // Without an HTTP answer the attribute reads as 0, which falls outside the success range
    // below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}
