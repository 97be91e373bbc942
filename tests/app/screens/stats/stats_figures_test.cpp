// The sales report's figures and histograms, without a window.
#include "app/screens/stats/stats_figures.h"
#include "app/state/app_state.h"

#include <gtest/gtest.h>

namespace {

using stats::BarTone;

// Both the clock of the state and the dates of the receipts come from this moment, so the results
// don't depend on the day the tests run.
const QDateTime kNow(QDate(2024, 5, 15), QTime(14, 30));  // a Wednesday

// The time is optional, since a fresh sale may not have one yet. A status of "Возврат" takes the
// receipt out of the figures.
Receipt sold(qint64 id, qint64 sum, qint64 profit, std::optional<QDateTime> at, const QString& status = "Закрыт")
{
    Receipt r;
    r.id = id;
    r.sum = sum;
    r.profit = profit;
    r.createdAt = at;
    r.status = status;
    r.payment = QStringLiteral("Наличные");
    return r;
}

// Moves by calendar days and then sets the time, so a test can place a receipt right at the edge
// of a period. A negative count gives a day in the future.
QDateTime daysAgo(int days, QTime time = QTime(12, 0))
{
    return QDateTime(kNow.date().addDays(-days), time);
}

TEST(SalesFigures, TodayComesFromTheDaysStatistics)
{
    AppState app{PlatformServices{}};
    app.setClock([] { return kNow; });
    const struct {
        qint64 revenue, profit, checks, visitors, average;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {100000, 40000, 10, 10, 10000},
        {5, 1, 2, 3, 3},  // 2.5 rounds away from zero
        {1000001, 5, 3, 3, 333334},
    };
    // The same state is used for all the cases, so each one sets every figure it depends on. In
    // the third, 5 / 2 gives 3, while dividing by the visitors would give 2: the average goes by
    // checks.
    for (const auto& c : cases) {
        app.todayStats.set("revenue", c.revenue);
        app.todayStats.set("profit", c.profit);
        app.todayStats.set("checks", c.checks);
        app.todayStats.set("visitors", c.visitors);
        app.todayStats.set("avgCheck", 999);  // never read
        const stats::SalesFigures shown = stats::salesFigures(app, "today");
        EXPECT_EQ(shown, (stats::SalesFigures{c.revenue, c.profit, c.checks, c.visitors, c.average})) << c.revenue;
    }
}

TEST(SalesFigures, WeekAndMonthComeFromTheReceiptsOfThePeriod)
{
    AppState app{PlatformServices{}};
    app.setClock([] { return kNow; });
    // No sale today: the week still shows its profit and checks.
    app.receipts = {
        sold(9, 70000, 30000, daysAgo(1, QTime(23, 50))),
        sold(8, 50000, -5000, daysAgo(6, QTime(0, 5))),
        sold(7, 40000, 10000, daysAgo(7)),                // the month only
        sold(6, 30000, 10000, daysAgo(29, QTime(0, 0))),  // the month's first day
        sold(5, 99000, 99000, daysAgo(30)),               // too old
        sold(4, 99000, 99000, daysAgo(-1)),               // tomorrow
        sold(3, 99000, 99000, daysAgo(2), "Возврат"),     // refunds count nowhere
    };
    // Fills today's statistics and the chart series from the receipts. It has to run before the
    // comparison with the series below, which would otherwise have nothing to add up.
    app.recomputeStatsFromReceipts();
    ASSERT_EQ(app.todayStats.value("revenue"), 0);

    const stats::SalesFigures week = stats::salesFigures(app, "week");
    // The week is 70000 + 50000 = 120000 with a profit of 30000 - 5000 = 25000. Each receipt
    // counts as one check and one visitor.
    EXPECT_EQ(week, (stats::SalesFigures{120000, 25000, 2, 2, 60000}));
    const stats::SalesFigures month = stats::salesFigures(app, "month");
    // The month adds 40000 and 30000, giving 190000 over four checks and an average of 47500.
    EXPECT_EQ(month, (stats::SalesFigures{190000, 45000, 4, 4, 47500}));
    // The revenue is the sum of the revenue series the statistics keep.
    qint64 weekSeries = 0;
    for (qint64 v : app.charts["week"].values)
        weekSeries += v;
    qint64 monthSeries = 0;
    for (qint64 v : app.charts["month"].values)
        monthSeries += v;
    EXPECT_EQ(week.revenue, weekSeries);
    EXPECT_EQ(month.revenue, monthSeries);

    // A sale of this register whose server time has not come back counts now.
    app.receipts.prepend(sold(10, 10000, 4000, std::nullopt));
    EXPECT_EQ(stats::salesFigures(app, "week"), (stats::SalesFigures{130000, 29000, 3, 3, 43333}));
}

TEST(SalesFigures, AverageCheckRoundsHalvesAwayFromZero)
{
    // No checks give 0 instead of a division by zero, and -5 / 2 = -2.5 goes to -3. The last case
    // needs integer arithmetic, because a double can't hold the largest qint64 exactly.
    const struct {
        qint64 revenue, checks, average;
    } cases[] = {{700000, 70, 10000}, {5, 2, 3}, {1000001, 3, 333334}, {7, 0, 0}, {-5, 2, -3},
                 {std::numeric_limits<qint64>::max(), 1, std::numeric_limits<qint64>::max()}};
    for (const auto& c : cases)
        EXPECT_EQ(stats::averageCheck(c.revenue, c.checks), c.average) << c.revenue << "/" << c.checks;
}

TEST(SalesFigures, HourBarsStandBetweenTwoAndSeventyTwoPixels)
{
    // With no sales at all the bars must still be drawn as stubs, and scaling by the largest value
    // must not divide by zero.
    const QList<stats::Bar> empty = stats::hourBars(QList<qint64>(24, 0));
    ASSERT_EQ(empty.size(), 24);
    for (const stats::Bar& bar : empty) {
        EXPECT_DOUBLE_EQ(bar.height, 2);
        EXPECT_EQ(bar.tone, BarTone::Empty);  // the largest counts as 1, so nothing is the peak
    }

    QList<qint64> values(24, 0);
    values[9] = 50000;
    values[12] = 100000;
    values[13] = 100000;
    values[15] = 1000;
    const QList<stats::Bar> bars = stats::hourBars(values);
    // Heights are scaled to the largest hour: 50000 / 100000 × 72 = 36.
    EXPECT_DOUBLE_EQ(bars[9].height, 36);
    EXPECT_EQ(bars[9].tone, BarTone::Filled);
    EXPECT_DOUBLE_EQ(bars[12].height, 72);
    EXPECT_EQ(bars[12].tone, BarTone::Peak);
    EXPECT_EQ(bars[13].tone, BarTone::Peak);  // a tie for the largest
    EXPECT_DOUBLE_EQ(bars[15].height, 2);    // 0.72 px is raised to the stub
    EXPECT_EQ(bars[15].tone, BarTone::Filled);
    EXPECT_DOUBLE_EQ(bars[0].height, 2);
    EXPECT_EQ(bars[0].tone, BarTone::Empty);
    EXPECT_EQ(stats::barColor(BarTone::Peak), QColor::fromRgba(0xFFD97757));
    EXPECT_EQ(stats::barColor(BarTone::Filled), QColor::fromRgba(0xFFE8C4B4));
    EXPECT_EQ(stats::barColor(BarTone::Empty), QColor::fromRgba(0xFFF0EEE6));
}

TEST(SalesFigures, DayBarsAndTheirMillionsLabels)
{
    // The values are read by weekday key from Monday on, and days that were not set count as 0.
    OrderedTotals week({"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"});
    week.set("Пн", 1250000);
    week.set("Ср", 40000);
    week.set("Вс", 1250000);
    const QList<qint64> values = stats::weekdayValues(week);
    EXPECT_EQ(values, (QList<qint64>{1250000, 0, 40000, 0, 0, 0, 1250000}));
    const QList<stats::Bar> bars = stats::dayBars(values);
    EXPECT_DOUBLE_EQ(bars[0].height, 72);
    EXPECT_EQ(bars[0].tone, BarTone::Peak);
    EXPECT_EQ(bars[6].tone, BarTone::Peak);
    // 40000 / 1250000 × 72 is about 2.3. The minimum here is 4, not the 2 of the hour bars, and a
    // day without sales gets the same stub.
    EXPECT_DOUBLE_EQ(bars[2].height, 4);  // 2.3 px is raised to 4
    EXPECT_EQ(bars[2].tone, BarTone::Filled);
    EXPECT_DOUBLE_EQ(bars[1].height, 4);
    EXPECT_EQ(bars[1].tone, BarTone::Filled);  // no separate empty colour
    for (const stats::Bar& bar : stats::dayBars(QList<qint64>(7, 0)))
        EXPECT_EQ(bar.tone, BarTone::Filled);

    // Rounded to tenths with halves going up and a decimal comma, without grouping the thousands.
    // 950000 is the delicate case: a double holds 0.95 as slightly less, so formatting that to one
    // digit could give 0,9 instead of 1,0.
    const struct {
        qint64 value;
        const char* label;
    } labels[] = {{1250000, "1,3"}, {40000, "0,0"}, {0, "0,0"},     {1249999, "1,2"},
                  {950000, "1,0"},  {1050000, "1,1"}, {2000000, "2,0"}, {123456789012, "123456,8"}};
    for (const auto& c : labels)
        EXPECT_EQ(stats::millionsLabel(c.value), QString::fromUtf8(c.label)) << c.value;
}

TEST(StatsFrame, ReportsPeriodsAndWhereThePeriodControlStands)
{
    QStringList keys;
    QStringList titles;
    // The keys and titles are collected separately, so equal positions in the two expected lists
    // belong to the same report.
    for (const stats::Choice& c : stats::reports()) {
        keys.append(c.key);
        titles.append(c.label);
    }
    EXPECT_EQ(keys, (QStringList{"sales", "clients", "checks", "items", "cats", "shops", "emp", "abc", "pays", "tax", "rev"}));
    EXPECT_EQ(titles, (QStringList{"Продажи", "Клиенты", "Чеки", "Товары", "Категории", "Цехи", "Сотрудники", "ABC",
                                   "Оплаты", "Налоги", "Отзывы"}));
    // Asks about the keys in report order, so the expected list is the complete set of reports
    // with the control; those left out must answer false.
    QStringList withPeriod;
    for (const QString& key : keys)
        if (stats::showsPeriodControl(key))
            withPeriod.append(key);
    EXPECT_EQ(withPeriod, (QStringList{"sales", "items", "cats", "emp", "abc", "pays"}));
    ASSERT_EQ(stats::periods().size(), 3);
    EXPECT_EQ(stats::periods().at(1).label, "Неделя");
}

}  // namespace
