#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Pictures kept as local files (product photos of the embedded store, pictures picked from disk).

// The file a picture path names: the path itself, or the file of a "file:" URL.
QString localImageFilePath(const QString& pathOrUrl);

// Whether a file exists at the path, tested at once.
bool localImageExists(const QString& pathOrUrl);

// The picture scaled to cover a size × size square, cut to the middle and rounded to the radius.
QPixmap roundedCover(const QImage& image, int size, qreal radius, qreal devicePixelRatio = 1.0);

// The file decoded into a rounded square; none when there is no such file or it does not decode.
// Decoded pictures are kept in the pixmap cache until the file changes.
std::optional<QPixmap> decodeLocalImage(const QString& pathOrUrl, int size, qreal radius,
                                        qreal devicePixelRatio = 1.0);

// A widget showing the picture at `path` in a rounded square; null when no file exists there.
// When the file exists but does not decode, the widget made by `fallback` is returned instead.
QWidget* localImage(const QString& path, const std::function<QWidget*()>& fallback, qreal radius,
                    int size, QWidget* parent = nullptr);
