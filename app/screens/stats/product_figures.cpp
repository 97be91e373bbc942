/*
 * Turns a list of sold names and counts into the rows of the product reports, and picks the texts
 * and colours that go with them. The row builders read each entry through soldItem(), look up its
 * product with one ProductMatcher per call and work out money from the catalogue's price and cost.
 * They differ in what happens to a name without a product: item rows keep it with zero money,
 * workshop rows count it under kNoWorkshop, category rows drop it.
 */
#include "app/screens/stats/product_figures.h"

#include "app/utils/exact_math.h"
#include "app/utils/format.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

namespace stats {

namespace {

const QString kNoWorkshop = QStringLiteral("Без цеха");

struct Sold {
    QString name;
    QString emoji;
    qint64 count = 0;
};

Sold soldItem(const QVariantMap& entry)
{
    // A missing key gives an empty text or a count of 0, as does a count that can't be read as a
    // number.
    return {entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("emoji")).toString(),
            entry.value(QStringLiteral("count")).toLongLong()};
}

void addSale(GroupTotals& totals, qint64 count, const Product* product)
{
    totals.count = saturatingAdd(totals.count, count);
    // Without a product there is no price, so the units count but revenue and cost stay as they
    // are.
    if (!product)
        return;
    totals.revenue = saturatingAdd(totals.revenue, saturatingMul(count, product->price));
    totals.cost = saturatingAdd(totals.cost, saturatingMul(count, product->cost));
}

// Matches many sold names against one catalogue: the exact names are looked up, only the others
// are compared one by one.
class ProductMatcher {
public:
    // Keeps a reference to the list and pointers into it, so the list must outlive the matcher and
    // stay unchanged while it is in use.
    explicit ProductMatcher(const QList<Product>& products) : _products(products)
    {
        // insert() would replace an earlier entry; the contains() check lets the first product of
        // a name win, as in a search from the top.
        for (const Product& p : products)
            if (!p.name.isEmpty() && !_exact.contains(p.name))
                _exact.insert(p.name, &p);
    }

    const Product* match(const QString& sold) const
    {
        if (sold.isEmpty())
            return nullptr;
        // The exact name must be tried before the loop: with "Латте 0,4" listed above "Латте", the
        // loop alone would give the sales of "Латте" to the wrong product.
        if (const Product* exact = _exact.value(sold, nullptr))
            return exact;
        for (const Product& p : _products) {
            if (p.name.isEmpty())
                continue;
            // The first product in list order wins, not the closest: "Чай с лимоном" goes to "Чай"
            // if that stands above "Чай с". A reordered catalogue can therefore move sales between
            // products.
            if (p.name.startsWith(sold) || sold.startsWith(p.name) || p.name.contains(sold) || sold.contains(p.name))
                return &p;
        }
        return nullptr;
    }

private:
    const QList<Product>& _products;
    QHash<QString, const Product*> _exact;
};

Tones tonesOf(QRgb text, QRgb background)
{
    return {QColor::fromRgba(text), QColor::fromRgba(background)};
}

}  // namespace

const Product* matchProduct(const QList<Product>& products, const QString& soldName)
{
    // The matcher is gone after this line, but the result points into the caller's list and lives
    // as long as that list's elements do.
    return ProductMatcher(products).match(soldName);
}

QList<ItemRow> itemRows(const QList<QVariantMap>& topItems, const QList<Product>& products, const QString& sort)
{
    const ProductMatcher matcher(products);
    QList<ItemRow> rows;
    for (const QVariantMap& entry : topItems) {
        const Sold sold = soldItem(entry);
        const Product* product = matcher.match(sold.name);
        const qint64 price = product ? product->price : 0;
        const qint64 cost = product ? product->cost : 0;
        // Three units at price 25 000 and cost 10 000 give revenue 75 000 and profit 45 000.
        // Profit goes below zero when the cost is above the price.
        rows.append({sold.emoji, sold.name, sold.count, saturatingMul(price, sold.count),
                     saturatingMul(sold.count, saturatingSub(price, cost))});
    }
    std::function<qint64(const ItemRow&)> key = [](const ItemRow& r) { return r.count; };
    if (sort == QStringLiteral("rev"))
        key = [](const ItemRow& r) { return r.revenue; };
    else if (sort == QStringLiteral("profit"))
        key = [](const ItemRow& r) { return r.profit; };
    // A stable sort, so rows with equal keys keep the order of topItems. The comparison has to
    // stay strict: ">=" would break the ordering rules of the sort.
    std::stable_sort(rows.begin(), rows.end(), [&](const ItemRow& a, const ItemRow& b) { return key(a) > key(b); });
    return rows;
}

const QList<SortColumn>& itemSortColumns()
{
    static const QList<SortColumn> list{{QStringLiteral("qty"), QStringLiteral("Кол-во")},
                                        {QStringLiteral("rev"), QStringLiteral("Выручка")},
                                        {QStringLiteral("profit"), QStringLiteral("Прибыль")}};
    return list;
}

QString sortCaption(const SortColumn& column, const QString& sort)
{
    return column.key == sort ? QStringLiteral("↓ ") + column.label : column.label;
}

QList<CategoryRow> categoryRows(const QList<QVariantMap>& topItems, const QList<Product>& products,
                                const QList<Category>& categories)
{
    const ProductMatcher matcher(products);
    QHash<qint64, GroupTotals> byCategory;
    for (const QVariantMap& entry : topItems) {
        const Sold sold = soldItem(entry);
        const Product* product = matcher.match(sold.name);
        // The first sale of a category creates its totals at zero through operator[].
        if (product)
            addSale(byCategory[product->categoryId], sold.count, product);
    }
    QList<CategoryRow> rows;
    // Walks the category list and not the hash, whose order is arbitrary; a category without an
    // entry had no matched sales and gets no row.
    for (const Category& category : categories) {
        const auto found = byCategory.constFind(category.id);
        if (found != byCategory.cend())
            rows.append({category, *found});
    }
    return rows;
}

QList<WorkshopRow> workshopRows(const QList<QVariantMap>& topItems, const QList<Product>& products)
{
    const ProductMatcher matcher(products);
    QList<WorkshopRow> rows;
    for (const QVariantMap& entry : topItems) {
        const Sold sold = soldItem(entry);
        const Product* product = matcher.match(sold.name);
        // Three cases share the fallback key: no product found, a product without a workshop, and
        // an empty workshop name. Only the first adds no money.
        const QString key = product && product->workshop && !product->workshop->isEmpty() ? *product->workshop
                                                                                           : kNoWorkshop;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const WorkshopRow& r) { return r.workshop == key; });
        if (row == rows.end()) {
            rows.append({key, {}});
            // append() may move the rows in memory, so the iterator is taken afresh before it is
            // used below.
            row = rows.end() - 1;
        }
        addSale(row->totals, sold.count, product);
    }
    // Sorted only now, as the revenue of a row can grow until the last entry is added.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WorkshopRow& a, const WorkshopRow& b) { return a.totals.revenue > b.totals.revenue; });
    return rows;
}

qint64 foodCostPercent(qint64 cost, qint64 revenue)
{
    return mulDivRounded(cost, 100, revenue);
}

Tones foodCostTones(qint64 percent)
{
    // The bounds apply to a whole percentage: a cost share of 29.4 % arrives as 29 and is green,
    // 29.5 % arrives as 30 and is amber.
    if (percent <= 29)
        return tonesOf(0xFF788C5D, 0xFFEDF1E6);
    if (percent <= 40)
        return tonesOf(0xFFC9944A, 0xFFF8EFDF);
    return tonesOf(0xFFBF4D43, 0xFFF9E9E7);
}

QString foodCostLabel(qint64 percent)
{
    return QStringLiteral("FC ") + QString::number(percent) + QLatin1Char('%');
}

QString categoryLine(const GroupTotals& totals)
{
    return QStringLiteral("×") + QString::number(totals.count) + QStringLiteral(" · ") + groupNum(totals.revenue) +
           QStringLiteral(" сум");
}

QString categoryEmoji(qint64 categoryId)
{
    // The pictures are tied to fixed category ids, so a category with another id gets the plate.
    switch (categoryId) {
    case 1:
        return QStringLiteral("🍚");
    case 2:
        return QStringLiteral("🍢");
    case 3:
        return QStringLiteral("🥗");
    case 4:
        return QStringLiteral("🥧");
    case 5:
        return QStringLiteral("🫖");
    case 6:
        return QStringLiteral("🥤");
    default:
        return QStringLiteral("🍽️");
    }
}

QString workshopEmoji(const QString& workshop)
{
    if (workshop == QStringLiteral("Бар"))
        return QStringLiteral("🍹");
    if (workshop == QStringLiteral("Кухня"))
        return QStringLiteral("🍳");
    return QStringLiteral("🏭");
}

QString abcPercent(const QVariant& value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // llround() has no defined result for NaN, infinity or values beyond its range, so these are
    // turned into 0 first. 33.4 gives 33 and 12.5 gives 13.
    const qint64 whole = ok && std::isfinite(v) && std::abs(v) < 1e15 ? std::llround(v) : 0;
    return QString::number(whole) + QLatin1Char('%');
}

Tones abcGroupTones(const QString& group)
{
    if (group == QStringLiteral("A"))
        return tonesOf(0xFF788C5D, 0xFFEDF1E6);
    if (group == QStringLiteral("B"))
        return tonesOf(0xFFC9944A, 0xFFF8EFDF);
    return tonesOf(0xFFBF4D43, 0xFFF9E9E7);
}

}  // namespace stats
