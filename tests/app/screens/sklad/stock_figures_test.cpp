// The stock page's figures as tables: balance worth and low stock, the supply's total, paid and
// debt and its refusals, inventory differences and result, write-off worth, processing yield.

#include "app/models.h"
#include "app/screens/sklad/inventory_figures.h"
#include "app/screens/sklad/stock_balance.h"
#include "app/screens/sklad/stock_moves.h"
#include "app/screens/sklad/supply_figures.h"

#include <gtest/gtest.h>

namespace {

// Shortens the tables below. The limit defaults to 0, so such an ingredient counts as low only
// when its stock is negative.
Ingredient ing(qint64 id, const QString& name, double stock, qint64 cost, double limit = 0)
{
    return {.id = id, .name = name, .unit = QStringLiteral("кг"), .stock = stock, .costPerUnit = cost, .limit = limit};
}

}  // namespace

// The last digit picks the word form, except that numbers ending in 11 to 14 take the form for
// many. So 21 and 101 go with 1, while 11 and 112 do not go with 1 and 2.
TEST(StockBalance, LowWarningTakesTheRussianPlural)
{
    const std::pair<int, const char*> cases[] = {{1, "позиция"}, {21, "позиция"}, {101, "позиция"}, {2, "позиции"},
                                                 {22, "позиции"}, {104, "позиции"}, {0, "позиций"}, {5, "позиций"},
                                                 {11, "позиций"}, {12, "позиций"}, {14, "позиций"}, {112, "позиций"}};
    for (const auto& [n, word] : cases)
        EXPECT_EQ(lowWarningText(n), QStringLiteral("%1 %2 ниже лимита — пополните запасы").arg(n).arg(QString::fromUtf8(word))) << n;
}

TEST(StockBalance, UnitsAreRoundedOneByOneAndLowIsStrict)
{
    // Ingredients come first in the result and goods after them, which the indexes below rely on.
    const QList<StockUnit> units = stockUnits({ing(1, QStringLiteral("A"), 0.5, 1), ing(2, QStringLiteral("B"), 0.5, 1, 0.5),
                                               ing(3, QStringLiteral("C"), -1, 0, 0)},
                                              {LocalGoods{.name = QStringLiteral("Сок"), .unit = QStringLiteral("шт"), .qty = 1, .limit = 2, .cost = 7}});
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(units[0].value(), 1);
    // Two units worth 0.5 each round to 1 + 1. Rounding only the sum would give 8 here instead of
    // 9.
    EXPECT_EQ(stockWorth(units), 1 + 1 + 0 + 7);
    EXPECT_FALSE(units[1].isLow());  // equal to its limit
    EXPECT_TRUE(units[2].isLow());   // limit 0, stock below 0
    EXPECT_EQ(units[3].kind, QStringLiteral("prod"));
    // The low ones are C, at −1 against 0, and the juice, at 1 against 2; B sits exactly on its
    // limit and is left out.
    EXPECT_EQ(lowCount(units), 2);
    EXPECT_EQ(filteredUnits(units, QStringLiteral("low")).size(), 2);
    EXPECT_EQ(filteredUnits(units, QStringLiteral("prod")).size(), 1);
    EXPECT_EQ(filteredUnits(units, QStringLiteral("ing")).size(), 3);
    EXPECT_TRUE(filteredUnits({}, QStringLiteral("low")).isEmpty());
}

TEST(StockBalance, EmojiByExactNameAndDayStamp)
{
    // A trailing space does not prevent the match, but a different letter case does, and the name
    // then gets the general box picture.
    EXPECT_EQ(ingredientEmoji(QStringLiteral("Кофе зерновой ")), QStringLiteral("\u2615"));
    EXPECT_EQ(ingredientEmoji(QStringLiteral("кофе зерновой")), QStringLiteral("📦"));
    EXPECT_EQ(ingredientEmoji(QStringLiteral("Масло хлопковое")), QStringLiteral("\U0001F6E2\uFE0F"));
    // Day and month are padded to two digits and the year is left out.
    EXPECT_EQ(stockDayStamp(QDate(2024, 3, 5)), QStringLiteral("05.03"));
}

// Each row gives the lines and payments as typed text, because the totals have to be shown while
// the form is still being filled in and may hold unreadable input.
TEST(SupplyFigures, TotalPaidAndDebt)
{
    struct Case {
        QList<SupplyLine> lines;
        QList<SupplyPayLine> payments;
        qint64 total, paid, storedDebt;
        QString badge;
    };
    // In the third row 60 000 is paid on 50 000: the paid sum stays as entered, but the debt stops
    // at 0 and does not become −10 000. Payment rows leave the account name empty, since the
    // totals do not depend on it.
    const QList<Case> cases{
        {{{1, QStringLiteral("2,5"), QStringLiteral("12000")}}, {}, 30000, 0, 30000, QStringLiteral("Долг 30 000")},
        {{{1, QStringLiteral("5"), QStringLiteral("10000")}}, {{1, {}, QStringLiteral("20000")}}, 50000, 20000, 30000,
         QStringLiteral("Долг 30 000")},
        {{{1, QStringLiteral("5"), QStringLiteral("10000")}}, {{1, {}, QStringLiteral("60000")}}, 50000, 60000, 0,
         QStringLiteral("Оплачена")},
        // Positions that are not saved add nothing; a payment of 0 or none is no payment.
        {{{1, QString(), QStringLiteral("500")}, {1, QStringLiteral("0"), QStringLiteral("9")}, {1, QStringLiteral("1"), QStringLiteral("7")}},
         {{1, {}, QStringLiteral("")}, {1, {}, QStringLiteral("0")}}, 7, 0, 7, QStringLiteral("Долг 7")},
        // A negative price is refused on save and never lowers the total.
        {{{1, QStringLiteral("1"), QStringLiteral("-500")}, {1, QStringLiteral("1"), QStringLiteral("100")}}, {}, 100, 0, 100,
         QStringLiteral("Долг 100")},
        {{{1, QStringLiteral("abc"), QStringLiteral("100")}}, {}, 0, 0, 0, QString()},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const SupplyTotals totals = supplyTotals(cases[i].lines, cases[i].payments);
        EXPECT_EQ(totals.total, cases[i].total) << i;
        EXPECT_EQ(totals.paid, cases[i].paid) << i;
        // The debt is checked apart from total and paid because it is not always their plain
        // difference, as the overpaid row shows.
        EXPECT_EQ(totals.storedDebt(), cases[i].storedDebt) << i;
        // The badge has three outcomes: a debt, paid in full, and no text at all when the total is
        // 0.
        EXPECT_EQ(supplyBadgeText(totals), cases[i].badge) << i;
    }
    // A whole quantity is written without decimals, a fraction with a comma.
    EXPECT_EQ(stockItemsText({{QStringLiteral("Рис"), 2.5}, {QStringLiteral("Лук"), 3}}), QStringLiteral("Рис ×2,5, Лук ×3"));
}

// Each row has one fault and expects the message for it. Negative numbers get their own wording;
// words, infinities, NaN and values too large for a double share another.
TEST(SupplyFigures, RefusalsInOrder)
{
    // Only ingredient 1 and account 4 exist, so ids 9 and 7 in the rows stand for entries deleted
    // while the form was open.
    const QList<Ingredient> ingredients{ing(1, QStringLiteral("Рис"), 0, 0)};
    const QList<Account> accounts{{.id = 4, .name = QStringLiteral("Касса")}};
    struct Case {
        QList<SupplyLine> lines;
        QList<SupplyPayLine> payments;
        QString refusal;
    };
    // In the last row one line has no quantity and the other has 0. Neither counts as a position,
    // so the supply is refused as empty.
    const QList<Case> cases{
        {{{1, QStringLiteral("-2"), QStringLiteral("100")}}, {}, QStringLiteral("Количество «Рис»: введите число не меньше 0")},
        {{{1, QStringLiteral("inf"), QStringLiteral("100")}}, {}, QStringLiteral("Количество «Рис»: введите число")},
        {{{1, QStringLiteral("1e999"), QStringLiteral("100")}}, {}, QStringLiteral("Количество «Рис»: введите число")},
        {{{1, QStringLiteral("abc"), QStringLiteral("100")}}, {}, QStringLiteral("Количество «Рис»: введите число")},
        {{{1, QStringLiteral("2"), QStringLiteral("-100")}}, {}, QStringLiteral("Цена «Рис»: введите число не меньше 0")},
        {{{1, QStringLiteral("2"), QStringLiteral("nan")}}, {}, QStringLiteral("Цена «Рис»: введите число")},
        {{{1, QStringLiteral("2"), QStringLiteral("abc6000")}}, {}, QStringLiteral("Цена «Рис»: введите число")},
        {{{9, QStringLiteral("2"), QStringLiteral("100")}}, {}, QStringLiteral("Ингредиент позиции удалён — выберите другой")},
        {{{1, QStringLiteral("2"), QStringLiteral("100")}}, {{4, QStringLiteral("Касса"), QStringLiteral("-5")}},
         QStringLiteral("Сумма платежа: введите число не меньше 0")},
        {{{1, QStringLiteral("2"), QStringLiteral("100")}}, {{7, QStringLiteral("Старый счёт"), QStringLiteral("50")}},
         QStringLiteral("Счёт «Старый счёт» удалён — выберите другой счёт")},
        {{{1, QStringLiteral(""), QStringLiteral("100")}, {1, QStringLiteral("0"), QString()}}, {}, QStringLiteral("Добавьте хотя бы одну позицию")},
    };
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(supplyRefusal(cases[i].lines, cases[i].payments, ingredients, accounts).value_or(QString()), cases[i].refusal) << i;
    // No refusal here: an empty price is accepted, and a payment without an amount is ignored even
    // though its account 7 no longer exists.
    EXPECT_FALSE(supplyRefusal({{1, QStringLiteral("2"), QString()}}, {{7, QStringLiteral("Старый"), QString()}}, ingredients, accounts));
}

// The same rows feed both the difference shown beside a count and the money result, so the two
// cannot drift apart unnoticed.
TEST(InventoryFigures, DifferencesAndResult)
{
    struct Case {
        QString count;
        double stock;
        qint64 cost;
        QString difference;
        // The sign of the difference: −1 for a shortage, 1 for a surplus, 0 when there is no
        // difference or no usable count.
        int tone;
        qint64 result;
    };
    // In the first row 8.5 − 10 = −1.5, at 1 500 gives −2 250. A dash means no usable count, while
    // "0" means counted and equal; both add nothing to the result.
    const QList<Case> cases{
        {QStringLiteral("8,5"), 10, 1500, QStringLiteral("\u22121,5"), -1, -2250},
        {QStringLiteral("12"), 10, 100, QStringLiteral("+2"), 1, 200},
        {QStringLiteral("10"), 10, 100, QStringLiteral("0"), 0, 0},
        {QStringLiteral("abc"), 10, 100, QStringLiteral("—"), 0, 0},  // not a count: left out, refused on saving
        {QStringLiteral("-2"), 10, 100, QStringLiteral("—"), 0, 0},
        {QString(), 10, 100, QStringLiteral("—"), 0, 0},              // not counted
    };
    for (int i = 0; i < cases.size(); ++i) {
        const InventoryDifference d = inventoryDifference(cases[i].count, cases[i].stock);
        EXPECT_EQ(d.text, cases[i].difference) << i;
        EXPECT_EQ(d.tone, cases[i].tone) << i;
        EXPECT_EQ(inventoryResult({ing(1, QStringLiteral("x"), cases[i].stock, cases[i].cost)}, {{1, cases[i].count}}), cases[i].result) << i;
    }
    // Each row is rounded before it is added: 0.4 + 0.4 gives 0.
    EXPECT_EQ(inventoryResult({ing(1, QStringLiteral("a"), 0, 1), ing(2, QStringLiteral("a"), 0, 1)},
                              {{1, QStringLiteral("0,4")}, {2, QStringLiteral("0,4")}}),
              0);
    // Two ingredients of one name are counted apart.
    EXPECT_EQ(inventoryResult({ing(1, QStringLiteral("a"), 5, 10), ing(2, QStringLiteral("a"), 5, 10)}, {{1, QStringLiteral("4")}}), -10);
    // The form's total says shortage or surplus in words and drops the sign, while
    // inventoryResultText keeps the sign and uses "±0" for no difference.
    EXPECT_EQ(inventoryTotalText(0), QStringLiteral("Расхождений нет"));
    EXPECT_EQ(inventoryTotalText(-2250), QStringLiteral("Недостача 2 250\u00A0сум"));
    EXPECT_EQ(inventoryTotalText(500), QStringLiteral("Излишек 500\u00A0сум"));
    EXPECT_EQ(inventoryResultText(0), QStringLiteral("±0"));
    EXPECT_EQ(inventoryResultText(-2250), QStringLiteral("\u22122 250"));
    EXPECT_EQ(inventoryResultText(7), QStringLiteral("+7"));
    const QList<Ingredient> two{ing(1, QStringLiteral("a"), 0, 1), ing(2, QStringLiteral("b"), 0, 1)};
    EXPECT_EQ(inventoryCountError(two, {{2, QStringLiteral("inf")}}), QStringLiteral("Факт «b»: введите число"));
    // Both counts are bad, and the error returned is the one for the first ingredient.
    EXPECT_EQ(inventoryCountError(two, {{1, QStringLiteral("-2")}, {2, QStringLiteral("abc")}}),
              QStringLiteral("Факт «a»: введите число не меньше 0"));
    // A count of 0 is valid and an empty field is merely not counted, so neither stops the
    // posting.
    EXPECT_EQ(inventoryCountError(two, {{1, QStringLiteral("0")}, {2, QString()}}), std::nullopt);
}

TEST(InventoryFigures, NextIdIsTheLargestPlusOneAndDraftsKeepTheirCounts)
{
    EXPECT_EQ(nextInventoryId({}), 1);
    // The larger id is listed first on purpose: taking the last record plus one would give 3
    // instead of 8.
    EXPECT_EQ(nextInventoryId({{{QStringLiteral("id"), 7}}, {{QStringLiteral("id"), 2}}}), 8);
    // The false argument makes the record a draft. Its second count is empty, and reading the
    // counts back gives only the first.
    const QVariantMap draft = inventoryRecord(3, QStringLiteral("Бар"), QStringLiteral("05.03"), -40, false,
                                              {{1, QStringLiteral("2,5")}, {2, QString()}});
    EXPECT_EQ(draft.value(QStringLiteral("status")).toString(), QStringLiteral("Черновик"));
    EXPECT_EQ(draft.value(QStringLiteral("type")).toString(), QStringLiteral("Полная"));
    EXPECT_EQ(countsOfRecord(draft), (InventoryCounts{{1, QStringLiteral("2,5")}}));
}

// The two moves treat a short source differently: a write-off records the full 5 although 3 are in
// stock, while processing cuts both its amounts down.
TEST(StockMoves, WriteOffKeepsTheEnteredQuantityAndProcessingGivesOnlyWhatTheSourceHolds)
{
    const QVariantMap record = writeOffRecord(QStringLiteral("05.03"), QStringLiteral("Основной склад"),
                                              ing(1, QStringLiteral("Мука"), 3, 1000), 5, QStringLiteral("Али"),
                                              QStringLiteral("Бой"), QStringLiteral("  упало "));
    EXPECT_EQ(record.value(QStringLiteral("items")).toString(), QStringLiteral("Мука ×5"));
    // 5 × 1 000, from the entered quantity and the cost per unit.
    EXPECT_EQ(record.value(QStringLiteral("sum")).toLongLong(), 5000);
    EXPECT_EQ(record.value(QStringLiteral("comment")).toString(), QStringLiteral("упало"));

    struct Case {
        double stock, input, output, given, received;
    };
    // With 1 in stock and 4 asked for, a quarter is given, so the output of 2 becomes 0.5. Zero or
    // negative stock gives nothing on either side.
    const Case cases[] = {{10, 2.5, 2, 2.5, 2}, {1, 4, 2, 1, 0.5}, {0, 4, 2, 0, 0}, {-3, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        const ProcessingYield y = processingYield(c.stock, c.input, c.output);
        EXPECT_DOUBLE_EQ(y.given, c.given) << c.stock;
        EXPECT_DOUBLE_EQ(y.received, c.received) << c.stock;
        // Short means that less was given than asked for, so the first row, with stock to spare,
        // must not report it.
        EXPECT_EQ(y.isShort(), c.given < c.input) << c.stock;
    }
    // The supply count follows the plural rule tested above for positions, 11 included as the
    // exception to 1.
    const std::pair<qint64, const char*> counts[] = {{1, "поставка"}, {3, "поставки"}, {11, "поставок"}, {21, "поставка"}, {25, "поставок"}};
    // With an empty phone the subtitle starts directly with the separator.
    for (const auto& [n, word] : counts)
        EXPECT_EQ(supplierSubtitle({.id = 1, .name = QStringLiteral("A"), .phone = QString(), .suppliesCount = n, .suppliesSum = 1500}),
                  QStringLiteral(" · %1 %2 · 1 500\u00A0сум").arg(n).arg(QString::fromUtf8(word)));
    // Breakage counts as a loss, but a treat given away does not, though both are reasons for a
    // write-off.
    EXPECT_TRUE(isLossReason(QStringLiteral("Бой/брак")));
    EXPECT_FALSE(isLossReason(QStringLiteral("Угощение")));
}
