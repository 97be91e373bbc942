/*
 * Hands painting views their thumbnails: local paths are decoded on the spot, while web addresses
 * go through one download whose result lands in a map that later calls read.
 */
#include "app/widgets/thumb_pictures.h"

#include "app/widgets/local_image_io.h"
#include "app/widgets/network_image.h"

#include <QPointer>
#include <QUrl>

ThumbPictures::ThumbPictures(int size, qreal radius, std::function<void()> arrived, QObject* parent)
    : QObject(parent), size_(size), radius_(radius), arrived_(std::move(arrived))
{
}

QPixmap ThumbPictures::picture(const QString& path, qreal devicePixelRatio)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (!trimmed.startsWith(QLatin1String("http://")) && !trimmed.startsWith(QLatin1String("https://")))
        return decodeLocalImage(trimmed, size_, radius_, devicePixelRatio).value_or(QPixmap());
    if (auto known = downloaded_.constFind(trimmed); known != downloaded_.cend())
        return *known;
    // Repaints ask again while the download runs; the set keeps them from starting a second one.
    if (!loading_.contains(trimmed)) {
        loading_.insert(trimmed);
        QPointer<ThumbPictures> self(this);
        NetworkImage::load(QUrl(trimmed), [self, trimmed, devicePixelRatio](const QImage& image) {
            if (!self)
                return;
            // Both records change before arrived_ runs, because the repaint it leads to calls
            // picture() again and must find the entry. A failed download is stored as a null
            // pixmap, so it is not fetched again.
            self->loading_.remove(trimmed);
            self->downloaded_.insert(trimmed, image.isNull() ? QPixmap()
                                                             : roundedCover(image, self->size_, self->radius_, devicePixelRatio));
            if (self->arrived_)
                self->arrived_();
        });
    }
    return {};
}
