/*
 * Decides what the register's catalogue displays by filtering the state's category and product
 * lists, with no state of its own. One normalised query and one test for the "no visible category"
 * mode drive both the choice between grids and the products put in the grid. A product counts as
 * uncategorised only when its category id is missing from the full list, so hiding a category does
 * not move its products to the "Прочее" group. Barcode lookup and the badge quantity work on the
 * same product ids and lists.
 */
#include "app/register/catalog_selection.h"

#include "app/register/check_doc.h"

#include <QSet>

QString catalogQuery(const QString& search)
{
    return search.trimmed().toLower();
}

QList<Category> visibleCategories(const QList<Category>& categories)
{
    QList<Category> out;
    for (const Category& c : categories)
        if (!c.hidden)
            out.append(c);
    return out;
}

namespace {

QSet<qint64> categoryIds(const QList<Category>& categories)
{
    // Takes hidden categories too; leaving them out would turn their products into uncategorised
    // ones.
    QSet<qint64> ids;
    for (const Category& c : categories)
        ids.insert(c.id);
    return ids;
}

}  // namespace

bool hasUncategorised(const QList<Category>& categories, const QList<Product>& products)
{
    const QSet<qint64> ids = categoryIds(categories);
    for (const Product& p : products)
        if (!ids.contains(p.categoryId))
            return true;
    return false;
}

bool allProductsMode(const QList<Category>& categories, const QList<Product>& products)
{
    // Hiding the last visible category is enough to switch this on; with no products either, the
    // category grid stays.
    return visibleCategories(categories).isEmpty() && !products.isEmpty();
}

// The branches run by priority: a search beats the selected category, and a category beats the
// list of everything. With category 5 selected and " Чай " typed, the query is "чай" and products
// of every category are searched.
CatalogChoice chooseProducts(const QList<Category>& categories, const QList<Product>& products,
                             std::optional<qint64> categoryId, const QString& search)
{
    const QString query = catalogQuery(search);
    const bool allMode = allProductsMode(categories, products);
    CatalogChoice choice;
    choice.showProducts = categoryId.has_value() || !query.isEmpty() || allMode;
    if (!query.isEmpty()) {
        // Hidden categories are not excluded here, so their products can still be found by name.
        for (const Product& p : products)
            if (p.name.toLower().contains(query))
                choice.products.append(p);
    } else if (categoryId == kOtherCategory) {
        // An empty selection never equals kOtherCategory, so it falls through to the next branch.
        // The id set is built once, before the loop, instead of scanning the categories for each
        // product.
        const QSet<qint64> ids = categoryIds(categories);
        for (const Product& p : products)
            if (!ids.contains(p.categoryId))
                choice.products.append(p);
    } else if (!categoryId) {
        // Outside this mode the list stays empty and showProducts is false, which means the
        // category grid.
        if (allMode)
            choice.products = products;
    } else {
        for (const Product& p : products)
            if (p.categoryId == *categoryId)
                choice.products.append(p);
    }
    return choice;
}

QString categoryEmoji(const QString& name)
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Основные блюда"), QStringLiteral("🍛")},
        {QStringLiteral("Шашлыки"), QStringLiteral("🍢")},
        {QStringLiteral("Салаты"), QStringLiteral("🥗")},
        {QStringLiteral("Выпечка"), QStringLiteral("🫓")},
        {QStringLiteral("Горячие напитки"), QStringLiteral("🫖")},
        {QStringLiteral("Холодные напитки"), QStringLiteral("🥤")},
    };
    for (const auto& [category, emoji] : table)
        if (category == name)
            return emoji;
    // Any name outside the table, including one that differs only in case, gets the general plate.
    return QStringLiteral("🍽️");
}

double inCheckQty(const CheckDoc& check, qint64 productId)
{
    double total = 0;
    for (const CheckLine& line : check.lines)
        if (line.product.id == productId)
            total += line.qty;
    return total;
}

namespace {

bool hasBarcode(const Product& p)
{
    // An empty barcode counts as none, so an empty scanned code cannot match a product.
    return p.barcode && !p.barcode->isEmpty();
}

}  // namespace

const Product* productByBarcode(const QList<Product>& products, const QString& code)
{
    // The result points into the caller's list: it must not be used after that list is changed or
    // destroyed, and a temporary list must not be passed.
    for (const Product& p : products)
        if (hasBarcode(p) && *p.barcode == code)
            return &p;
    return nullptr;
}

int productsWithBarcode(const QList<Product>& products)
{
    int count = 0;
    for (const Product& p : products)
        count += hasBarcode(p) ? 1 : 0;
    return count;
}

QString promotionsChipText(const QList<QVariantMap>& promotions, CatalogLayout layout)
{
    for (const QVariantMap& promotion : promotions) {
        // A promotion without an "active" value reads as false and is skipped.
        if (promotion.value(QStringLiteral("active")).toBool())
            return QStringLiteral("Акция «") + promotion.value(QStringLiteral("name")).toString() +
                   QStringLiteral("» активна, но к чеку сама не применяется");
    }
    if (layout == CatalogLayout::Narrow)
        return QStringLiteral("Активных акций нет — создайте в «Ещё → Маркетинг»");
    return QStringLiteral("Активных акций нет — создайте в разделе «Маркетинг»");
}
