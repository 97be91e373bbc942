#pragma once

// A layout of equal tiles in rows: as many columns as fit tiles of at most `maxTileWidth`, each
// tile as high as its width divided by `aspect`, `spacing` apart. Its height follows its width,
// so it scrolls inside a resizable scroll area.

#include <QLayout>
#include <QList>

class CatalogTileGrid : public QLayout {
public:
    CatalogTileGrid(QWidget* parent, int maxTileWidth, qreal aspect, int spacing);
    ~CatalogTileGrid() override;

    // The columns and tile size for a width (for tests and the layout itself).
    struct Geometry {
        int columns = 1;
        int tileWidth = 0;
        int tileHeight = 0;
    };
    Geometry geometryFor(int width) const { return geometryFor(width, _maxTileWidth, _aspect, _gap); }
    static Geometry geometryFor(int width, int maxTileWidth, qreal aspect, int gap);
    // The height of `count` tiles in rows of `g`.
    static int heightOf(int count, const Geometry& g, int gap);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int heightFor(int contentWidth) const;

    QList<QLayoutItem*> _items;
    int _maxTileWidth;
    qreal _aspect;
    int _gap;
};
