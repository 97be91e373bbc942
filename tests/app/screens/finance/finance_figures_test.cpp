// The figures of the finance screen's transactions tab as tables, without a window: typed
// amounts, day groups across a new year, emoji, totals, filters and the list's rows.
#include "app/screens/finance/finance_figures.h"

#include <gtest/gtest.h>

using namespace finance;

namespace {

// Checks the pure functions behind the transactions tab by feeding them literal values and
// comparing the returned numbers, texts and rows. The two helpers build the input: one fills a
// booking, the other a creation time, and a booking made without a creation time carries only its
// day-and-month text. The current day is passed in as an argument where grouping needs it, so
// results do not depend on the clock. The tests share no state and can run in any order. The
// helper leaves the comment field unset, which the title check relies on.
TxItem tx(const QString& date, const QString& type, const QString& category, qint64 amount,
          const QString& account = QStringLiteral("Денежный ящик"), std::optional<QDateTime> createdAt = std::nullopt)
{
    TxItem t;
    t.date = date;
    t.type = type;
    t.category = category;
    t.amount = amount;
    t.account = account;
    t.createdAt = createdAt;
    return t;
}

// Gives a local time on the full hour; noon by default keeps a case away from the edges of its
// day.
QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

TEST(FinanceFigures, TypedAmountsReadAsWholeSumsAboveZero)
{
    // An empty result means the text is refused. Spaces and no-break spaces between digits are
    // dropped and a leading plus is accepted, but a sign for minus, a fraction, an exponent or a
    // stray letter refuses the whole text instead of reading part of it: "12a" must not become 12.
    const struct {
        const char* text;
        std::optional<qint64> amount;
    } cases[] = {
        {"500", 500},
        {"1 500", 1500},
        {" 2 000 000 ", 2000000},
        {"1\u00a0500", 1500},  // a no-break space between the groups
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5", std::nullopt},
        {"-500", std::nullopt},
        {"\u2212500", std::nullopt},
        {"+500", 500},
        {"12a", std::nullopt},
        {"abc6000", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", std::nullopt},
        {"9007199254740992", qint64(9007199254740992)},  // 2^53: every register holds it exactly
        {"9007199254740993", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    // The texts are UTF-8 literals, so they are decoded explicitly; the raw text is printed to
    // tell which row of the table failed.
    for (const auto& c : cases)
        EXPECT_EQ(readTxAmount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

TEST(FinanceFigures, DayGroupsUseCalendarDaysAndTheStoredYear)
{
    // On 1 January yesterday lies in another year, and on 1 March 2024 it is 29 February. Code
    // that put the current year on "31.12" would land 364 days ahead instead of one day back.
    const QDate newYear(2027, 1, 1);
    const QDate leapMarch(2024, 3, 1);
    const struct {
        const char* why;
        TxItem item;
        QDate today;
        const char* title;
    } cases[] = {
        {"today by text", tx("01.01 10:00", kExpense, "Аренда", -1), newYear, "Сегодня"},
        {"yesterday across the new year by text", tx("31.12 23:59", kExpense, "Аренда", -1), newYear, "Вчера"},
        {"two days back by text", tx("30.12 10:00", kExpense, "Аренда", -1), newYear, "30.12"},
        {"yesterday over 29 February", tx("29.02 08:00", kExpense, "Аренда", -1), leapMarch, "Вчера"},
        {"single-digit parts read too", tx("1.1 08:00", kExpense, "Аренда", -1), newYear, "Сегодня"},
        {"no dot: the word itself", tx("вчера", kExpense, "Аренда", -1), newYear, "вчера"},
        {"empty date", tx("", kExpense, "Аренда", -1), newYear, ""},
        {"unreadable day", tx("xx.01 10:00", kExpense, "Аренда", -1), newYear, "xx.01"},
        // A stored creation time knows its year: last year's 1 January is not today.
        {"last year's same day", tx("01.01 10:00", kExpense, "Аренда", -1, "Денежный ящик", at(2026, 1, 1)), newYear,
         "01.01.2026"},
        {"created yesterday, last year", tx("31.12 23:00", kExpense, "Аренда", -1, "Денежный ящик", at(2026, 12, 31, 23)),
         newYear, "Вчера"},
        {"created today", tx("01.01 09:00", kExpense, "Аренда", -1, "Денежный ящик", at(2027, 1, 1, 9)), newYear, "Сегодня"},
        {"created earlier this year", tx("05.03 09:00", kExpense, "Аренда", -1, "Денежный ящик", at(2027, 3, 5)),
         QDate(2027, 6, 1), "05.03"},
    };
    // Without a creation time the title comes from the day and month in the text, compared with
    // today and the day before. With one, the stored date decides, and the year is added only when
    // it differs from today's: 5 March 2027 seen in June 2027 stays "05.03", while 1 January 2026
    // seen in 2027 becomes "01.01.2026".
    for (const auto& c : cases)
        EXPECT_EQ(groupTitle(c.item, c.today), QString::fromUtf8(c.title)) << c.why;
}

TEST(FinanceFigures, CategoryAndAccountEmoji)
{
    // Names match by fragment as well as whole: both spellings of the utilities category give the
    // bulb, and "Прочие доходы" counts as income while "Доходы прочие" does not. An unknown or
    // empty name falls back to the paperclip.
    const struct {
        const char* name;
        const char* emoji;
    } categories[] = {
        {"Продажи", "💰"}, {"Продукты", "🥕"}, {"Аренда", "🏠"}, {"Зарплата", "👥"},
        {"Коммунальные", "💡"}, {"Коммунальные платежи", "💡"}, {"Маркетинг", "📣"}, {"Прочее", "📎"},
        {"Перевод", "⇄"}, {"Поставки", "🥕"}, {"Кассовые смены", "💰"}, {"Прочие доходы", "💰"},
        {"Хозяйственные расходы", "📎"}, {"Банковские услуги и комиссии", "📎"},
        {"Доходы прочие", "📎"},  // the fragment is case-sensitive
        {"", "📎"},
    };
    for (const auto& c : categories)
        EXPECT_EQ(emojiFor(QString::fromUtf8(c.name)), QString::fromUtf8(c.emoji)) << c.name;

    // Name and type both count, and the name goes first: "Денежная карта" shows cash although its
    // type is non-cash. The lower-case "сейф в офисе" misses the safe and falls through to its
    // type, the bank.
    const struct {
        const char* name;
        const char* type;
        const char* emoji;
    } accounts[] = {
        {"Сейф", "Наличные", "🔐"},  // the safe comes before cash
        {"Денежный ящик", "Наличные", "💵"},
        {"Расчетный счет", "Безналичный счет", "🏦"},
        {"Денежная карта", "Безналичный счет", "💵"},
        {"Второй ящик", "Безналичный счет", "💵"},
        {"сейф в офисе", "Безналичный счет", "🏦"},
    };
    for (const auto& c : accounts)
        EXPECT_EQ(accountEmoji(Account{1, QString::fromUtf8(c.name), QString::fromUtf8(c.type), 0}), QString::fromUtf8(c.emoji))
            << c.name;
}

TEST(FinanceFigures, TotalsCountIncomesAndExpensesByMagnitudeAndSkipTransfers)
{
    // Income is |90000| + |-10000| = 100000, so the negative income raises the total instead of
    // lowering it. Expense is |-30000| = 30000, the transfer of 50000 adds to neither, and the net
    // is 70000.
    const QList<TxItem> list{tx("01.01 10:00", kIncome, "Продажи", 90000), tx("01.01 11:00", kExpense, "Аренда", -30000),
                             tx("01.01 12:00", kTransfer, kTransferCategory, 50000),
                             tx("01.01 13:00", kIncome, "Продажи", -10000)};  // a refund booked as income
    const TxTotals totals = transactionTotals(list);
    EXPECT_EQ(totals.income, 100000);
    EXPECT_EQ(totals.expense, 30000);
    EXPECT_EQ(totals.net(), 70000);
    // Zero takes the plus sign and the income tone, so only a net below zero is shown as an
    // outflow.
    EXPECT_EQ(signedNet(0).text, "+0");
    EXPECT_EQ(signedNet(0).tone, Tone::Income);
    EXPECT_EQ(signedNet(-1500).text, QString::fromUtf8("\u22121 500"));
    EXPECT_EQ(signedNet(-1500).tone, Tone::Outflow);
    // The expense and outflow totals carry no minus before a zero.
    EXPECT_EQ(outflowTotal(0), "0");
    // The argument is a magnitude: a positive 30000 goes in and the minus is added for display.
    EXPECT_EQ(outflowTotal(30000), QString::fromUtf8("\u221230 000"));

    EXPECT_EQ(txAmount(list[1]).text, QString::fromUtf8("\u221230 000"));
    EXPECT_EQ(txAmount(list[1]).tone, Tone::Outflow);
    // A transfer is neither gain nor loss, so it gets an arrow in place of a sign and a neutral
    // tone.
    EXPECT_EQ(txAmount(list[2]).text, QString::fromUtf8("⇄ 50 000"));
    EXPECT_EQ(txAmount(list[2]).tone, Tone::Neutral);
    EXPECT_EQ(txAmount(list[0]).text, "+90 000");
    // The helper sets no comment, so the title falls back to the category.
    EXPECT_EQ(txTitle(list[0]), "Продажи");
    EXPECT_EQ(txSubtitle(list[0]), "Продажи · Денежный ящик");
}

TEST(FinanceFigures, RowsGroupByDayFilterExactlyAndEndWithTheTotal)
{
    const QDate today(2027, 1, 1);
    // The days alternate on purpose: 1 January, 31 December, then 1 January again. Grouping only
    // neighbouring bookings would give a second header for today.
    const QList<TxItem> list{
        tx("01.01 10:00", kIncome, "Продажи", 90000),
        tx("31.12 18:00", kExpense, "Аренда", -30000, "Расчетный счет"),
        tx("01.01 09:00", kExpense, "Аренда", -500),  // back to today: joins the first group
        tx("31.12 08:00", kTransfer, kTransferCategory, 1000),
    };
    using Kind = TxListRow::Kind;
    // Seven rows: two day headers, four bookings and the closing total.
    const QList<TxListRow> all = transactionRows(list, kAll, kAll, today);
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all[0].kind, Kind::Header);
    EXPECT_EQ(all[0].title, "СЕГОДНЯ");
    // The index points into the source list, not into the rows: row 2 holds booking 2, because
    // booking 1 belongs to the next day group. The first and last flags mark the ends of a group.
    EXPECT_EQ(all[1].index, 0);
    EXPECT_TRUE(all[1].first);
    EXPECT_FALSE(all[1].last);
    EXPECT_EQ(all[2].index, 2);
    EXPECT_TRUE(all[2].last);
    EXPECT_EQ(all[3].title, "ВЧЕРА");
    EXPECT_EQ(all[4].index, 1);
    EXPECT_EQ(all[5].index, 3);
    EXPECT_EQ(all[6].kind, Kind::Total);

    // Both filters must match. The other rent booking is on the cash drawer, so one header,
    // booking 1 and the total remain.
    const QList<TxListRow> rent = transactionRows(list, "Аренда", "Расчетный счет", today);
    ASSERT_EQ(rent.size(), 3);
    EXPECT_EQ(rent[0].title, "ВЧЕРА");
    EXPECT_EQ(rent[1].index, 1);

    // Transfers never match a category option: only "all" shows them.
    const QList<TxListRow> none = transactionRows(list, "Прочее", kAll, today);
    // With no match one notice row takes the place of the groups, but the total row still closes
    // the list.
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0].kind, Kind::Empty);
    EXPECT_EQ(none[0].title, "По выбранным фильтрам транзакций нет");
    EXPECT_EQ(none[1].kind, Kind::Total);
}

TEST(FinanceFigures, FiltersFallBackToAllWhenTheirValueIsGone)
{
    // The "all" option is put in front of the account names, which keep their order.
    const QStringList accounts = accountOptions({Account{1, "Денежный ящик", "Наличные", 0}, Account{2, "Сейф", "Наличные", 0}});
    EXPECT_EQ(accounts, (QStringList{"all", "Денежный ящик", "Сейф"}));
    EXPECT_EQ(effectiveFilter("Сейф", accounts), "Сейф");
    // A chosen account that is no longer among the options must not leave the list filtered by a
    // name nobody can pick.
    EXPECT_EQ(effectiveFilter("Старый сейф", accounts), "all");
    EXPECT_EQ(categoryOptions({"Продажи", "Аренда"}), (QStringList{"all", "Продажи", "Аренда"}));
}

}  // namespace
