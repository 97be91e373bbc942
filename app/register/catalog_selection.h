#pragma once

// What the register's catalogue shows: the query, the visible categories, the "Прочее" group of
// products whose category no longer exists, the chosen products, the breadcrumb, the in-check
// badge and the product a scanned barcode names. Pure functions of the state's lists, so the
// desktop and the narrow catalogue choose alike.

#include "app/models.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class CheckDoc;

// The selection value of the "Прочее" group.
inline constexpr qint64 kOtherCategory = -1;

// The search text trimmed and in lower case (Cyrillic too).
QString catalogQuery(const QString& search);

// The categories that are not hidden, in list order.
QList<Category> visibleCategories(const QList<Category>& categories);

// True when some product's category is the id of no category at all (hidden ones count).
bool hasUncategorised(const QList<Category>& categories, const QList<Product>& products);

// No visible category, but products: the catalogue lists every product at once.
bool allProductsMode(const QList<Category>& categories, const QList<Product>& products);

struct CatalogChoice {
    // The product grid is shown (else the category grid).
    bool showProducts = false;
    QList<Product> products;
};

// The products to show for the selected category (none: the category grid) and the search text.
CatalogChoice chooseProducts(const QList<Category>& categories, const QList<Product>& products,
                             std::optional<qint64> categoryId, const QString& search);

// The tile emoji for a category name (the whole name, case-sensitive).
QString categoryEmoji(const QString& name);

// Sum of the quantities of the check's lines of that product, every modification together.
double inCheckQty(const CheckDoc& check, qint64 productId);

// The first product whose barcode is exactly the code; null when none (a product without a
// barcode never matches).
const Product* productByBarcode(const QList<Product>& products, const QString& code);

// How many products carry a barcode.
int productsWithBarcode(const QList<Product>& products);

// The message of the "Акции" chip: the first active promotion, or that none is active. No price
// rule of the check applies a promotion, so the text says that the promotion is not taken off
// the check by itself.
// The desktop catalogue sends the owner to "Маркетинг", the narrow one to "Ещё → Маркетинг".
enum class CatalogLayout { Desktop, Narrow };
QString promotionsChipText(const QList<QVariantMap>& promotions, CatalogLayout layout = CatalogLayout::Desktop);
