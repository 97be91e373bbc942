#pragma once

// The catalogue's rules, window-free: markup and price, the cost of a recipe row, a tech card's
// yield, the rows and texts of the menu page, and the records the menu's editors build. The menu
// page, the product form and the tech-card form all use these, so each rule exists once.

#include "app/models.h"
#include "app/register/catalog_selection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace menu {

// --- Markup and price --------------------------------------------------------------------------

// round(cost × (100 + markup) ÷ 100), halves away from zero, exact and saturating: the price a
// markup in percent gives over the cost.
qint64 priceFromMarkup(qint64 cost, qint64 markup);

// round((price − cost) ÷ cost × 100), halves away from zero; 0 when the cost is 0.
qint64 markupFromPrice(qint64 price, qint64 cost);

// A markup as the rows show it: "+N%", and a price under the cost "−N%" with the minus sign.
QString markupLabel(qint64 markup);

// The markup text of a tech card: "—" while the cost or the price is below 1, else its label.
QString techMarkupText(qint64 price, qint64 cost);

// --- Recipes -----------------------------------------------------------------------------------

// The cost of `amount` of an ingredient: pieces for "шт", else grams or millilitres of an
// ingredient priced per kilogram or litre. Rounded halves away from zero; 0 for an amount that is
// not finite.
qint64 recipeRowCost(double amount, const QString& unit, qint64 costPerUnit);

// The ingredient with this id in the list, or null.
const Ingredient* ingredientById(const QList<Ingredient>& ingredients, qint64 id);

// How a recipe names an ingredient: its name, or "Ингредиент #id" when it no longer exists.
QString ingredientLabel(const QList<Ingredient>& ingredients, qint64 id);

// One line of a tech card's recipe as the menu shows it.
struct RecipeLine {
    QString name;
    double brutto = 0;
    double netto = 0;
    qint64 cost = 0;  // 0 when the ingredient is gone
};
QList<RecipeLine> recipeLines(const Product& product, const QList<Ingredient>& ingredients);

// The sum of the netto values, rounded to one decimal (halves away from zero).
double yieldOf(const QList<double>& nettos);
double yieldOf(const QList<RecipeLine>& lines);

// --- The menu page ------------------------------------------------------------------------------

// Products of type "product" whose lower-cased name contains the trimmed, lower-cased search
// and, when a filter is set, whose category is the filter.
QList<Product> filteredProducts(const QList<Product>& products, const QString& search,
                                std::optional<qint64> categoryFilter);
QList<Product> techCards(const QList<Product>& products);

// Products of either type in the category.
int productCountIn(const QList<Product>& products, qint64 categoryId);

// Stock strictly below the limit.
bool isLow(const Ingredient& ingredient);

// The sum of every ingredient's stock value, saturating.
qint64 stockTotal(const QList<Ingredient>& ingredients);

// The emoji of a category by its exact name, as the register's catalogue shows it.
using ::categoryEmoji;

// The grey line under a product's name: the category, "весовой", "без скидок", joined by " · ".
QString productSubtitle(const Product& product, const QString& categoryName);

// The copy "Дублировать" makes: the next id, " (копия)" after the name, no barcode.
Product duplicateOf(const Product& product, qint64 newId);

// The low-stock notice of the bell: the first ingredient below its limit.
struct LowStockNotice {
    QString title;
    QString text;
};
std::optional<LowStockNotice> firstLowStockNotice(const QList<Ingredient>& ingredients);

// The confirmations of deleting an ingredient or a category: what goes, and what still uses it
// (how many tech cards or products, the first few named), so nobody deletes it unawares.
QString deleteIngredientText(const Ingredient& ingredient, const QList<Product>& products);
QString deleteCategoryText(const Category& category, const QList<Product>& products);

// --- Editors --------------------------------------------------------------------------------------

// The opening stock of a new ingredient booked as a goods receipt. `today` is "дд.мм".
Supply openingSupply(qint64 id, const QString& today, const QString& storage, const QString& ingredientName,
                     double quantity, qint64 price);

// A stored amount as a field shows it: "150" for a whole value, else the shortest decimal text
// with a point ("0.5").
QString amountText(double value);

// The barcode check of the product form: another product (a different id) already has it.
bool barcodeTaken(const QList<Product>& products, const QString& barcode, std::optional<qint64> ownId);

// --- The tech-card form ------------------------------------------------------------------------

// One recipe row of the form: the ingredient by id (kept even when it was deleted meanwhile) and
// the typed amounts.
struct RecipeRowInput {
    qint64 ingredientId = 0;
    QString brutto;
    QString netto;
};

// A row's cost: its brutto (0 when unreadable) priced by the ingredient's unit; 0 when the
// ingredient is gone.
qint64 rowCost(const RecipeRowInput& row, const QList<Ingredient>& ingredients);

// What a tech card stores from its rows: the rows with a brutto above 0, each with its own
// ingredient id, an unreadable netto taken as the brutto, and the cost of exactly those rows.
struct BuiltRecipe {
    QList<RecipeItem> items;
    qint64 cost = 0;
};
BuiltRecipe buildRecipe(const QList<RecipeRowInput>& rows, const QList<Ingredient>& ingredients);

// The yield the form shows: the netto texts summed (unreadable = 0), one decimal.
double typedYield(const QList<RecipeRowInput>& rows);

// The error of the first brutto or netto, in row order, that is not a number of at least 0
// ("Брутто «Рис»: введите число"); none when every amount reads or is empty.
std::optional<QString> recipeRowsError(const QList<RecipeRowInput>& rows, const QList<Ingredient>& ingredients);

}  // namespace menu
