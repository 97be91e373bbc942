/*
 * Turns a picture path or file URL into a square pixmap with rounded corners, and into a label
 * showing it. The path is normalised first, then checked, looked up in Qt's global pixmap cache
 * and, on a miss, decoded and cropped. Sizes and radii come in logical pixels and are multiplied
 * by the device pixel ratio for drawing.
 */
#include "app/widgets/local_image_io.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QUrl>

QString localImageFilePath(const QString& pathOrUrl)
{
    const QString path = pathOrUrl.trimmed();
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(path).toLocalFile();
    return path;
}

bool localImageExists(const QString& pathOrUrl)
{
    const QString file = localImageFilePath(pathOrUrl);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    return info.exists() && info.isFile();
}

QPixmap roundedCover(const QImage& image, int size, qreal radius, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    // Example: a 300×200 image for size 40 at ratio 1.5 gives pixels = 60, is scaled to 90×60, and
    // the crop starts at x = 15, y = 0.
    const QImage scaled =
        image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((scaled.width() - pixels) / 2, (scaled.height() - pixels) / 2, pixels, pixels);

    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius * devicePixelRatio, radius * devicePixelRatio);
    painter.setClipPath(clip);
    painter.drawImage(QPoint(0, 0), scaled, middle);
    painter.end();
    // Set after drawing: the painter above works in device pixels, and an earlier ratio would
    // scale its coordinates a second time.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

std::optional<QPixmap> decodeLocalImage(const QString& pathOrUrl, int size, qreal radius, qreal devicePixelRatio)
{
    const QString file = localImageFilePath(pathOrUrl);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile())
        return std::nullopt;

    // Modification time and length are part of the key, so a changed file misses its old entry and
    // is decoded again; size, radius and ratio keep differently cut versions apart.
    const QString key = QStringLiteral("localImage|%1|%2|%3|%4|%5|%6")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size())
                            .arg(size)
                            .arg(radius)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImageReader reader(file);
    // Applies the orientation stored in the file, such as EXIF rotation.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QPixmap pixmap = roundedCover(image, size, radius, devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QWidget* localImage(const QString& path, const std::function<QWidget*()>& fallback, qreal radius, int size,
                    QWidget* parent)
{
    if (!localImageExists(path))
        return nullptr;
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    if (auto pixmap = decodeLocalImage(path, size, radius, ratio)) {
        auto* label = new QLabel(parent);
        label->setFixedSize(size, size);
        label->setPixmap(*pixmap);
        return label;
    }
    // An empty fallback yields null here too, so a null result does not prove that the file is
    // absent.
    QWidget* replacement = fallback ? fallback() : nullptr;
    if (replacement && parent)
        replacement->setParent(parent);
    return replacement;
}
