// The product reports' matching, rows and colours, without a window.
#include "app/screens/stats/product_figures.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A product without a workshop (nullopt) is distinct from one whose workshop is an empty string;
// the workshop test below uses both.
Product product(const QString& name, qint64 price, qint64 cost, qint64 categoryId = 1,
                std::optional<QString> workshop = std::nullopt)
{
    Product p;
    p.name = name;
    p.price = price;
    p.cost = cost;
    p.categoryId = categoryId;
    p.workshop = workshop;
    return p;
}

// The keys are the ones the reports read from a top-sales entry. The sum is left at 0, so any
// revenue a test sees must have been worked out from the catalogue price and the count.
QVariantMap sold(const QString& name, qint64 count, const QString& emoji = QStringLiteral("🍽️"))
{
    return {{"name", name}, {"emoji", emoji}, {"count", count}, {"sum", 0}};
}

TEST(ProductMatching, ExactFirstThenThePartsOfTheName)
{
    // The order of the products matters in these cases: an exact name is looked for across the
    // whole list before a partial one is accepted, so a longer or shorter neighbour that stands
    // earlier can't take the sale.
    const struct {
        QStringList products;
        const char* soldName;
        int match;  // position, -1 for none
    } cases[] = {
        {{"Чай", "Чай зелёный"}, "Чай зелёный", 1},   // the exact name wins over an earlier partial one
        {{"Кофе латте", "Кофе"}, "Кофе американо", 1},  // the sold name starts with "Кофе"
        {{"Латте 0,4"}, "Латте", 0},                    // renamed after the sale
        {{"Суп дня"}, "дня", 0},                        // contains the sold name
        {{"Чай"}, "чай", -1},                           // case-sensitive
        {{"Чай "}, "Чай", 0},                           // untrimmed: starts with it
        {{"Плов"}, "Лагман", -1},
        {{"", "Плов"}, "Лагман", -1},  // a nameless product takes nothing
        {{"", "Плов"}, "Плов большой", 1},
        {{"Плов", ""}, "", -1},        // nor does a nameless sale
        {{}, "Плов", -1},
    };
    for (const auto& c : cases) {
        QList<Product> products;
        for (const QString& name : c.products)
            products.append(product(name, 1000, 500));
        const Product* found = stats::matchProduct(products, QString::fromUtf8(c.soldName));
        // The match points into the list's own buffer, so subtracting constData() gives its index.
        // This holds only while the list is alive and unchanged.
        const int position = found ? int(found - products.constData()) : -1;
        EXPECT_EQ(position, c.match) << c.soldName;
    }
}

TEST(ProductReports, ItemsAreCountedAtTodaysCatalogueAndSortedByTheChosenColumn)
{
    const QList<Product> products{product("Плов", 45000, 20000), product("Чай", 8000, 1000),
                                  product("Кофе", 15000, 16000)};
    // "Удалённый" matches no product, and "Чай весовой" matches "Чай" by its beginning but has a
    // count of 0. Both end with zero revenue and profit for different reasons.
    const QList<QVariantMap> top{sold("Чай", 12, "🫖"), sold("Плов", 3, "🍛"), sold("Кофе", 2), sold("Удалённый", 1),
                                 sold("Чай весовой", 0)};
    const auto names = [&](const QString& sort) {
        QStringList out;
        for (const stats::ItemRow& row : stats::itemRows(top, products, sort))
            out.append(row.name);
        return out;
    };
    // By revenue Плов leads with 3 × 45000 = 135000 against 12 × 8000 = 96000 for Чай. By profit
    // Чай leads with 84000 against 75000, and Кофе falls below the zero rows with 2 × (15000 -
    // 16000) = -2000. Rows that tie at zero keep the order of the sales list.
    EXPECT_EQ(names("qty"), (QStringList{"Чай", "Плов", "Кофе", "Удалённый", "Чай весовой"}));
    EXPECT_EQ(names("rev"), (QStringList{"Плов", "Чай", "Кофе", "Удалённый", "Чай весовой"}));
    EXPECT_EQ(names("profit"), (QStringList{"Чай", "Плов", "Удалённый", "Чай весовой", "Кофе"}));

    const QList<stats::ItemRow> rows = stats::itemRows(top, products, "qty");
    EXPECT_EQ(rows[0].emoji, "🫖");
    EXPECT_EQ(rows[0].revenue, 96000);
    EXPECT_EQ(rows[0].profit, 84000);
    EXPECT_EQ(rows[2].profit, -2000);  // sold below cost
    EXPECT_EQ(rows[3].revenue, 0);     // no product any more
    EXPECT_EQ(rows[3].profit, 0);
    EXPECT_EQ(rows[4].revenue, 0);     // by weight, 0 whole units

    // Products of large sums saturate instead of wrapping round.
    const qint64 big = std::numeric_limits<qint64>::max() / 2;
    // The price less the negative cost is 2 × big, one below the largest qint64, so the unit
    // profit still fits. Multiplying by 3 overflows both the revenue and the profit, and each
    // stops at the maximum.
    const QList<stats::ItemRow> huge = stats::itemRows({sold("Золото", 3)}, {product("Золото", big, -big)}, "qty");
    EXPECT_EQ(huge[0].revenue, std::numeric_limits<qint64>::max());
    EXPECT_EQ(huge[0].profit, std::numeric_limits<qint64>::max());

    // The arrow marks just the column whose key equals the current sort; the other captions stay
    // bare.
    EXPECT_EQ(stats::sortCaption(stats::itemSortColumns().at(1), "rev"), "↓ Выручка");
    EXPECT_EQ(stats::sortCaption(stats::itemSortColumns().at(0), "rev"), "Кол-во");
}

TEST(ProductReports, CategoriesInListOrderWithTheirFoodCost)
{
    // "Сок" has a category id absent from the list passed below, and the sold "Нет" has no
    // product. Neither may leak into another category's totals.
    const QList<Product> products{product("Плов", 45000, 20000, 1), product("Чай", 8000, 1000, 5),
                                  product("Самса", 6000, 2000, 1), product("Сок", 10000, 3000, 42)};
    Category mains{1, "Основные"};
    Category tea{5, "Чай"};
    Category empty{3, "Салаты"};
    const QList<QVariantMap> top{sold("Чай", 10), sold("Плов", 2), sold("Самса", 3), sold("Сок", 1), sold("Нет", 4)};
    // The categories are passed as tea, empty, mains, so the expected order proves that the rows
    // follow this list and neither the ids nor the revenue.
    const QList<stats::CategoryRow> rows = stats::categoryRows(top, products, {tea, empty, mains});
    ASSERT_EQ(rows.size(), 2);  // no sales in "Салаты"; "Сок" belongs to no listed category
    EXPECT_EQ(rows[0].category.name, "Чай");
    EXPECT_EQ(rows[0].totals.count, 10);
    EXPECT_EQ(rows[1].category.name, "Основные");
    EXPECT_EQ(rows[1].totals.count, 5);
    // 2 × 45000 + 3 × 6000 = 108000 in revenue and 2 × 20000 + 3 × 2000 = 46000 in cost. The ratio
    // is 42.59%, which rounds to 43.
    EXPECT_EQ(rows[1].totals.revenue, 108000);
    EXPECT_EQ(rows[1].totals.cost, 46000);
    EXPECT_EQ(stats::categoryLine(rows[1].totals), "×5 · 108 000 сум");
    EXPECT_EQ(stats::foodCostPercent(rows[1].totals.cost, rows[1].totals.revenue), 43);
    EXPECT_TRUE(stats::categoryRows({}, products, {tea}).isEmpty());
}

TEST(ProductReports, FoodCostBandsAndEmojis)
{
    const QColor green = QColor::fromRgba(0xFF788C5D);
    const QColor amber = QColor::fromRgba(0xFFC9944A);
    const QColor red = QColor::fromRgba(0xFFBF4D43);
    // The tone is chosen from the rounded percentage. 29.4% becomes 29 and stays green, while
    // 29.5% becomes 30 and turns amber; 40.4% is still amber, and 40.5% becomes 41 and turns red.
    // Zero revenue gives 0% whatever the cost, which avoids dividing by zero.
    const struct {
        qint64 cost, revenue, percent;
        QColor text;
    } cases[] = {
        {294, 1000, 29, green}, {295, 1000, 30, amber}, {404, 1000, 40, amber}, {405, 1000, 41, red},
        {1500, 1000, 150, red}, {0, 0, 0, green},       {5, 0, 0, green},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 100, red},  // formed without overflow
    };
    for (const auto& c : cases) {
        const qint64 p = stats::foodCostPercent(c.cost, c.revenue);
        EXPECT_EQ(p, c.percent) << c.cost << "/" << c.revenue;
        EXPECT_EQ(stats::foodCostTones(p).text, c.text) << p;
    }
    EXPECT_EQ(stats::foodCostTones(30).background, QColor::fromRgba(0xFFF8EFDF));
    EXPECT_EQ(stats::foodCostLabel(29), "FC 29%");

    // The position in this list is the category id. Ids 0 and 7 lie outside the known range and
    // share the plate, so the loop checks the fallback on both sides.
    const QStringList emojis{"🍽️", "🍚", "🍢", "🥗", "🥧", "🫖", "🥤", "🍽️"};
    for (int id = 0; id <= 7; ++id)
        EXPECT_EQ(stats::categoryEmoji(id), emojis.at(id)) << id;
    EXPECT_EQ(stats::workshopEmoji("Бар"), "🍹");
    // The workshop name is compared with its case, so "бар" gets the general emoji, as "Без цеха"
    // does.
    EXPECT_EQ(stats::workshopEmoji("бар"), "🏭");
    EXPECT_EQ(stats::workshopEmoji("Кухня"), "🍳");
    EXPECT_EQ(stats::workshopEmoji("Без цеха"), "🏭");
}

TEST(ProductReports, WorkshopsByExactNameLargestRevenueFirst)
{
    // "Бар" and "бар" differ only in case and must stay two workshops. "Хлеб" has an empty
    // workshop and "Вода" none; both belong under "Без цеха".
    const QList<Product> products{product("Мохито", 30000, 9000, 6, "Бар"), product("Пиво", 20000, 10000, 6, "бар"),
                                  product("Плов", 45000, 20000, 1, "Кухня"), product("Хлеб", 3000, 1000, 1, ""),
                                  product("Вода", 5000, 2000, 6)};
    const QList<QVariantMap> top{sold("Хлеб", 10), sold("Мохито", 2), sold("Пиво", 1), sold("Плов", 4), sold("Вода", 2),
                                 sold("Удалённый", 3)};
    QStringList shown;
    for (const stats::WorkshopRow& row : stats::workshopRows(top, products))
        shown.append(QStringLiteral("%1 ×%2 %3/%4").arg(row.workshop).arg(row.totals.count).arg(row.totals.revenue).arg(row.totals.cost));
    // "Без цеха" counts 10 + 2 + 3 = 15: the sale of the missing product adds its count but no
    // money, so the revenue is 10 × 3000 + 2 × 5000 = 40000. Unlike the category report, this one
    // doesn't drop such sales.
    EXPECT_EQ(shown, (QStringList{"Кухня ×4 180000/80000", "Бар ×2 60000/18000", "Без цеха ×15 40000/14000",
                                  "бар ×1 20000/10000"}));
    EXPECT_TRUE(stats::workshopRows({}, products).isEmpty());
}

TEST(ProductReports, AbcPercentagesAndGroups)
{
    // The value comes as a QVariant. Halves round away from zero, so 33.5 gives 34 and -0.5 gives
    // -1, and text that isn't a number counts as 0.
    EXPECT_EQ(stats::abcPercent(33.5), "34%");
    EXPECT_EQ(stats::abcPercent(12.49), "12%");
    EXPECT_EQ(stats::abcPercent(-0.5), "-1%");
    EXPECT_EQ(stats::abcPercent(QVariant(7)), "7%");
    EXPECT_EQ(stats::abcPercent(QVariant("abc")), "0%");
    EXPECT_EQ(stats::abcGroupTones("A").text, QColor::fromRgba(0xFF788C5D));
    EXPECT_EQ(stats::abcGroupTones("B").text, QColor::fromRgba(0xFFC9944A));
    // A group other than "A" or "B" takes the red tone.
    EXPECT_EQ(stats::abcGroupTones("X").text, QColor::fromRgba(0xFFBF4D43));
}

}  // namespace
