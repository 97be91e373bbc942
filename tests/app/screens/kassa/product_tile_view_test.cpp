#include "app/screens/kassa/product_tile_view.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

ProductTileLook look()
{
    ProductTileLook look;
    look.maxWidth = 100;
    look.aspect = 0.5;
    look.padding = QMargins(8, 8, 8, 8);
    look.gap = 10;
    look.margins = QMargins(4, 2, 6, 12);
    return look;
}

QList<ProductTile> tiles(int count)
{
    QList<ProductTile> out;
    for (int i = 0; i < count; ++i)
    {
        ProductTile tile;
        tile.id = 100 + i;
        tile.name = QStringLiteral("Товар %1").arg(i);
        tile.price = 1000;
        out.append(tile);
    }
    return out;
}

}  // namespace

// 340 px less the 10 px of side margins leave 330 px: tiles of at most 100 px make four columns
// of 75 px (three gaps of 10), each tile 150 px high; seven tiles take two rows.
TEST(ProductTileView, TilesLieInRowsAndAPointFindsItsTileButNotAGap)
{
    QList<qint64> tapped;
    ProductTileView view(look(), [&](qint64 id) { tapped << id; });
    view.setTiles(tiles(7));
    view.resize(340, view.heightForWidth(340));
    EXPECT_EQ(view.heightForWidth(340), 2 + 2 * 150 + 10 + 12);
    EXPECT_EQ(view.tileRect(0), QRect(4, 2, 75, 150));
    EXPECT_EQ(view.tileRect(6), QRect(4 + 2 * 85, 2 + 160, 75, 150));
    EXPECT_EQ(view.tileRect(7), QRect()) << "past the last tile";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(view.tileAt(view.tileRect(i).center()), i);
    struct Miss {
        QPoint point;
        const char* where;
    };
    for (const Miss& miss : {Miss{{2, 50}, "left margin"}, Miss{{84, 50}, "gap between columns"},
                             Miss{{50, 157}, "gap between rows"}, Miss{{280, 200}, "past the last tile of a short row"}})
        EXPECT_EQ(view.tileAt(miss.point), -1) << miss.where;

    // A tap is a press and a release on one tile; sliding off to another tile taps nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.tileRect(6).center());
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(84, 50));
    QTest::mousePress(&view, Qt::LeftButton, {}, view.tileRect(0).center());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, view.tileRect(1).center());
    EXPECT_EQ(tapped, QList<qint64>({106}));
}

TEST(ProductTileView, NewTilesOfTheSameProductsChangeInPlaceAndOnlyAnotherListCounts)
{
    ProductTileView view(look(), {});
    EXPECT_TRUE(view.setTiles(tiles(3)));
    QList<ProductTile> changed = tiles(3);
    changed[1].inCheck = 2;
    changed[2].name = QStringLiteral("Новое имя");
    EXPECT_FALSE(view.setTiles(changed)) << "same products, new quantity and name";
    EXPECT_EQ(view.tiles(), changed);
    EXPECT_TRUE(view.setTiles(tiles(2)));
    QList<ProductTile> reordered = tiles(2);
    std::swap(reordered[0], reordered[1]);
    EXPECT_TRUE(view.setTiles(reordered));
}
