// The receipts report's filters and the payments-by-day table, without a window.
#include "app/screens/stats/receipts_figures.h"
#include "app/state/ordered_totals.h"

#include <gtest/gtest.h>

namespace {

// The status, time and tender amounts are left unset, and the tests below rely on that: a receipt
// without tender amounts is counted by its payment text.
Receipt receipt(qint64 id, const QString& waiter, const QString& payment, qint64 sum = 10000)
{
    Receipt r;
    r.id = id;
    r.waiter = waiter;
    r.payment = payment;
    r.sum = sum;
    return r;
}

Employee employee(const QString& name)
{
    Employee e;
    e.name = name;
    return e;
}

TEST(ReceiptsReport, TheWaiterPillsAreTheVenuesEmployees)
{
    // The empty name and the second "Анна" must disappear. "Анна Ли" must stay, because names are
    // compared whole. The choice "all" comes first and remains even when there are no employees.
    const QList<stats::Choice> choices =
        stats::waiterChoices({employee("Анна"), employee("Анна Ли"), employee(""), employee("Анна"), employee("Бек")});
    QStringList keys;
    QStringList labels;
    for (const stats::Choice& c : choices) {
        keys.append(c.key);
        labels.append(c.label);
    }
    EXPECT_EQ(keys, (QStringList{"all", "Анна", "Анна Ли", "Бек"}));
    EXPECT_EQ(labels, (QStringList{"Все", "Анна", "Анна Ли", "Бек"}));
    EXPECT_EQ(stats::waiterChoices({}).size(), 1);

    QStringList payments;
    for (const stats::Choice& c : stats::paymentChoices())
        payments.append(c.key + "=" + c.label);
    // The payment keys are word stems, not full tender names, so that one key finds its tender
    // inside a longer text such as "Наличные + Карточка".
    EXPECT_EQ(payments, (QStringList{"all=Все оплаты", "Налич=💵 Нал", "Карт=💳 Карта", "Бонус=💎 Бонусы"}));
}

TEST(ReceiptsReport, FiltersKeepTheReceiptsTheyName)
{
    // The ids run down while the positions run up: position 0 holds receipt 6. The expected lists
    // below are positions in this list, not receipt ids.
    const QList<Receipt> receipts{
        receipt(6, "Анна", "Наличные"),
        receipt(5, "Анна Ли", "Наличные + Карточка"),
        receipt(4, "Бек", "Карточка"),
        receipt(3, "Бек", "В долг"),
        receipt(2, "Анна", "Наличные + Бонусы"),
        receipt(1, "Кассир", "Карточка"),
    };
    // The two filters work together and compare differently: the waiter must equal the whole name,
    // while the payment key need only occur in the receipt's text. The key "all" switches its
    // filter off.
    const struct {
        const char* waiter;
        const char* payment;
        QList<qsizetype> kept;
    } cases[] = {
        {"all", "all", {0, 1, 2, 3, 4, 5}},
        {"all", "Налич", {0, 1, 4}},
        {"all", "Карт", {1, 2, 5}},  // a split receipt under each of its tenders
        {"all", "Бонус", {4}},
        {"Анна", "all", {0, 4}},     // a whole name: not the receipts of "Анна Ли"
        {"Анна Ли", "Карт", {1}},
        {"Бек", "Налич", {}},        // paid on debt: under "Все оплаты" only
        {"Нет такого", "all", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stats::selectReceipts(receipts, QString::fromUtf8(c.waiter), QString::fromUtf8(c.payment)), c.kept)
            << c.waiter << " " << c.payment;
}

TEST(ReceiptsReport, RowTexts)
{
    Receipt r = receipt(120, "Анна", "Наличные", 1234567);
    r.profit = 4000;
    // The number text ends with a space, which is part of the expected value.
    EXPECT_EQ(stats::receiptNumberText(r), "№120 ");
    EXPECT_EQ(stats::receiptProfitText(r), "+4 000");
    // The helper sets no status, so this is the text for a receipt without one.
    EXPECT_EQ(stats::receiptStatusText(r), "Проведён");
    r.profit = -500;
    r.status = "Возврат";
    // A loss is shown as +0: the profit is cut off at zero before it is written.
    EXPECT_EQ(stats::receiptProfitText(r), "+0");
    EXPECT_EQ(stats::receiptStatusText(r), "Возврат");
}

TEST(PaymentsByDay, DayLabelsCrossMonthsAndLeapYears)
{
    // No receipts and empty totals are passed, so this also shows that the table has its seven
    // rows when nothing was sold.
    const auto labels = [](QDate today) {
        QStringList out;
        for (const stats::PayRow& row : stats::payRows({}, QDateTime(today, QTime(10, 0)), OrderedTotals(), OrderedTotals()))
            out.append(row.day);
        return out;
    };
    // The first row is six days before today. From 3 March that is 25 February in 2023 but 26
    // February in 2024, where the 29th takes up one of the seven days.
    EXPECT_EQ(labels(QDate(2023, 3, 3)),
              (QStringList{"Сб, 25 фев", "Вс, 26 фев", "Пн, 27 фев", "Вт, 28 фев", "Ср, 1 мар", "Чт, 2 мар", "Сегодня"}));
    EXPECT_EQ(labels(QDate(2024, 3, 3)),
              (QStringList{"Пн, 26 фев", "Вт, 27 фев", "Ср, 28 фев", "Чт, 29 фев", "Пт, 1 мар", "Сб, 2 мар", "Сегодня"}));
    EXPECT_EQ(labels(QDate(2025, 1, 2)).first(), "Пт, 27 дек");
    EXPECT_EQ(stats::payDayLabel(QDate(2024, 5, 9)), "Чт, 9 мая");
}

TEST(PaymentsByDay, PastDaysComeFromTheirStoredReceiptsAndTodayFromTheDaysFigures)
{
    const QDateTime now(QDate(2024, 5, 15), QTime(14, 30));
    // Counts back in calendar days, not in spans of 24 hours. The result is an optional because a
    // receipt's creation time may be absent.
    const auto at = [&](int daysBack, QTime time) { return std::optional<QDateTime>(QDateTime(now.date().addDays(-daysBack), time)); };
    // The text names amounts too, but the columns are to be filled from the tender fields set
    // below.
    Receipt split = receipt(1, "Анна", "Наличные 30 000 + Карточка 20 000", 50000);
    split.payCash = 30000;
    split.payCard = 20000;
    split.payBonus = 0;
    split.payDebt = 0;
    split.createdAt = at(1, QTime(23, 50));
    Receipt oldCard = receipt(2, "Анна", "Карточка", 7000);  // stored before the tender split
    oldCard.createdAt = at(1, QTime(9, 0));
    // Midnight six days back is the first moment the table covers, so this receipt must be
    // counted, while the one from seven days back must not.
    Receipt debt = receipt(3, "Анна", "Наличные + долг", 9000);
    debt.payCash = 4000;
    debt.payDebt = 5000;
    debt.createdAt = at(6, QTime(0, 0));
    Receipt refunded = receipt(4, "Анна", "Наличные", 80000);
    refunded.status = "Возврат";
    refunded.createdAt = at(1, QTime(12, 0));
    Receipt tooOld = receipt(5, "Анна", "Наличные", 80000);
    tooOld.createdAt = at(7, QTime(12, 0));
    // Today's receipt is a decoy: its 80000 must not show up in the last row, which is filled from
    // the two totals below.
    Receipt today = receipt(6, "Анна", "Наличные", 80000);
    today.createdAt = at(0, QTime(9, 0));

    OrderedTotals todayStats({"revenue", "profit", "checks", "visitors", "avgCheck"});
    todayStats.set("revenue", 123000);
    todayStats.set("checks", 4);
    OrderedTotals split4({"Наличные", "Карточка", "Бонусы", "Долг"});
    split4.set("Наличные", 60000);
    split4.set("Карточка", 50000);
    const QList<stats::PayRow> rows =
        stats::payRows({today, split, oldCard, debt, refunded, tooOld}, now, todayStats, split4);
    ASSERT_EQ(rows.size(), 7);
    // The fields are the day, checks, cash, card, whole revenue and whether the row is today's.
    // The debt of 5000 is part of the 9000 but stands in neither tender column.
    EXPECT_EQ(rows[0], (stats::PayRow{"Чт, 9 мая", 1, 4000, 0, 9000, false}));
    // Cash is the 30000 of the split receipt. Card is its 20000 plus the whole 7000 of the older
    // receipt, which has no tender amounts and is placed by its payment text. The refund adds
    // neither money nor a check.
    EXPECT_EQ(rows[5], (stats::PayRow{"Вт, 14 мая", 2, 30000, 27000, 57000, false}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(rows[i].revenue + rows[i].checks + rows[i].cash + rows[i].card, 0) << rows[i].day.toStdString();
    // Today's total includes bonus and debt payments, which have no column of their own.
    EXPECT_EQ(rows[6], (stats::PayRow{"Сегодня", 4, 60000, 50000, 123000, true}));
}

}  // namespace
