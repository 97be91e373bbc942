/*
 * Lays out equal tiles row by row, with column count and tile size derived from the available
 * width alone. The reported height and the placing of tiles both go through geometryFor(), so a
 * scroll area reserves just the height the rows take. The layout owns its items, but the widgets
 * in them belong to their parent.
 */
#include "app/screens/kassa/catalog_tile_grid.h"

#include <QWidget>
#include <cmath>

CatalogTileGrid::CatalogTileGrid(QWidget* parent, int maxTileWidth, qreal aspect, int spacing)
    : QLayout(parent), _maxTileWidth(maxTileWidth), _aspect(aspect), _gap(spacing)
{
}

CatalogTileGrid::~CatalogTileGrid()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

CatalogTileGrid::Geometry CatalogTileGrid::geometryFor(int width, int maxTileWidth, qreal aspect, int gap)
{
    Geometry g;
    const int room = std::max(width, 1);
    // The fewest columns whose tiles are no wider than the limit.
    const int step = maxTileWidth + gap;
    // Rounded up. With a limit of 190, a gap of 10 and a width of 620, the step is 200 and (620 +
    // 10 + 199) / 200 gives 4 columns of 147; three would be 200 wide, over the limit.
    g.columns = std::max(1, (room + gap + step - 1) / step);
    g.tileWidth = std::max(1, (room - gap * (g.columns - 1)) / g.columns);
    g.tileHeight = static_cast<int>(std::lround(g.tileWidth / aspect));
    return g;
}

int CatalogTileGrid::heightOf(int count, const Geometry& g, int gap)
{
    if (count <= 0)
        return 0;
    // A part-filled last row counts in full: 7 tiles in 3 columns take 3 rows and 2 gaps.
    const int rows = (count + g.columns - 1) / g.columns;
    return rows * g.tileHeight + (rows - 1) * gap;
}

void CatalogTileGrid::addItem(QLayoutItem* item)
{
    _items.append(item);
}

QLayoutItem* CatalogTileGrid::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

int CatalogTileGrid::heightFor(int contentWidth) const
{
    return heightOf(static_cast<int>(_items.size()), geometryFor(contentWidth), _gap);
}

int CatalogTileGrid::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return heightFor(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize CatalogTileGrid::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The width at which exactly three columns reach their full size.
    const int width = _maxTileWidth * 3 + _gap * 2;
    return QSize(width + m.left() + m.right(), heightFor(width) + m.top() + m.bottom());
}

QSize CatalogTileGrid::minimumSize() const
{
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right() + 60, m.top() + m.bottom());
}

void CatalogTileGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Geometry g = geometryFor(area.width());
    for (int i = 0; i < _items.size(); ++i) {
        const int row = i / g.columns;
        const int column = i % g.columns;
        const QRect cell(area.x() + column * (g.tileWidth + _gap), area.y() + row * (g.tileHeight + _gap), g.tileWidth,
                         g.tileHeight);
        // A tile fills its cell whatever its own size policy says (buttons keep a fixed height).
        if (QWidget* tile = _items[i]->widget())
            tile->setGeometry(cell);
        else
            _items[i]->setGeometry(cell);
    }
}
