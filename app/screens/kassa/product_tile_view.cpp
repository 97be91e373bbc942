/*
 * Draws a list of product tiles as a wrapping grid and turns a press and release on one tile into
 * a callback with its product id. Painting, hit testing and repaint requests share one grid
 * arithmetic, worked out afresh from the view's current width, so no tile positions are stored.
 * Hover, press and the cut names are kept by tile index and hold only while the same products stay
 * in the same order; setTiles resets them otherwise. The mouse handlers just move an index and
 * request a repaint, and paintTile derives the highlight from it.
 */
#include "app/screens/kassa/product_tile_view.h"

#include "app/screens/kassa/fitted_labels.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/widgets/thumb_pictures.h"
#include "app/widgets/ui.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr qreal kThumbRadius = 12;

}  // namespace

ProductTileView::ProductTileView(const ProductTileLook& look, std::function<void(qint64)> onTap, QWidget* parent)
    : QWidget(parent), _look(look), _onTap(std::move(onTap)),
      _pictures(new ThumbPictures(look.thumb, kThumbRadius, [this] { update(); }, this))
{
    setObjectName(QStringLiteral("productGrid"));
    // Without tracking, move events come only while a button is held, and hovering would not light
    // a tile.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool ProductTileView::setTiles(QList<ProductTile> tiles)
{
    // Ids are compared position by position, so the same products in another order count as a new
    // list.
    const bool sameProducts = tiles.size() == _tiles.size()
        && std::equal(tiles.cbegin(), tiles.cend(), _tiles.cbegin(),
                      [](const ProductTile& a, const ProductTile& b) { return a.id == b.id; });
    if (sameProducts) {
        // A quantity, a price or a name changed: repaint just those tiles.
        for (int i = 0; i < tiles.size(); ++i)
            if (!(tiles[i] == _tiles[i])) {
                // The cut text depends on the name and the tile width only, so a new price or
                // quantity keeps it.
                if (tiles[i].name != _tiles[i].name)
                    _shownNames.remove(i);
                _tiles[i] = tiles[i];
                repaintTile(i);
            }
        return false;
    }
    // Indices now mean other products. Dropping _pressed also means that a press begun on the old
    // list ends without a tap. The number of tiles sets the height, hence updateGeometry().
    _tiles = std::move(tiles);
    _shownNames.clear();
    _hovered = -1;
    _pressed = -1;
    updateGeometry();
    update();
    return true;
}

CatalogTileGrid::Geometry ProductTileView::geometry() const
{
    const int room = width() - _look.margins.left() - _look.margins.right();
    return CatalogTileGrid::geometryFor(room, _look.maxWidth, _look.aspect, _look.gap);
}

// Tiles fill row by row: with 4 columns, index 6 lies in row 1, column 2. An index outside the
// list gives a null rectangle.
QRect ProductTileView::tileRect(int index) const
{
    if (index < 0 || index >= _tiles.size())
        return {};
    const CatalogTileGrid::Geometry g = geometry();
    const int row = index / g.columns;
    const int column = index % g.columns;
    return QRect(_look.margins.left() + column * (g.tileWidth + _look.gap),
                 _look.margins.top() + row * (g.tileHeight + _look.gap), g.tileWidth, g.tileHeight);
}

int ProductTileView::tileAt(const QPoint& point) const
{
    const CatalogTileGrid::Geometry g = geometry();
    const int x = point.x() - _look.margins.left();
    const int y = point.y() - _look.margins.top();
    // Integer division truncates toward zero, so a point 3 px inside the left margin would
    // otherwise count as column 0.
    if (x < 0 || y < 0)
        return -1;
    const int column = x / (g.tileWidth + _look.gap);
    const int row = y / (g.tileHeight + _look.gap);
    // Each step covers a tile and the gap after it: with 150 px tiles and a gap of 10, x = 155
    // leaves 155 in column 0 and misses. The column check keeps spare room on the right from
    // running into the next row's indices.
    if (column >= g.columns || x - column * (g.tileWidth + _look.gap) >= g.tileWidth
        || y - row * (g.tileHeight + _look.gap) >= g.tileHeight)
        return -1;  // in a gap
    // The product is taken in 64 bits, and a place after the last tile of an unfinished row gives
    // -1.
    const qint64 index = qint64(row) * g.columns + column;
    return index < _tiles.size() ? int(index) : -1;
}

// Works from the width passed in, not the current one, because layouts ask about widths the view
// does not have yet.
int ProductTileView::heightForWidth(int width) const
{
    const int room = width - _look.margins.left() - _look.margins.right();
    const auto g = CatalogTileGrid::geometryFor(room, _look.maxWidth, _look.aspect, _look.gap);
    return CatalogTileGrid::heightOf(int(_tiles.size()), g, _look.gap) + _look.margins.top() + _look.margins.bottom();
}

QSize ProductTileView::sizeHint() const
{
    // Room for three columns at their largest: 172 × 3 + 10 × 2 = 536 px plus margins with the
    // default look.
    const int width = _look.maxWidth * 3 + _look.gap * 2 + _look.margins.left() + _look.margins.right();
    return QSize(width, heightForWidth(width));
}

QSize ProductTileView::minimumSizeHint() const
{
    return QSize(_look.margins.left() + _look.margins.right() + 60, 0);
}

void ProductTileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _shownNames.clear();  // the names are cut to the new tile width
}

void ProductTileView::paintEvent(QPaintEvent* event)
{
    if (_tiles.isEmpty())
        return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    const CatalogTileGrid::Geometry g = geometry();
    const int rowStep = g.tileHeight + _look.gap;
    // Only the rows that meet the exposed part: a few dozen tiles whatever the list holds.
    const int firstRow = std::max(0, (exposed.top() - _look.margins.top()) / std::max(1, rowStep));
    const int lastRow = std::max(0, (exposed.bottom() - _look.margins.top()) / std::max(1, rowStep));
    const qint64 first = qint64(firstRow) * g.columns;
    // The last row may be short: with 10 tiles in 4 columns and lastRow 2, the smaller of 9 and 11
    // ends the loop at 9.
    const qint64 last = std::min<qint64>(_tiles.size() - 1, (qint64(lastRow) + 1) * g.columns - 1);
    for (qint64 i = first; i <= last; ++i) {
        const QRect rect = tileRect(int(i));
        if (rect.intersects(exposed))
            paintTile(painter, int(i), rect);
    }
}

void ProductTileView::paintTile(QPainter& painter, int index, const QRect& rect)
{
    const ProductTile& tile = _tiles[index];
    const bool hot = index == _hovered || index == _pressed;
    paintHoverLook(painter, rect, _look.box, hot);

    const QFont nameFont = AppTheme::sansFont(_look.nameSize, 600);
    const QFont priceFont = AppTheme::sansFont(_look.priceSize, 700);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics priceMetrics(priceFont);
    const QRect inner = rect.marginsRemoved(_look.padding);
    // Two name lines are reserved even for a short name, so prices line up across a row.
    const int nameHeight = nameMetrics.lineSpacing() * 2 + 2;
    const int priceHeight = priceMetrics.height();
    const int content = _look.thumb + _look.spacing + nameHeight + _look.spacing + priceHeight;
    // Centres the content vertically; content taller than the tile starts at the inner top instead
    // of above it.
    int y = inner.top() + std::max(0, (inner.height() - content) / 2);

    const QRect thumb(rect.left() + (rect.width() - _look.thumb) / 2, y, _look.thumb, _look.thumb);
    const QPixmap picture = pictureFor(tile);
    painter.drawPixmap(thumb, picture.isNull()
                                  ? emojiBoxPixmap(tile.emoji, _look.thumb, kThumbRadius, devicePixelRatioF())
                                  : picture);
    y += _look.thumb + _look.spacing;

    // Names are cut on first paint and reused, which spares the text measuring on each hover
    // repaint.
    auto shown = _shownNames.find(index);
    if (shown == _shownNames.end())
        shown = _shownNames.insert(index, clampedText(tile.name, nameMetrics, inner.width(), 2));
    painter.setFont(nameFont);
    painter.setPen(AppTheme::color(AppTheme::ink));
    painter.drawText(QRect(inner.left(), y, inner.width(), nameHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     *shown);
    y += nameHeight + _look.spacing;

    painter.setFont(priceFont);
    painter.setPen(AppTheme::color(AppTheme::muted));
    painter.drawText(QRect(inner.left(), y, inner.width(), priceHeight), Qt::AlignCenter, groupNum(tile.price));

    if (tile.inCheck > 0) {
        const QString badge = QStringLiteral("×") + qty(tile.inCheck);
        const QSize size = StatusBadge::sizeFor(badge);
        // QRect::right() is left + width − 1, hence the + 1: a 20 px badge with inset 6 on a 100
        // px tile starts at 74.
        StatusBadge::paint(painter,
                           QRect(QPoint(rect.right() + 1 - size.width() - _look.badgeInset, rect.top() + _look.badgeInset), size),
                           badge, Qt::white, AppTheme::color(AppTheme::accent));
    }
}

QPixmap ProductTileView::pictureFor(const ProductTile& tile)
{
    return _pictures->picture(tile.imagePath, devicePixelRatioF());
}

// Accepts -1 as "no tile", so callers pass the old or new index unchecked. The 2 px border takes
// in anything drawn just outside the tile's edge.
void ProductTileView::repaintTile(int index)
{
    if (index >= 0)
        update(tileRect(index).adjusted(-2, -2, 2, 2));
}

void ProductTileView::setHovered(int index)
{
    if (index == _hovered)
        return;
    // Both tiles need a repaint, the one losing the highlight and the one gaining it.
    repaintTile(_hovered);
    _hovered = index;
    repaintTile(_hovered);
}

void ProductTileView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(tileAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void ProductTileView::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void ProductTileView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press in a gap stores -1, which the release never treats as a tap.
    _pressed = tileAt(event->position().toPoint());
    repaintTile(_pressed);
    event->accept();
}

void ProductTileView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The press is cleared before the callback runs, so nothing the callback triggers still sees a
    // pressed tile.
    const int pressed = std::exchange(_pressed, -1);
    repaintTile(pressed);
    // A tap is a press and a release on the same tile.
    if (pressed >= 0 && pressed == tileAt(event->position().toPoint()) && _onTap) {
        auto onTap = _onTap;  // the tap may replace the tiles or the view
        onTap(_tiles[pressed].id);
    }
    event->accept();
}
