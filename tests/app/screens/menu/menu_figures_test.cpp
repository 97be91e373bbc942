// The catalogue's arithmetic and the menu page's rules, without a window.

#include "app/screens/menu/menu_figures.h"

#include <gtest/gtest.h>
#include <limits>

using namespace menu;

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

Ingredient ingredient(qint64 id, const QString& name, const QString& unit, qint64 cost, double stock = 0,
                      double limit = 0)
{
    Ingredient i;
    i.id = id;
    i.name = name;
    i.unit = unit;
    i.costPerUnit = cost;
    i.stock = stock;
    i.limit = limit;
    return i;
}
}  // namespace

// The price is cost + cost × markup / 100, rounded to a whole number with halves going up: 3 at
// 50% is 4.5 and gives 5, 3 at −50% is 1.5 and gives 2.
TEST(MenuFigures, PriceFromMarkup)
{
    struct Case {
        qint64 cost, markup, price;
    } cases[] = {
        {1000, 0, 1000}, {1000, 25, 1250}, {3, 50, 5}, {0, 80, 0}, {3, -50, 2}, {900, 100, 1800},
        {kMax, 100, kMax},  // saturates instead of wrapping
        {kMax / 2, kMax, kMax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceFromMarkup(c.cost, c.markup), c.price) << c.cost << " " << c.markup;
}

// Undoes priceFromMarkup up to rounding: (price − cost) × 100 / cost, so 5 over 3 is 66.7 and
// gives 67. A zero cost has no ratio and yields 0, and kMax over 1 stops at kMax.
TEST(MenuFigures, MarkupFromPrice)
{
    struct Case {
        qint64 price, cost, markup;
    } cases[] = {
        {1500, 1000, 50}, {1000, 1000, 0}, {777, 0, 0}, {9000, 3000, 200}, {4500, 3000, 50}, {5, 3, 67},
        {1, 3, -67}, {kMax, 1, kMax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markupFromPrice(c.price, c.cost), c.markup) << c.price << " " << c.cost;
}

// A price or a cost of 0 gives a dash, so an unpriced dish doesn't read as −100%. Negative results
// use the U+2212 minus, not the ASCII hyphen.
TEST(MenuFigures, TechMarkupText)
{
    EXPECT_EQ(techMarkupText(9000, 3000), "+200%");
    EXPECT_EQ(techMarkupText(4500, 3000), "+50%");
    EXPECT_EQ(techMarkupText(1000, 3000), "\u221267%");
    EXPECT_EQ(techMarkupText(0, 3000), "—");
    EXPECT_EQ(techMarkupText(9000, 0), "—");
}

// The lowest qint64 is here because its magnitude is one above the type's maximum: a label built
// by negating the number in qint64 would overflow.
TEST(MenuFigures, MarkupLabelSignsItsNumberOnce)
{
    const struct {
        qint64 markup;
        const char* label;
    } cases[] = {{50, "+50%"}, {0, "+0%"}, {1500, "+1500%"}, {-100, "\u2212100%"}, {-1, "\u22121%"},
                 {std::numeric_limits<qint64>::min(), "\u22129223372036854775808%"}};
    for (const auto& c : cases)
        EXPECT_EQ(markupLabel(c.markup), QString::fromUtf8(c.label)) << c.markup;
}

// Amounts of «кг» and «л» are in thousandths of the unit the cost is given for, so 150 × 20000 /
// 1000 = 3000, while «шт» multiplies directly, 2 × 1500 = 3000. Infinity and NaN cost 0, a finite
// result too large for qint64 stops at kMax, and a negative amount keeps its sign.
TEST(MenuFigures, RowCostByUnit)
{
    struct Case {
        double amount;
        const char* unit;
        qint64 costPerUnit, cost;
    } cases[] = {
        {150, "кг", 20000, 3000}, {250, "л", 12000, 3000}, {0.5, "кг", 1000, 1},  // 0.5 rounds up
        {2, "шт", 1500, 3000}, {0.5, "шт", 3, 2}, {0, "кг", 5000, 0}, {-150, "кг", 20000, -3000},
        {std::numeric_limits<double>::infinity(), "кг", 1, 0}, {std::nan(""), "шт", 1, 0},
        {1e30, "кг", kMax, kMax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recipeRowCost(c.amount, QString::fromUtf8(c.unit), c.costPerUnit), c.cost)
            << c.amount << " " << c.unit;
}

TEST(MenuFigures, MenuListAndTechCardPricePiecesAlike)
{
    const QList<Ingredient> ings = {ingredient(1, "Яйцо", "шт", 1500), ingredient(2, "Рис", "кг", 20000)};
    Product dish;
    dish.type = "dish";
    // Each row is ingredient id, brutto, netto. Id 9 has no ingredient, so its line gets a name
    // made from the id and costs 0 instead of dropping out.
    dish.recipe = QList<RecipeItem>{{1, 2, 2}, {2, 150, 100}, {9, 10, 10}};
    const QList<RecipeLine> lines = recipeLines(dish, ings);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].cost, rowCost({1, "2", ""}, ings));
    EXPECT_EQ(lines[0].cost, 3000);
    EXPECT_EQ(lines[1].cost, 3000);
    EXPECT_EQ(lines[2].name, "Ингредиент #9");
    EXPECT_EQ(lines[2].cost, 0);
    // The nettos add up whatever their unit: 2 + 100 + 10, the unknown ingredient included.
    EXPECT_DOUBLE_EQ(yieldOf(lines), 112);
}

TEST(MenuFigures, Yield)
{
    EXPECT_DOUBLE_EQ(typedYield({{1, "150", "150"}, {1, "120", "100"}}), 250);
    // An empty netto adds nothing here, though buildRecipe stores the brutto in its place. The
    // comma is read as a decimal point and the sum is rounded to one decimal, so 0.25 becomes 0.3.
    EXPECT_DOUBLE_EQ(typedYield({{1, "150", ""}, {1, "1", "0,25"}}), 0.3);
    EXPECT_DOUBLE_EQ(typedYield({{1, "1", "abc"}, {1, "1", "inf"}}), 0);
    EXPECT_DOUBLE_EQ(typedYield({}), 0);
}

TEST(MenuFigures, BuildRecipeKeepsRowIdsAndCountsOnlyStoredRows)
{
    const QList<Ingredient> ings = {ingredient(1, "Рис", "кг", 20000), ingredient(2, "Яйцо", "шт", 1500)};
    // The cost comes from the stored rows: 3000 for 150 of rice, 3000 for two eggs and 0 for the
    // unknown id 7. Counting the −100 row would take 2000 off the total.
    const BuiltRecipe built = buildRecipe({{1, "150", "100"},
                                           {2, "2", ""},
                                           {1, "-100", "10"},  // neither stored nor counted
                                           {1, "0", "5"},
                                           {7, "0,5", "0.5"}},  // a deleted ingredient keeps its id
                                          ings);
    ASSERT_EQ(built.items.size(), 3);
    EXPECT_EQ(built.items[0], (RecipeItem{1, 150, 100}));
    EXPECT_EQ(built.items[1], (RecipeItem{2, 2, 2}));  // empty netto takes the brutto
    EXPECT_EQ(built.items[2], (RecipeItem{7, 0.5, 0.5}));
    EXPECT_EQ(built.cost, 6000);
}

TEST(MenuFigures, ProductsTabFilter)
{
    Product a, b, c, d;
    a.id = 1, a.name = "Лимонад Тархун", a.categoryId = 1, a.barcode = "4600";
    b.id = 2, b.name = "Чай", b.categoryId = 2;
    c.id = 3, c.name = "Плов", c.type = "dish";
    d.id = 4, d.name = "Набор", d.type = "set";
    const QList<Product> all = {a, b, c, d};
    auto ids = [](const QList<Product>& list) {
        QList<qint64> out;
        for (const Product& p : list)
            out.append(p.id);
        return out;
    };
    EXPECT_EQ(ids(filteredProducts(all, "", std::nullopt)), (QList<qint64>{1, 2}));
    // The query is trimmed and matched without regard to case, Cyrillic included. The next check
    // shows that a barcode doesn't count as a match.
    EXPECT_EQ(ids(filteredProducts(all, "  ТАРХ ", std::nullopt)), (QList<qint64>{1}));
    EXPECT_EQ(ids(filteredProducts(all, "4600", std::nullopt)), (QList<qint64>{}));
    EXPECT_EQ(ids(filteredProducts(all, "", 2)), (QList<qint64>{2}));
    EXPECT_EQ(ids(techCards(all)), (QList<qint64>{3}));
    // The dish and the set keep the default category and are counted here, although the tab's list
    // leaves both out.
    EXPECT_EQ(productCountIn(all, 0), 2);
}

TEST(MenuFigures, StockAndNotices)
{
    const QList<Ingredient> ings = {ingredient(1, "Рис", "кг", 100, 2, 2), ingredient(2, "Масло", "л", 3, -1, 0),
                                    ingredient(3, "Соль", "кг", 10, 0.5, 1)};
    // Stock equal to the limit isn't low yet; it has to fall below it.
    EXPECT_FALSE(isLow(ings[0]));
    EXPECT_TRUE(isLow(ings[1]));
    // Negative stock lowers the total: 2 × 100 − 1 × 3 + 0.5 × 10 = 202.
    EXPECT_EQ(stockTotal(ings), 200 - 3 + 5);
    // Salt is low too, at 0.5 of 1, but the notice takes the first low ingredient in list order.
    const auto notice = firstLowStockNotice(ings);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, "Масло ниже лимита");
    EXPECT_EQ(notice->text, "Осталось −1 л при лимите 0 л");
    EXPECT_FALSE(firstLowStockNotice({ings[0]}));
}

TEST(MenuFigures, TextsAndRecords)
{
    EXPECT_EQ(categoryEmoji("Салаты"), "🥗");
    EXPECT_EQ(categoryEmoji("салаты"), "🍽️");
    Product p;
    p.id = 4, p.name = "Сок", p.byWeight = true, p.noDiscount = true, p.barcode = "123";
    EXPECT_EQ(productSubtitle(p, "Напитки"), "Напитки · весовой · без скидок");
    // A copy drops the barcode, since two products may not share one.
    const Product copy = duplicateOf(duplicateOf(p, 5), 6);
    EXPECT_EQ(copy.name, "Сок (копия) (копия)");
    EXPECT_EQ(copy.id, 6);
    EXPECT_FALSE(copy.barcode);
    EXPECT_EQ(amountText(150.0), "150");
    EXPECT_EQ(amountText(0.5), "0.5");
    EXPECT_TRUE(barcodeTaken({p}, " 123 ", std::nullopt));
    // Passing the product's own id leaves it out of the search, so an edited product doesn't clash
    // with itself. An empty barcode counts as free.
    EXPECT_FALSE(barcodeTaken({p}, "123", 4));
    EXPECT_FALSE(barcodeTaken({p}, "", std::nullopt));

    const Supply s = openingSupply(3, "05.03", "Основной склад", "Нут", 2.5, 1500);
    EXPECT_EQ(s.sum, 3750);
    EXPECT_EQ(s.items, "Нут ×2,5");
    EXPECT_EQ(s.supplier, "Начальные остатки");
    EXPECT_EQ(s.status, "Проведена");
}

TEST(MenuFigures, DeletingSaysWhatStillUsesTheRecord)
{
    const auto dish = [](qint64 id, const QString& name, qint64 categoryId, QList<RecipeItem> recipe) {
        Product p;
        p.id = id;
        p.name = name;
        p.type = QStringLiteral("dish");
        p.categoryId = categoryId;
        p.recipe = recipe;
        return p;
    };
    const Ingredient rice = ingredient(1, QStringLiteral("Рис"), QStringLiteral("кг"), 20000);
    const QString gone = QStringLiteral("«Рис» будет удалён. Действие необратимо.");
    const QString tail = QStringLiteral(" себестоимость не пересчитается, а продажи перестанут списывать его со склада.");
    QList<Product> products{dish(1, QStringLiteral("Плов"), 1, {{1, 150, 100}}), dish(2, QStringLiteral("Суп"), 1, {{2, 10, 10}})};
    EXPECT_EQ(deleteIngredientText(rice, {}), gone);
    EXPECT_EQ(deleteIngredientText(rice, products), gone + QStringLiteral(" Он входит в 1 тех. карту: «Плов». Её") + tail);
    // Five more dishes use rice, in their second row this time, making six: three are named and
    // the rest become a number. They sit in category 2, so the category text below still counts
    // two.
    for (qint64 id = 3; id <= 7; ++id)
        products.append(dish(id, QStringLiteral("Блюдо %1").arg(id), 2, {{2, 1, 1}, {1, 5, 5}}));
    EXPECT_EQ(deleteIngredientText(rice, products),
              gone + QStringLiteral(" Он входит в 6 тех. карт: «Плов», «Блюдо 3», «Блюдо 4» и ещё 3. Их") + tail);

    Category salads;
    salads.id = 1;
    salads.name = QStringLiteral("Салаты");
    const QString removed = QStringLiteral("«Салаты» будет удалена. Действие необратимо.");
    EXPECT_EQ(deleteCategoryText(salads, {}), removed);
    EXPECT_EQ(deleteCategoryText(salads, products),
              removed + QStringLiteral(" В ней 2 позиции: «Плов», «Суп». Они останутся без категории."));
}
