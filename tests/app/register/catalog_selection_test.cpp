/*
 * Checks how the register's catalog picks the products to show, looks up barcodes, adds up
 * quantities and words its labels. Two constant lists, built by small helpers, feed the table of
 * selection cases and most of the single tests. Results are compared by product id, so order
 * counts as well as content. A test that needs more products extends a copy, which keeps the
 * shared lists the same for the others.
 */
#include "app/register/catalog_selection.h"
#include "app/register/check_doc.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

Category category(qint64 id, const QString& name, bool hidden = false)
{
    Category c;
    c.id = id;
    c.name = name;
    c.hidden = hidden;
    return c;
}

// The price follows from the id, so product 3 costs 3000. Leaving the barcode out and passing an
// empty QString differ: the first leaves the optional unset, the second sets it to an empty
// string.
Product product(qint64 id, const QString& name, qint64 categoryId, std::optional<QString> barcode = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = name;
    p.categoryId = categoryId;
    p.price = 1000 * id;
    p.barcode = barcode;
    return p;
}

// Drinks (1) visible, Kitchen (2) hidden, products 4 and 5 in category 9, which does not exist.
const QList<Category> kCategories = {category(1, "Горячие напитки"), category(2, "Кухня", true)};
const QList<Product> kProducts = {
    product(1, "Чай с мятой", 1, "4780012345678"),
    product(2, "Кофе", 1),
    product(3, "Плов", 2, "222222"),
    product(4, "Сок", 9),
    product(5, "Чайник", 9),
};

// One row holds the inputs of chooseProducts and the expected result. An unset categoryId means no
// selection. showProducts false stands for the category grid, while true with no ids is a product
// list without hits, so the two are checked separately.
struct SelectionCase {
    const char* name;
    QList<Category> categories;
    QList<Product> products;
    std::optional<qint64> categoryId;
    const char* search;
    bool showProducts;
    std::vector<qint64> ids;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// SelectionCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const SelectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class CatalogSelectionTable : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(CatalogSelectionTable, ChoosesTheProductsToShow)
{
    const SelectionCase& c = GetParam();
    const CatalogChoice choice = chooseProducts(c.categories, c.products, c.categoryId, QString::fromUtf8(c.search));
    EXPECT_EQ(choice.showProducts, c.showProducts) << c.name;
    std::vector<qint64> ids;
    for (const Product& p : choice.products)
        ids.push_back(p.id);
    EXPECT_EQ(ids, c.ids) << c.name;
}

// A query that is not blank wins over the selected category, and with neither the grid shows,
// unless products exist but no category is visible. "ЧАЙ" finds 1 (Чай с мятой) and also 5
// (Чайник), which lies in category 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogSelectionTable,
    ::testing::Values(
        SelectionCase{"no selection shows the category grid", kCategories, kProducts, std::nullopt, "", false, {}},
        SelectionCase{"blanks only are no query", kCategories, kProducts, std::nullopt, "   ", false, {}},
        SelectionCase{"a category lists its products in order", kCategories, kProducts, 1, "", true, {1, 2}},
        SelectionCase{"a hidden category still lists its own products", kCategories, kProducts, 2, "", true, {3}},
        SelectionCase{"Прочее holds products of no existing category", kCategories, kProducts, kOtherCategory, "",
                      true, {4, 5}},
        SelectionCase{"an upper-case Cyrillic query finds names", kCategories, kProducts, std::nullopt, "ЧАЙ", true,
                      {1, 5}},
        SelectionCase{"the query is trimmed", kCategories, kProducts, std::nullopt, "  плов ", true, {3}},
        SelectionCase{"a query searches every category while one is selected", kCategories, kProducts, 1, "сок",
                      true, {4}},
        SelectionCase{"only names are searched, not barcodes", kCategories, kProducts, std::nullopt, "478", true, {}},
        SelectionCase{"only names are searched, not category names", kCategories, kProducts, std::nullopt,
                      "напитки", true, {}},
        SelectionCase{"with no visible category every product shows", {category(2, "Кухня", true)}, kProducts,
                      std::nullopt, "", true, {1, 2, 3, 4, 5}},
        SelectionCase{"with neither categories nor products the grid stays", {}, {}, std::nullopt, "", false, {}},
        SelectionCase{"a deleted category selected lists nothing", kCategories, kProducts, 7, "", true, {}}));

TEST(CatalogSelection, ClearingTheQueryReturnsToTheSelectedCategory)
{
    // The hit is product 4 of category 9, so the selected category 1 did not narrow the search.
    // With the query empty again, the same category id brings back products 1 and 2.
    EXPECT_EQ(chooseProducts(kCategories, kProducts, 1, "сок").products.size(), 1);
    const CatalogChoice back = chooseProducts(kCategories, kProducts, 1, "");
    ASSERT_EQ(back.products.size(), 2);
    EXPECT_EQ(back.products.first().id, 1);
}

TEST(CatalogSelection, VisibleCategoriesAndTheOtherGroup)
{
    const QList<Category> visible = visibleCategories(kCategories);
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible.first().id, 1);
    EXPECT_TRUE(hasUncategorised(kCategories, kProducts));
    // The hidden category's product does not count as uncategorised.
    EXPECT_FALSE(hasUncategorised(kCategories, {kProducts[0], kProducts[2]}));
    // This mode needs both no visible category and at least one product; each of the two negative
    // cases lacks one of them.
    EXPECT_FALSE(allProductsMode(kCategories, kProducts));
    EXPECT_TRUE(allProductsMode({}, kProducts));
    EXPECT_FALSE(allProductsMode({}, {}));
}

TEST(CatalogSelection, CategoryEmojiMatchesWholeNamesOnly)
{
    // The last three rows get the fallback emoji: a different letter case, extra words and an
    // empty name are all no match.
    const std::vector<std::pair<QString, QString>> table = {
        {"Основные блюда", "🍛"}, {"Шашлыки", "🍢"}, {"Салаты", "🥗"}, {"Выпечка", "🫓"},
        {"Горячие напитки", "🫖"}, {"Холодные напитки", "🥤"}, {"салаты", "🍽️"}, {"Салаты и закуски", "🍽️"},
        {"", "🍽️"}};
    for (const auto& [name, emoji] : table)
        EXPECT_EQ(categoryEmoji(name), emoji) << name.toStdString();
}

TEST(CatalogSelection, BarcodesMatchExactlyAndTheFirstWins)
{
    // The copy gains a second product with the barcode of product 1, and one whose barcode is set
    // but empty. The count of 3 below covers products 1, 3 and 6, so shared codes count once per
    // product and the empty one is left out.
    QList<Product> products = kProducts;
    products.append(product(6, "Второй чай", 1, "4780012345678"));
    products.append(product(7, "Без кода", 1, QString()));
    const Product* found = productByBarcode(products, "4780012345678");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 1);
    // Unlike the name search, the barcode lookup does not trim its input.
    EXPECT_EQ(productByBarcode(products, " 4780012345678"), nullptr);
    EXPECT_EQ(productByBarcode(products, "478001234567"), nullptr);
    EXPECT_EQ(productByBarcode(products, ""), nullptr) << "a product without a barcode never matches";
    EXPECT_EQ(productsWithBarcode(products), 3);
}

TEST(CatalogSelection, InCheckQuantityAddsEveryVariant)
{
    CheckDoc check(1, QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
    CheckLine a;
    a.product = kProducts[0];
    a.qty = 1.5;
    CheckLine b = a;
    b.qty = 2;
    b.modification = QStringLiteral("Большой");
    CheckLine other;
    // No quantity is set on this line, and it counts as 1, the default of a new CheckLine.
    other.product = kProducts[1];
    check.lines = {a, b, other};
    EXPECT_DOUBLE_EQ(inCheckQty(check, 1), 3.5);
    EXPECT_DOUBLE_EQ(inCheckQty(check, 2), 1);
    EXPECT_DOUBLE_EQ(inCheckQty(check, 3), 0);
}

TEST(CatalogSelection, ThePromotionsChipSaysWhatItDoes)
{
    EXPECT_EQ(promotionsChipText({}), "Активных акций нет — создайте в разделе «Маркетинг»");
    EXPECT_EQ(promotionsChipText({}, CatalogLayout::Narrow), "Активных акций нет — создайте в «Ещё → Маркетинг»");
    // The inactive first entry is skipped and the first active one is named. The narrow layout
    // changes the hint for an empty list, which gives a menu path, but not this text.
    const QList<QVariantMap> promotions = {{{"name", "Осень"}, {"active", false}},
                                           {{"name", "Happy hour"}, {"active", true}},
                                           {{"name", "Зима"}, {"active", true}}};
    const QString text = promotionsChipText(promotions);
    EXPECT_EQ(text, "Акция «Happy hour» активна, но к чеку сама не применяется");
    EXPECT_FALSE(text.contains("автоматически")) << "no price rule applies a promotion";
    EXPECT_EQ(promotionsChipText(promotions, CatalogLayout::Narrow), text);
}

}  // namespace
