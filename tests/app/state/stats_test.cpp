// The day's figures and chart series rebuilt from receipts, with a fixed clock.
#include "app/state/app_state.h"

#include "test_records.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Wednesday 15 May 2024, 14:30 local time.
const QDateTime kNow(QDate(2024, 5, 15), QTime(14, 30));

// A receipt carrying the fields these cases vary. Status and the separate cash, card and bonus
// amounts keep their defaults, so a case about refunds or mixed tenders sets them on the result. A
// missing creation time (nullopt) and a present but invalid one (QDateTime()) are different
// inputs, and each has its own case below.
Receipt receiptAt(std::optional<QDateTime> createdAt, qint64 sum, const QString& items = {},
                  const QString& payment = QStringLiteral("Наличные"))
{
    Receipt r;
    r.createdAt = createdAt;
    r.sum = sum;
    r.profit = sum / 10;
    r.items = items;
    r.payment = payment;
    return r;
}

// Steps by calendar date, not by 24-hour spans. A negative count gives a future day: daysAgo(-1,
// 10) is 16 May at 10:00.
QDateTime daysAgo(int days, int hour, int minute = 0)
{
    return QDateTime(kNow.date().addDays(-days), QTime(hour, minute));
}

// One row of the table: the receipts to rebuild from and the checks to run on the rebuilt state.
// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct StatsCase {
    const char* name;
    QList<Receipt> receipts;
    std::function<void(const AppState&)> check;
};

class StatsTest : public ::testing::TestWithParam<StatsCase> {};

// Series run from oldest to newest: today is slot 6 of "week" and slot 29 of "month", yesterday is
// 5 and 28.
qint64 slot(const AppState& s, const char* series, int index)
{
    return s.charts.value(QLatin1String(series)).values.at(index);
}

// Shows that a sum landed in no slot at all, which a look at a single slot would miss. It adds
// plainly, so it does not suit the case whose sums reach the limit of qint64.
qint64 seriesTotal(const AppState& s, const char* series)
{
    qint64 total = 0;
    for (qint64 v : s.charts.value(QLatin1String(series)).values)
        total += v;
    return total;
}

// Returns -1 for a name that is not listed, so that absence cannot be mistaken for a count of
// zero.
qint64 countOf(const AppState& s, const QString& name)
{
    for (const QVariantMap& item : s.topItems)
        if (item.value("name").toString() == name)
            return item.value("count").toLongLong();
    return -1;
}

}  // namespace

TEST_P(StatsTest, Rebuilds)
{
    AppState state(PlatformServices{});
    // The clock must be set before the rebuild, because what counts as today, this week and this
    // month is measured from it.
    state.setClock([] { return kNow; });
    // Figures left from before must not survive the rebuild.
    state.todayStats.set("revenue", 999);
    state.topItems.append({{"name", "stale"}});
    state.receipts = GetParam().receipts;
    // Only Choy is in the catalogue. Other names sold in the receipts have no product to take an
    // emoji from.
    state.products = {makeProduct(1, QStringLiteral("Choy"), 0, QStringLiteral("🍵"))};
    state.recomputeStatsFromReceipts();
    GetParam().check(state);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatsTest,
    ::testing::Values(
        StatsCase{"no_receipt_today_gives_zeros",
                  {receiptAt(daysAgo(1, 12), 1000)},
                  [](const AppState& s) {
                      // Goes through every figure held, so the revenue of 999 planted before the
                      // rebuild must have been reset as well.
                      for (const auto& [key, value] : s.todayStats.entries())
                          EXPECT_EQ(value, 0) << key.toStdString();
                      EXPECT_TRUE(s.topItems.isEmpty());
                  }},
        StatsCase{"refunded_counts_nowhere",
                  {[] {
                      // Dated now and with a sum, so the status alone keeps it out of the figures.
                      Receipt r = receiptAt(kNow, 5000);
                      r.status = QStringLiteral("Возврат");
                      return r;
                  }()},
                  [](const AppState& s) {
                      EXPECT_EQ(s.todayStats.value("revenue"), 0);
                      EXPECT_EQ(seriesTotal(s, "month"), 0);
                  }},
        StatsCase{"sums_saturate_instead_of_wrapping",
                  {receiptAt(kNow, std::numeric_limits<qint64>::max()), receiptAt(kNow, std::numeric_limits<qint64>::max())},
                  [](const AppState& s) {
                      // Wrapping addition of the two sums would give -2. Each total that takes in
                      // both receipts has to stop at the maximum by itself, hence the four
                      // separate checks.
                      const qint64 most = std::numeric_limits<qint64>::max();
                      EXPECT_EQ(s.todayStats.value("revenue"), most);
                      EXPECT_EQ(s.hourlyRevenue.at(14), most);
                      EXPECT_EQ(s.weekdayRevenue.value("Ср"), most);
                      EXPECT_EQ(slot(s, "day", 5), most);
                  }},
        StatsCase{"without_creation_time_counts_now",
                  {receiptAt(std::nullopt, 4000)},
                  [](const AppState& s) {
                      // The clock stands at 14:30, so the receipt falls into hour 14, which is
                      // slot 5 of the day series.
                      EXPECT_EQ(s.todayStats.value("revenue"), 4000);
                      EXPECT_EQ(s.todayStats.value("visitors"), 1);
                      EXPECT_EQ(s.hourlyRevenue.at(14), 4000);
                      EXPECT_EQ(slot(s, "day", 5), 4000);
                  }},
        StatsCase{"unreadable_creation_time_counts_now",
                  {receiptAt(QDateTime(), 4000)},
                  [](const AppState& s) {
                      // The optional holds a value here, so testing for its presence is not
                      // enough. An invalid QTime reports hour -1, which would be no usable index
                      // into the hourly list.
                      EXPECT_EQ(s.todayStats.value("revenue"), 4000);
                      EXPECT_EQ(s.hourlyRevenue.at(14), 4000);
                      EXPECT_EQ(s.weekdayRevenue.value("Ср"), 4000);
                      EXPECT_EQ(slot(s, "day", 5), 4000);
                  }},
        StatsCase{"yesterday_late_evening",
                  {receiptAt(daysAgo(1, 23, 50), 3000)},
                  [](const AppState& s) {
                      // Tuesday 14 May, 23:50, is less than 15 hours before the clock, yet it
                      // belongs to yesterday: the date decides, not the elapsed time.
                      EXPECT_EQ(s.weekdayRevenue.value("Вт"), 3000);
                      EXPECT_EQ(slot(s, "week", 5), 3000);
                      EXPECT_EQ(slot(s, "month", 28), 3000);
                      EXPECT_EQ(s.todayStats.value("revenue"), 0);
                      EXPECT_EQ(seriesTotal(s, "day"), 0);
                  }},
        StatsCase{"twenty_nine_thirty_days_and_tomorrow",
                  {receiptAt(daysAgo(29, 10), 100), receiptAt(daysAgo(30, 10), 200), receiptAt(daysAgo(-1, 10), 400)},
                  [](const AppState& s) {
                      // 29 days back is 16 April, the oldest slot of the month. 15 April is
                      // already too old and 16 May lies ahead, so the month's total stays at 100
                      // and neither 200 nor 400 is pushed into an edge slot.
                      EXPECT_EQ(slot(s, "month", 0), 100);
                      EXPECT_EQ(seriesTotal(s, "month"), 100);
                      EXPECT_EQ(seriesTotal(s, "week"), 0);
                  }},
        StatsCase{"early_and_late_hours_clamp_to_the_day_series",
                  {receiptAt(daysAgo(0, 7, 30), 700), receiptAt(daysAgo(0, 22, 5), 2200)},
                  [](const AppState& s) {
                      // The day series gathers hours outside its range in its first and last
                      // slots, while hourlyRevenue keeps them at their true hours. The 22:05
                      // receipt is later than the clock but has today's date, so it counts: 2900
                      // over 2 checks averages 1450.
                      EXPECT_EQ(slot(s, "day", 0), 700);
                      EXPECT_EQ(slot(s, "day", 11), 2200);
                      EXPECT_EQ(s.hourlyRevenue.at(7), 700);
                      EXPECT_EQ(s.hourlyRevenue.at(22), 2200);
                      EXPECT_EQ(s.weekdayRevenue.value("Ср"), 2900);
                      EXPECT_EQ(slot(s, "week", 6), 2900);
                      EXPECT_EQ(slot(s, "month", 29), 2900);
                      EXPECT_EQ(s.todayStats.value("checks"), 2);
                      EXPECT_EQ(s.todayStats.value("avgCheck"), 1450);
                  }},
        StatsCase{"average_rounds_halves_away_from_zero",
                  {receiptAt(kNow, 1), receiptAt(kNow, 2)},
                  [](const AppState& s) { EXPECT_EQ(s.todayStats.value("avgCheck"), 2); }},
        StatsCase{"items_parsed_and_merged_by_name",
                  {receiptAt(kNow, 100, QStringLiteral("Choy ×0,5, Qahva ×2,4, Non, Аренда стола (1 ч)")),
                   receiptAt(kNow, 100, QStringLiteral("Choy ×3, Qahva ×1.2.3")),
                   receiptAt(daysAgo(1, 12), 100, QStringLiteral("Choy ×50"))},
                  [](const AppState& s) {
                      // 0,5 counts as 1 and the second receipt adds 3. Yesterday's 50 stay out, as
                      // the list covers today only. A comma followed by a space separates items,
                      // while one inside a number is a decimal comma.
                      EXPECT_EQ(countOf(s, "Choy"), 4);
                      EXPECT_EQ(countOf(s, "Qahva"), 3);  // 2,4 → 2 and an unreadable quantity → 1
                      // An entry without a × quantity is not listed. The size of 2 below shows the
                      // same for the table rental.
                      EXPECT_EQ(countOf(s, "Non"), -1);
                      ASSERT_EQ(s.topItems.size(), 2);
                      EXPECT_EQ(s.topItems.first().value("name").toString(), "Choy");  // most sold first
                      EXPECT_EQ(s.topItems.first().value("emoji").toString(), "🍵");
                      // Qahva is not in the catalogue, so it gets the fallback emoji.
                      EXPECT_EQ(s.topItems.at(1).value("emoji").toString(), "🍽️");
                      EXPECT_EQ(s.topItems.first().value("sum").toLongLong(), 0);
                  }},
        StatsCase{"tender_split_by_amounts_and_legacy_labels",
                  {[] {
                       // The three amounts add up to the receipt's sum of 50000, and each goes to
                       // its own tender. The receipts after it have no amounts and are sorted by
                       // their payment label.
                       Receipt r = receiptAt(kNow, 50000, {}, QStringLiteral("Смешанная"));
                       r.payCash = 30000;
                       r.payCard = 15000;
                       r.payBonus = 5000;
                       return r;
                   }(),
                   receiptAt(kNow, 1000, {}, QStringLiteral("Карта")),
                   receiptAt(kNow, 2000, {}, QStringLiteral("Сертификат")),
                   receiptAt(kNow, 3000, {}, QStringLiteral("В долг")),
                   receiptAt(kNow, 4000, {}, QStringLiteral("Бонусы")),
                   receiptAt(kNow, 8000, {}, QStringLiteral("Перевод"))},
                  [](const AppState& s) {
                      EXPECT_EQ(s.paymentSplit.value("Наличные"), 30000);
                      // 15000 from the mixed receipt, 1000 by card and 2000 by certificate, which
                      // counts as card. Bonuses below are 5000 + 4000.
                      EXPECT_EQ(s.paymentSplit.value("Карточка"), 18000);
                      EXPECT_EQ(s.paymentSplit.value("Бонусы"), 9000);
                      EXPECT_EQ(s.paymentSplit.value("Долг"), 3000);
                      EXPECT_EQ(s.todayStats.value("revenue"), 68000);  // the unnamed tender still counts
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatsCalendarTest, DayAgeFollowsTheCalendarAcrossAClockChange)
{
    // 31 March 2024 is 23 hours long in Berlin: yesterday's midnight is less than 24 hours before
    // today's, and the receipt of that day is still yesterday's.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ; it has to happen before the local times below are
    // created.
    tzset();
    AppState state(PlatformServices{});
    const QDateTime now(QDate(2024, 4, 1), QTime(10, 0));
    state.setClock([now] { return now; });
    state.receipts = {receiptAt(QDateTime(QDate(2024, 3, 31), QTime(12, 0)), 100)};
    state.recomputeStatsFromReceipts();
    EXPECT_EQ(state.todayStats.value("revenue"), 0);
    // Dividing the 23 hours between the two midnights by 24 and dropping the fraction would give
    // an age of 0, which would put the receipt in slot 6 and in today's revenue.
    EXPECT_EQ(slot(state, "week", 5), 100);
    EXPECT_EQ(state.weekdayRevenue.value("Вс"), 100);
    // Keeps the Berlin zone from carrying over into tests that run later in the same process.
    qunsetenv("TZ");
    tzset();
}

// After midnight the day's figures are the new day's, without a receipt arriving to rebuild
// them: yesterday's takings show once, in yesterday's place.
TEST(StatsCalendarTest, TheDaysFiguresAreRebuiltWhenTheDayChanges)
{
    AppState state(PlatformServices{});
    QDateTime now(kNow.date(), QTime(23, 58));
    // Captured by reference, so assigning to now later moves the state's clock.
    state.setClock([&now] { return now; });
    state.receipts = {receiptAt(QDateTime(kNow.date(), QTime(12, 0)), 8000)};
    state.recomputeStatsFromReceipts();
    ASSERT_EQ(state.todayStats.value("revenue"), 8000);
    int notified = 0;
    // Connected after the first rebuild, so the counter sees only what the day watch causes.
    QObject::connect(&state, &AppState::changed, [&notified] { ++notified; });
    // With an interval of zero, draining events is enough to let the watch run, without real
    // waiting.
    state.setDayWatchInterval(std::chrono::milliseconds(0));

    testsupport::drainEvents();
    EXPECT_EQ(notified, 0) << "the same day rebuilds nothing";

    now = QDateTime(kNow.date().addDays(1), QTime(0, 1));
    testsupport::drainEvents();
    // Exactly one notification: once the new day is taken over, further checks on that day rebuild
    // nothing.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(state.todayStats.value("revenue"), 0);
    EXPECT_EQ(state.todayStats.value("checks"), 0);
    EXPECT_EQ(state.paymentSplit.value("Наличные"), 0);
    EXPECT_EQ(state.hourlyRevenue.at(12), 0);
    EXPECT_EQ(slot(state, "week", 6), 0);
    // The receipt moves from slot 6 to slot 5, and the month's total of 8000 below shows that it
    // is not counted in both places.
    EXPECT_EQ(slot(state, "week", 5), 8000);
    EXPECT_EQ(seriesTotal(state, "month"), 8000);
}
