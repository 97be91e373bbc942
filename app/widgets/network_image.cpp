/*
 * Fetches pictures over the network and answers through callbacks, using one shared state: an
 * access manager, a byte-limited cache and lists of waiting callbacks keyed by URL. A cached
 * picture is delivered by a zero timer; otherwise the first request for a key starts the download
 * and later ones join its list. The end of the reply caches a decoded picture and calls the whole
 * list. The state has no lock, so calls belong on the UI thread.
 */
#include "app/widgets/network_image.h"

#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Pictures larger than this are not product thumbnails; refuse them rather than hold them.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;

struct Loader {
    QPointer<QNetworkAccessManager> network;
    QCache<QString, QImage> cache{64 * 1024 * 1024};
    QHash<QString, std::vector<std::function<void(const QImage&)>>> waiting;
};

Loader& loader()
{
    static Loader instance;
    if (!instance.network)
        instance.network = new QNetworkAccessManager(QCoreApplication::instance());
    return instance;
}

qsizetype cost(const QImage& image)
{
    return qMax<qsizetype>(1, image.sizeInBytes());
}

void finish(const QString& key, const QImage& image)
{
    // Taken out before the calls, so a callback may load the same address again and start a fresh
    // list.
    auto callbacks = loader().waiting.take(key);
    for (const auto& callback : callbacks)
        callback(image);
}

}  // namespace

namespace NetworkImage {

void load(const QUrl& url, std::function<void(const QImage&)> done)
{
    const QString key = url.toString();
    Loader& state = loader();
    if (const QImage* cached = state.cache.object(key)) {
        // The entry may be evicted before the timer fires, so the lambda holds its own QImage,
        // which shares the pixels.
        const QImage image = *cached;
        QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), image] { done(image); });
        return;
    }
    auto& callbacks = state.waiting[key];
    callbacks.push_back(std::move(done));
    if (callbacks.size() > 1)
        return;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = state.network->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // abort() still leads to finished, with an error, so the waiting callbacks get a null
        // image.
        if (received > kMaxPictureBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, key] {
        reply->deleteLater();
        QImage image;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300)))
            image.loadFromData(reply->readAll());
        if (!image.isNull()) {
            auto* kept = new QImage(image);
            // The cache takes ownership and deletes the object at once if its cost exceeds the
            // limit, so kept is not used afterwards.
            loader().cache.insert(key, kept, cost(*kept));
        }
        finish(key, image);
    });
}

void clearCache()
{
    // Downloads under way are not cancelled and can still fill the cache when they end.
    loader().cache.clear();
}

}  // namespace NetworkImage
