#pragma once

// Reading and tapping the register's painted product tiles the way a cashier does: by the names
// the tiles show and a click on the tile.

#include "app/screens/kassa/product_tile_view.h"
#include "app/utils/format.h"

#include <QTest>

namespace testsupport {

// The product view shown under `root`, or null.
inline ProductTileView* shownProductTiles(QWidget* root)
{
    if (root)
        for (ProductTileView* view : root->findChildren<ProductTileView*>())
            if (view->isVisibleTo(root->window()))
                return view;
    return nullptr;
}

// The names of the shown product tiles, in order.
inline QStringList productTileNames(QWidget* root)
{
    QStringList names;
    if (ProductTileView* view = shownProductTiles(root))
        for (const ProductTile& tile : view->tiles())
            names << tile.name;
    return names;
}

// The in-check badges of the shown tiles ("×2"), in tile order.
inline QStringList productTileBadges(QWidget* root)
{
    QStringList badges;
    if (ProductTileView* view = shownProductTiles(root))
        for (const ProductTile& tile : view->tiles())
            if (tile.inCheck > 0)
                badges << QStringLiteral("×") + qty(tile.inCheck);
    return badges;
}

// Clicks the first shown tile named `name`; false when there is none.
inline bool clickProductTile(QWidget* root, const QString& name)
{
    ProductTileView* view = shownProductTiles(root);
    if (!view)
        return false;
    for (int i = 0; i < view->tiles().size(); ++i)
        if (view->tiles()[i].name == name) {
            QTest::mouseClick(view, Qt::LeftButton, {}, view->tileRect(i).center());
            return true;
        }
    return false;
}

}  // namespace testsupport
