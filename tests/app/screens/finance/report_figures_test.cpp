// The report tabs of the finance screen as tables, without a window: profit and loss (January
// against December of the year before), cash flow, staff per role, finance categories and the
// shift history.
#include "app/screens/finance/cash_flow_figures.h"
#include "app/screens/finance/finance_categories.h"
#include "app/screens/finance/pnl_figures.h"
#include "app/screens/finance/shift_history_figures.h"

#include <gtest/gtest.h>

using namespace finance;

namespace {

// U+2212, the minus sign the figures print; an ASCII hyphen in an expected text would not match
// it.
const QString kMinus = QStringLiteral("\u2212");

Receipt receipt(qint64 sum, qint64 profit, std::optional<QDateTime> createdAt, const QString& status = QStringLiteral("Закрыт"))
{
    Receipt r;
    r.sum = sum;
    r.profit = profit;
    r.createdAt = createdAt;
    r.status = status;
    return r;
}

// Builds income as well as expenses: a negative amount gives "расход", zero and above "доход". The
// date text holds a day and month but no year, so only createdAt can tell one December from
// another.
TxItem expense(const QString& date, const QString& category, qint64 amount, std::optional<QDateTime> createdAt = std::nullopt)
{
    TxItem t;
    t.date = date;
    t.type = amount < 0 ? QStringLiteral("расход") : QStringLiteral("доход");
    t.category = category;
    t.amount = amount;
    t.account = QStringLiteral("Денежный ящик");
    t.createdAt = createdAt;
    return t;
}

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// January 2027 is compared with December 2026, so the year has to match as well as the month. The
// current moment is passed in, which keeps the result independent of the day the test runs.
TEST(ProfitAndLoss, JanuaryComparesWithDecemberOfTheYearBefore)
{
    const QDateTime now = at(2027, 1, 15);
    // The first two receipts count: sales are 100 000 against 50 000. Cost is sales minus profit,
    // 100 000 − 60 000 = 40 000 for January and 50 000 − 20 000 = 30 000 for December.
    const QList<Receipt> receipts{
        receipt(100000, 60000, at(2027, 1, 3)),
        receipt(50000, 20000, at(2026, 12, 10)),
        receipt(70000, 10000, at(2025, 12, 10)),                  // December two years back
        receipt(40000, 10000, at(2027, 1, 4), "Возврат"),         // refunded
        receipt(30000, 10000, std::nullopt),                      // not stored yet
    };
    // January keeps the rent of 30 000 and December the marketing of 5 000. The positive 9 000
    // adds no row and does not raise the profit. The last three dates are empty, lack the dot or
    // have a month that is no number; counting one would shift a rent figure by 1 000.
    const QList<TxItem> transactions{
        expense("05.01 10:00", "Аренда", -30000, at(2027, 1, 5)),
        expense("20.12 10:00", "Аренда", -99000, at(2025, 12, 20)),  // stored time: not last month
        expense("15.12 09:00", "Маркетинг", -5000),                  // text only: its month counts
        expense("15.01 09:00", "Продажи", -2000, at(2027, 1, 15)),   // a refund, never an expense
        expense("15.01 09:00", "Прочие доходы", 9000, at(2027, 1, 15)),
        expense("", "Аренда", -1000),                                // no month
        expense("1512 09:00", "Аренда", -1000),
        expense("15.xx 09:00", "Аренда", -1000),
    };
    const PnlStatement s = profitAndLoss(receipts, transactions, now);
    EXPECT_FALSE(s.empty);
    EXPECT_EQ(s.prevMonthName, "Декабрь");
    EXPECT_EQ(s.curMonthName, "Январь");
    // Rows are compared whole and in order. Operating profit is margin less expenses: 60 000 − 30
    // 000 = 30 000 for January, 20 000 − 5 000 = 15 000 for December. A category with an expense
    // in just one month shows 0 in the other.
    const QList<PlRow> expected{
        PlRow::header("Доходы"),
        PlRow::data("Продажи", 50000, 100000),
        PlRow::data("Себестоимость", -30000, -40000),
        PlRow::data("Маржа", 20000, 60000, true),
        PlRow::header("Расходы"),
        PlRow::data("Аренда", 0, -30000),
        PlRow::data("Маркетинг", -5000, 0),
        PlRow::data("Операционная прибыль", 15000, 30000, true),
    };
    EXPECT_EQ(s.rows, expected);
    EXPECT_EQ(s.costNote, std::optional<QString>("Себестоимость: 60% → 40%"));
}

TEST(ProfitAndLoss, ValueTextsAndShares)
{
    // The percent is taken from the magnitude, so a cost of −40 000 reads 40% without a sign. A
    // zero value gives a dash, while 1 of 300 is a third of a percent and rounds to 0%.
    const struct {
        qint64 value;
        qint64 sales;
        const char* text;
        const char* percent;
    } cases[] = {
        {100000, 100000, "100 000", "100%"},
        {-40000, 100000, "\u221240 000", "40%"},
        {0, 100000, "0", "—"},
        {1, 200, "1", "1%"},      // 0.5 rounds away from zero
        {-1, 200, "\u22121", "1%"},
        {1, 300, "1", "0%"},
        {-5000, 0, "\u22125 000", "500000%"},  // no sales: the magnitude × 100
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plValue(c.value), QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(plPercent(c.value, c.sales), QString::fromUtf8(c.percent)) << c.value << " of " << c.sales;
    }
}

TEST(ProfitAndLoss, EmptyAndFirstMonthStatements)
{
    const QDateTime now = at(2027, 3, 10);
    EXPECT_TRUE(profitAndLoss({}, {}, now).empty);
    // Neither a receipt without sum and profit nor a positive amount under an expense category
    // gives the statement a figure, so it is empty although both lists have entries.
    EXPECT_TRUE(profitAndLoss({receipt(0, 0, at(2027, 3, 1))}, {expense("01.03 10:00", "Аренда", 500)}, now).empty);

    // With no sales in February the note gives a single share: cost is 80 000 − 30 000 = 50 000,
    // or 62.5% of sales, rounded to 63%. Without expenses their header is left out as well.
    const PnlStatement first = profitAndLoss({receipt(80000, 30000, at(2027, 3, 2))}, {}, now);
    EXPECT_EQ(first.prevMonthName, "Февраль");
    QStringList labels;
    for (const PlRow& row : first.rows)
        labels.append(row.label);
    EXPECT_EQ(labels, (QStringList{"Доходы", "Продажи", "Себестоимость", "Маржа", "Операционная прибыль"}));
    EXPECT_EQ(first.costNote, std::optional<QString>("Себестоимость: 63% от продаж"));

    const PnlStatement lastOnly = profitAndLoss({receipt(80000, 30000, at(2027, 2, 2))}, {}, now);
    EXPECT_FALSE(lastOnly.empty);
    EXPECT_EQ(lastOnly.costNote, std::nullopt);
}

TEST(CashFlow, SumsEveryTransactionInAndOutPerCategory)
{
    QList<TxItem> list{expense("01.01 10:00", "Продажи", 90000), expense("01.01 10:00", "Аренда", -250000),
                       expense("01.01 10:00", "Перевод", 50000), expense("01.01 10:00", "Продажи", -10000),
                       expense("01.01 10:00", "Прочее", 0), expense("01.01 10:00", "Продажи", 10000)};
    // Each direction is summed by category without netting: the sales refund of 10 000 stands
    // among the outflows, while sales inflow stays 90 000 + 10 000 = 100 000. The balance comes
    // from the accounts alone, 700 − 200 = 500.
    const CashFlow flow = cashFlow(list, {Account{1, "Денежный ящик", "Наличные", 700}, Account{2, "Банк", "Безналичный счет", -200}});
    EXPECT_EQ(flow.inflows, (QList<CategoryTotal>{{"Продажи", 100000}, {"Перевод", 50000}, {"Прочее", 0}}));
    EXPECT_EQ(flow.outflows, (QList<CategoryTotal>{{"Аренда", 250000}, {"Продажи", 10000}}));
    EXPECT_EQ(flow.inflowTotal, 150000);
    EXPECT_EQ(flow.outflowTotal, 260000);
    EXPECT_EQ(flow.net(), -110000);
    EXPECT_EQ(flow.balance, 500);

    const CashFlow empty = cashFlow({}, {});
    EXPECT_TRUE(empty.inflows.isEmpty());
    EXPECT_EQ(empty.net(), 0);
}

TEST(CashFlow, StaffIsCountedPerExactRoleInFirstMetOrder)
{
    auto employee = [](const QString& role, bool active = true) {
        Employee e;
        e.role = role;
        e.active = active;
        return e;
    };
    // The inactive waiter is counted too, which makes three, and the lower-case spelling gets an
    // entry of its own.
    const QList<RoleCount> counts = staffByRole({employee("Официант"), employee("Владелец"), employee("Официант", false),
                                                 employee("официант"), employee("Официант")});
    EXPECT_EQ(counts, (QList<RoleCount>{{"Официант", 3}, {"Владелец", 1}, {"официант", 1}}));
}

TEST(FinanceCategories, KindsEmojiAndSwitchesOfTheBoard)
{
    const QStringList defaults{"Продажи", "Аренда", "Кассовые смены", "Прочие доходы"};
    CategoryBoard board;
    QList<CategoryRow> rows = categoryRows(defaults, board);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_FALSE(rows[0].income);  // "Продажи" is listed as an expense
    EXPECT_EQ(rows[2].emoji, "💰");
    EXPECT_TRUE(rows[3].income);
    EXPECT_TRUE(rows[0].onKassa && rows[0].inPnl);

    EXPECT_FALSE(board.add("   ", kIncomeKind));
    // The name is trimmed before it is stored. The kind goes by name, so this also turns the
    // default "Аренда" in rows[1] into income.
    EXPECT_TRUE(board.add(" Аренда ", kIncomeKind));       // a second "Аренда", marked income
    EXPECT_TRUE(board.add("Мелкие доходы", kExpenseKind));  // the added type beats the name rule
    board.onKassa.insert("Аренда", false);
    rows = categoryRows(defaults, board);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1].name, "Аренда");
    EXPECT_TRUE(rows[1].income);
    EXPECT_FALSE(rows[1].onKassa);
    EXPECT_EQ(rows[4].name, "Аренда");
    EXPECT_TRUE(rows[4].income);
    EXPECT_FALSE(rows[4].onKassa);  // one pair of switches per name
    EXPECT_FALSE(rows[5].income);
    EXPECT_FALSE(isIncomeCategory("Доходы"));
}

TEST(ShiftHistory, CardsDetailRowsAndTheTwentyNewest)
{
    Shift open;
    open.id = 26;
    open.openedAt = QDateTime(QDate(2027, 1, 3), QTime(7, 5));
    open.openedBy = "Анна";
    open.openingCash = 100000;
    open.revenue = 45000;
    open.checks = 2;
    // The moment passed in sets the running time of an open shift: 07:05 to 09:10 is 2 h 5 min.
    const ShiftCardTexts openCard = shiftCard(open, QDateTime(QDate(2027, 1, 3), QTime(9, 10)));
    EXPECT_EQ(openCard.title, "Смена №26");
    EXPECT_EQ(openCard.badge, "Открыта");
    EXPECT_EQ(openCard.subtitle, "Открыл(а) Анна · 03.01 07:05 · 2 ч 5 мин");
    EXPECT_EQ(openCard.leftValue, "100 000");
    EXPECT_EQ(openCard.rightValue.text, "45 000 · 2");

    QList<Shift> closed;
    for (int id = 25; id >= 1; --id) {
        Shift s;
        s.id = id;
        s.openedAt = QDateTime(QDate(2027, 1, 2), QTime(9, 0));
        s.closedAt = QDateTime(QDate(2027, 1, 2), QTime(21, 30));
        s.openedBy = "Анна";
        s.expectedCash = 1000;
        s.countedCash = id == 25 ? 999 : 1000;
        closed.append(s);
    }
    // The open shift comes first and takes none of the twenty places: 1 + 20 = 21 entries, with
    // the closed ones running from 25 down to 6.
    const QList<Shift> listed = listedShifts(open, closed);
    ASSERT_EQ(listed.size(), 21);
    EXPECT_EQ(listed[1].id, 25);
    EXPECT_EQ(listed[20].id, 6);

    const ShiftCardTexts shortCard = shiftCard(closed[0], QDateTime());
    EXPECT_EQ(shortCard.subtitle, "Анна · 02.01 09:00 — 02.01 21:30");  // no closedBy: the opener
    EXPECT_EQ(shortCard.rightValue.text, kMinus + "1");
    EXPECT_EQ(shortCard.rightValue.tone, Tone::Outflow);
    EXPECT_EQ(shiftCard(closed[1], QDateTime()).rightValue.text, "0 ✓");

    // This shift has no bonus or repaid debt set, and its list has no rows for them. With no
    // checks the average is shown as 0.
    const auto rows = shiftDetailRows(closed[0], 0);
    QStringList captions;
    for (const auto& [caption, value] : rows)
        captions.append(caption);
    EXPECT_EQ(captions, (QStringList{"Открыл(а)", "Открыта — закрыта", "Наличных на старте", "Выручка", "Чеки · средний чек",
                                     "Наличными", "Карточкой", "Ожидалось в кассе", "Фактически", "Разница"}));
    EXPECT_EQ(rows.last().second, kMinus + QStringLiteral("1\u00a0сум"));
    EXPECT_EQ(rows[4].second, QStringLiteral("0 · 0\u00a0сум"));

    open.bonus = 5;
    open.debtRepaid = 7;
    // An open shift ends with the cash passed as the second argument, in place of the counted
    // figures. The bonus and repaid debt set above add their two rows after the first seven.
    const auto openRows = shiftDetailRows(open, 123000);
    EXPECT_EQ(openRows.last(), (std::pair<QString, QString>{"Сейчас в кассе", QStringLiteral("123 000\u00a0сум")}));
    EXPECT_EQ(openRows[7].first, "Бонусами");
    EXPECT_EQ(openRows[8].first, "Погашено долгов");
}

}  // namespace
