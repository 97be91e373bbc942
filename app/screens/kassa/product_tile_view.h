#pragma once

// The register's product tiles as one painted view over a list of tiles: a venue may hold
// thousands of products and a search may match most of them, so no tile is a widget of its own.
// Only the tiles in the exposed part are painted; the view's height follows its width, so it
// scrolls inside the catalogue's scroll area. Setting new tiles keeps the view (and its scroll
// place); a tap hands the tile's product id to the owner.

#include "app/screens/kassa/catalog_tile_grid.h"
#include "app/screens/kassa/kassa_desktop_controls.h"

#include <QHash>
#include <QMargins>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <functional>

class ThumbPictures;

// The sizes of one layout's product tiles.
struct ProductTileLook {
    int maxWidth = 172;
    qreal aspect = 0.82;
    HoverLook box;
    QMargins padding;
    int spacing = 6;
    int thumb = 54;
    qreal nameSize = 13.5;
    qreal priceSize = 13;
    int badgeInset = 6;
    int gap = 10;
    QMargins margins;
};

// What one tile shows.
struct ProductTile {
    qint64 id = 0;
    QString name;
    qint64 price = 0;
    QString imagePath;
    QString emoji;
    double inCheck = 0;  // the quantity already in the check; the badge shows while above 0

    bool operator==(const ProductTile&) const = default;
};

class ProductTileView : public QWidget {
    Q_OBJECT
public:
    ProductTileView(const ProductTileLook& look, std::function<void(qint64 productId)> onTap, QWidget* parent = nullptr);

    // Takes the tiles; only the tiles that changed are repainted when the list keeps its products
    // in their order. Says whether the list of products changed (not only what a tile shows).
    bool setTiles(QList<ProductTile> tiles);
    const QList<ProductTile>& tiles() const { return _tiles; }

    // Where tile `index` lies in the view, and which tile lies under a point (-1: none).
    QRect tileRect(int index) const;
    int tileAt(const QPoint& point) const;
    int hoveredTile() const { return _hovered; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CatalogTileGrid::Geometry geometry() const;
    void paintTile(QPainter& painter, int index, const QRect& rect);
    QPixmap pictureFor(const ProductTile& tile);
    void setHovered(int index);
    void repaintTile(int index);

    ProductTileLook _look;
    std::function<void(qint64)> _onTap;
    QList<ProductTile> _tiles;
    QHash<int, QString> _shownNames;  // names as cut to the tile width, per tile index
    ThumbPictures* _pictures;
    int _hovered = -1;
    int _pressed = -1;
};
