/*
 * Works out the numbers, lists and texts of the menu page without drawing anything or keeping any
 * state. Data comes in by const reference and results go out as new values, except that
 * ingredientById returns a pointer into the caller's list. Recipe rows arrive as typed text:
 * recipeRowsError reports what cannot be read, and buildRecipe turns the rows into items and a
 * cost, both through readAmount so that they read a field the same way. Running sums of money go
 * through saturatingAdd instead of a plain +.
 */
#include "app/screens/menu/menu_figures.h"

#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/utils/plural.h"
#include "app/utils/typed_number.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace menu {

// A cost of 1000 with a markup of 30 gives 1000 × 130 ÷ 100 = 1300, and with -25 it gives 750. The
// 100 is added with saturatingAdd so that a huge typed markup cannot overflow.
qint64 priceFromMarkup(qint64 cost, qint64 markup)
{
    // cost × (100 + markup) ÷ 100 in 128 bits: rounding the whole price, not the added part, so
    // a negative markup rounds like a positive one.
    return mulDivRounded(cost, saturatingAdd(100, markup), 100);
}

// Fills a temporary Product so that the formula stays in one place, Product::markup(), and the
// form shows the same figure as the product itself.
qint64 markupFromPrice(qint64 price, qint64 cost)
{
    Product p;
    p.price = price;
    p.cost = cost;
    return p.markup();
}

// For -15 the text "-15" loses its hyphen and gets a real minus sign, giving "−15%"; 0 gives
// "+0%". The sign is cut from the string because negating the smallest qint64 would overflow.
QString markupLabel(qint64 markup)
{
    const QString digits = QString::number(markup);
    return markup < 0 ? QStringLiteral("\u2212") + digits.mid(1) + QStringLiteral("%") : QStringLiteral("+") + digits + QStringLiteral("%");
}

// A markup says nothing without a cost to compare with or before a price is set, so a dash stands
// in its place.
QString techMarkupText(qint64 price, qint64 cost)
{
    if (cost < 1 || price < 1)
        return QStringLiteral("—");
    return markupLabel(markupFromPrice(price, cost));
}

// The price is per piece for "шт" and per 1000 of the recipe's small unit for everything else.
// Three pieces at 500 cost 1500.
qint64 recipeRowCost(double amount, const QString& unit, qint64 costPerUnit)
{
    // Also keeps NaN out of the limit checks below: both comparisons would be false for it, and it
    // would reach the rounding.
    if (!std::isfinite(amount))
        return 0;
    if (unit == QStringLiteral("шт"))
        return roundedProduct(costPerUnit, amount);
    // Grams of a price per kilogram: the product is formed before the division, so 150 g at
    // 20 000 is exactly 3000.
    const long double exact = static_cast<long double>(amount) * costPerUnit / 1000.0L;
    // About the edge of the qint64 range. Larger results are held at the largest or smallest
    // value, because llroundl gives no defined result for a number that does not fit.
    constexpr long double kLimit = 9.2233720368547758e18L;
    if (exact >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (exact <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return std::llroundl(exact);
}

// The pointer leads into the given list, so it is good only while that list exists and is not
// changed. Callers that keep the ingredient longer have to copy it. Null means no such id.
const Ingredient* ingredientById(const QList<Ingredient>& ingredients, qint64 id)
{
    for (const Ingredient& ingredient : ingredients)
        if (ingredient.id == id)
            return &ingredient;
    return nullptr;
}

// A recipe can refer to an ingredient that has been deleted; id 17 then reads "Ингредиент #17".
QString ingredientLabel(const QList<Ingredient>& ingredients, qint64 id)
{
    const Ingredient* ingredient = ingredientById(ingredients, id);
    return ingredient ? ingredient->name : QStringLiteral("Ингредиент #") + QString::number(id);
}

QList<RecipeLine> recipeLines(const Product& product, const QList<Ingredient>& ingredients)
{
    QList<RecipeLine> lines;
    if (!product.recipe)
        return lines;
    // Every recipe item gives a line, even when its ingredient is gone; such a line costs 0. The
    // cost follows brutto, the amount taken before any loss, and not netto.
    for (const RecipeItem& item : *product.recipe) {
        const Ingredient* ingredient = ingredientById(ingredients, item.ingredientId);
        RecipeLine line;
        line.name = ingredientLabel(ingredients, item.ingredientId);
        line.brutto = item.brutto;
        line.netto = item.netto;
        line.cost = ingredient ? recipeRowCost(item.brutto, ingredient->unit, ingredient->costPerUnit) : 0;
        lines.append(line);
    }
    return lines;
}

// Rounds the sum to one decimal: 120.26 becomes 1202.6, then 1203, then 120.3. Values that are not
// finite are left out.
double yieldOf(const QList<double>& nettos)
{
    double total = 0;
    for (double netto : nettos)
        if (std::isfinite(netto))
            total += netto;
    // Finite numbers can still add up to infinity, and llround must not get that.
    if (!std::isfinite(total))
        return 0;
    return double(std::llround(total * 10)) / 10;
}

double yieldOf(const QList<RecipeLine>& lines)
{
    QList<double> nettos;
    for (const RecipeLine& line : lines)
        nettos.append(line.netto);
    return yieldOf(nettos);
}

// A product has to pass all three tests: type, name and category. A blank search or an absent
// filter lets everything through. The search ignores case and outer spaces, so " ЧАЙ " finds "Чай
// чёрный".
QList<Product> filteredProducts(const QList<Product>& products, const QString& search,
                                std::optional<qint64> categoryFilter)
{
    const QString needle = search.trimmed().toLower();
    QList<Product> out;
    for (const Product& p : products) {
        if (p.type != QStringLiteral("product"))
            continue;
        if (!needle.isEmpty() && !p.name.toLower().contains(needle))
            continue;
        if (categoryFilter && p.categoryId != *categoryFilter)
            continue;
        out.append(p);
    }
    return out;
}

QList<Product> techCards(const QList<Product>& products)
{
    QList<Product> out;
    for (const Product& p : products)
        if (p.type == QStringLiteral("dish"))
            out.append(p);
    return out;
}

// Counts entries of every type, dishes included, so the number can be higher than what
// filteredProducts lists for the same category.
int productCountIn(const QList<Product>& products, qint64 categoryId)
{
    int count = 0;
    for (const Product& p : products)
        count += p.categoryId == categoryId ? 1 : 0;
    return count;
}

namespace {

// «Плов», «Лагман», «Манты» и ещё 2
QString fewNames(const QStringList& names)
{
    constexpr int kShown = 3;
    QStringList quoted;
    // mid() stops at the end of the list, so one or two names need no special case.
    for (const QString& name : names.mid(0, kShown))
        quoted.append(QStringLiteral("«") + name + QStringLiteral("»"));
    QString text = quoted.join(QStringLiteral(", "));
    if (names.size() > kShown)
        text += QStringLiteral(" и ещё ") + QString::number(names.size() - kShown);
    return text;
}

}  // namespace

// Warns which recipes still use the ingredient. any_of takes each product once, even if the
// ingredient is in two of its rows, so the number is of products and not of rows. That number also
// picks the word forms: one user gives "тех. карту" and "Её", two give "тех. карты" and "Их".
QString deleteIngredientText(const Ingredient& ingredient, const QList<Product>& products)
{
    QStringList users;
    for (const Product& p : products)
        if (p.recipe && std::any_of(p.recipe->begin(), p.recipe->end(),
                                    [&ingredient](const RecipeItem& item) { return item.ingredientId == ingredient.id; }))
            users.append(p.name);
    QString text = QStringLiteral("«") + ingredient.name + QStringLiteral("» будет удалён. Действие необратимо.");
    if (!users.isEmpty())
        text += QStringLiteral(" Он входит в ") + QString::number(users.size()) + QLatin1Char(' ')
                + ruPlural(users.size(), QStringLiteral("тех. карту"), QStringLiteral("тех. карты"), QStringLiteral("тех. карт"))
                + QStringLiteral(": ") + fewNames(users)
                + (users.size() == 1 ? QStringLiteral(". Её") : QStringLiteral(". Их"))
                + QStringLiteral(" себестоимость не пересчитается, а продажи перестанут списывать его со склада.");
    return text;
}

// Built like the ingredient text, but lists everything that has this category id, whatever its
// type. An empty category gets only the first two sentences.
QString deleteCategoryText(const Category& category, const QList<Product>& products)
{
    QStringList inside;
    for (const Product& p : products)
        if (p.categoryId == category.id)
            inside.append(p.name);
    QString text = QStringLiteral("«") + category.name + QStringLiteral("» будет удалена. Действие необратимо.");
    if (!inside.isEmpty())
        text += QStringLiteral(" В ней ") + QString::number(inside.size()) + QLatin1Char(' ')
                + ruPlural(inside.size(), QStringLiteral("позиция"), QStringLiteral("позиции"), QStringLiteral("позиций"))
                + QStringLiteral(": ") + fewNames(inside)
                + (inside.size() == 1 ? QStringLiteral(". Она останется без категории.") : QStringLiteral(". Они останутся без категории."));
    return text;
}

// Strictly below: a stock of 2 with a limit of 2 is not low. A limit of 0 therefore gives no
// warning until the stock goes negative.
bool isLow(const Ingredient& ingredient)
{
    return ingredient.stock < ingredient.limit;
}

qint64 stockTotal(const QList<Ingredient>& ingredients)
{
    qint64 total = 0;
    for (const Ingredient& ingredient : ingredients)
        total = saturatingAdd(total, ingredient.stockValue());
    return total;
}

// The category comes first and the marks follow only when set, as in "Напитки · весовой · без
// скидок".
QString productSubtitle(const Product& product, const QString& categoryName)
{
    QStringList parts{categoryName};
    if (product.byWeight)
        parts.append(QStringLiteral("весовой"));
    if (product.noDiscount)
        parts.append(QStringLiteral("без скидок"));
    return parts.join(QStringLiteral(" · "));
}

// Everything is copied, the recipe too, except the barcode: two products with one code could not
// be told apart when it is scanned. The caller supplies an unused id.
Product duplicateOf(const Product& product, qint64 newId)
{
    Product copy = product;
    copy.id = newId;
    copy.name = product.name + QStringLiteral(" (копия)");
    copy.barcode.reset();
    return copy;
}

// Reports the first low ingredient in list order, which need not be the one shortest of stock. No
// value means nothing is low.
std::optional<LowStockNotice> firstLowStockNotice(const QList<Ingredient>& ingredients)
{
    for (const Ingredient& ingredient : ingredients) {
        if (!isLow(ingredient))
            continue;
        return LowStockNotice{ingredient.name + QStringLiteral(" ниже лимита"),
                              QStringLiteral("Осталось ") + qty(ingredient.stock) + QStringLiteral(" ") + ingredient.unit
                                  + QStringLiteral(" при лимите ") + qty(ingredient.limit) + QStringLiteral(" ")
                                  + ingredient.unit};
    }
    return std::nullopt;
}

// Only builds the record; adding it is up to the caller. The sum is price × quantity rounded to a
// whole number, so 2.5 at 300 is 750, and the debt is 0 because nothing is owed for stock already
// held.
Supply openingSupply(qint64 id, const QString& today, const QString& storage, const QString& ingredientName,
                     double quantity, qint64 price)
{
    Supply supply;
    supply.id = id;
    supply.date = today;
    supply.supplier = QStringLiteral("Начальные остатки");
    supply.storage = storage;
    supply.items = ingredientName + QStringLiteral(" ×") + qty(quantity);
    supply.sum = roundedProduct(price, quantity);
    supply.debt = 0;
    supply.status = QStringLiteral("Проведена");
    return supply;
}

QString amountText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// `ownId` is the product being edited, whose own code must not count as taken. A blank code is
// never taken, so any number of products can go without one.
bool barcodeTaken(const QList<Product>& products, const QString& barcode, std::optional<qint64> ownId)
{
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return false;
    for (const Product& p : products)
        if (p.barcode && *p.barcode == code && (!ownId || p.id != *ownId))
            return true;
    return false;
}

namespace {

// A recipe amount: grams, millilitres or pieces, a fraction allowed, never below 0.
TypedNumber readAmount(const QString& text, const QString& caption = {})
{
    return readNumberField(text, {.caption = caption, .fraction = true});
}

// For sums that are shown while the user types: it gives a number and no message. Errors are
// reported by recipeRowsError.
double typedAmount(const QString& text)
{
    return readAmount(text).orZero();
}

}  // namespace

// Uses the typed brutto and the ingredient's present price. An ingredient that is not in the list
// costs 0, as in recipeLines.
qint64 rowCost(const RecipeRowInput& row, const QList<Ingredient>& ingredients)
{
    const Ingredient* ingredient = ingredientById(ingredients, row.ingredientId);
    if (!ingredient)
        return 0;
    return recipeRowCost(typedAmount(row.brutto), ingredient->unit, ingredient->costPerUnit);
}

BuiltRecipe buildRecipe(const QList<RecipeRowInput>& rows, const QList<Ingredient>& ingredients)
{
    BuiltRecipe built;
    for (const RecipeRowInput& row : rows) {
        const double brutto = typedAmount(row.brutto);
        // Rows without a positive brutto are left out of the recipe. Written as a negation so that
        // NaN is dropped too.
        if (!(brutto > 0))
            continue;
        RecipeItem item;
        item.ingredientId = row.ingredientId;
        item.brutto = brutto;
        const TypedNumber netto = readAmount(row.netto);
        // An empty netto means no loss: brutto 150 with a blank netto is stored as 150 and 150.
        item.netto = netto.isNumber() ? netto.value : brutto;
        built.items.append(item);
        // 150 g at 20 000 per kilogram adds 3000, and 200 g at 5000 adds 1000, so the cost is
        // 4000.
        built.cost = saturatingAdd(built.cost, rowCost(row, ingredients));
    }
    return built;
}

double typedYield(const QList<RecipeRowInput>& rows)
{
    QList<double> nettos;
    for (const RecipeRowInput& row : rows)
        nettos.append(typedAmount(row.netto));
    return yieldOf(nettos);
}

// Returns the first error only, going row by row with brutto before netto, and puts the
// ingredient's name in the caption to show which row is meant. Call it before buildRecipe, which
// reports no errors of its own.
std::optional<QString> recipeRowsError(const QList<RecipeRowInput>& rows, const QList<Ingredient>& ingredients)
{
    for (const RecipeRowInput& row : rows) {
        const QString name = ingredientLabel(ingredients, row.ingredientId);
        const auto error = firstFieldError({readAmount(row.brutto, QStringLiteral("Брутто «%1»").arg(name)),
                                            readAmount(row.netto, QStringLiteral("Нетто «%1»").arg(name))});
        if (error)
            return error;
    }
    return std::nullopt;
}

}  // namespace menu
