#pragma once

// The tile grids of both register catalogues: the category tiles (with "Прочее" while some
// product's category is gone) and the product tiles with the quantity already in the check. Each
// layout has its own sizes. A product tile hands over the product as the state holds it when it
// is tapped, not the copy it was drawn from.

#include "app/models.h"
#include "app/screens/kassa/register_forms.h"

#include <QList>
#include <functional>

class AppState;
class CheckDoc;
class QWidget;

// The grid named "categoryGrid", or the "Меню пусто" state without visible categories; a tile
// calls `choose` with its category id (kOtherCategory for "Прочее").
QWidget* categoryGrid(RegisterLayout layout, const AppState& app, std::function<void(qint64 categoryId)> choose);

// The grid named "productGrid", or "Ничего не найдено" without products.
QWidget* productGrid(RegisterLayout layout, const AppState& app, const QList<Product>& products, const CheckDoc& check,
                     std::function<void(const Product& product)> add);
