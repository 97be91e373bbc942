#pragma once

// The pictures of product thumbnails for views that paint their rows or tiles themselves: a
// local file is decoded at once; a web address is fetched once, and `arrived` runs when its
// picture is there, so the view repaints. Until then, and when it fails, there is no picture
// and the view paints the emoji.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <functional>

class ThumbPictures : public QObject {
    Q_OBJECT
public:
    ThumbPictures(int size, qreal radius, std::function<void()> arrived, QObject* parent = nullptr);

    // The picture at the path, rounded to the thumbnail; null while there is none to paint.
    QPixmap picture(const QString& path, qreal devicePixelRatio);

private:
    int size_;
    qreal radius_;
    std::function<void()> arrived_;
    QHash<QString, QPixmap> downloaded_;  // by address; a null one failed
    QSet<QString> loading_;
};
