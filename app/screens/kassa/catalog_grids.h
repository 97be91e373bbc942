#pragma once

// The tile grids of both register catalogues: the category tiles (with "Прочее" while some
// product's category is gone) and the product tiles with the quantity already in the check. Each
// layout has its own sizes. A product tile hands over the product as the state holds it when it
// is tapped, not the copy it was drawn from.

#include "app/models.h"
#include "app/screens/kassa/product_tile_view.h"
#include "app/screens/kassa/register_forms.h"

#include <QList>
#include <functional>

class AppState;
class CheckDoc;
class QScrollArea;
class QWidget;

// The grid named "categoryGrid", or the "Меню пусто" state without visible categories; a tile
// calls `choose` with its category id (kOtherCategory for "Прочее").
QWidget* categoryGrid(RegisterLayout layout, const AppState& app, std::function<void(qint64 categoryId)> choose);

// The tiles of `products`, each with the quantity already in `check`.
QList<ProductTile> productTiles(const QList<Product>& products, const CheckDoc& check);

// Puts `body` into the catalogue's scroll area in place of what it showed.
void showCatalogBody(QScrollArea* scroll, QWidget* body);

// Shows the products in the scroll area: the product view named "productGrid" ("Ничего не
// найдено" without products). A view already there takes the new tiles and keeps its scroll
// place while the list holds the same products; another list starts at its top.
void showProducts(QScrollArea* scroll, RegisterLayout layout, const AppState& app, const QList<Product>& products,
                  const CheckDoc& check, std::function<void(const Product& product)> add);
