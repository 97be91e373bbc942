/*
 * Supplies the fixed choices of the statistics screen and works out its sales figures and chart
 * bars. salesFigures() reads today from the state's running totals and sends the longer periods to
 * periodFigures(), which adds up the receipts. The bar builders scale each value against the
 * largest one, so heights compare only within one chart.
 */
#include "app/screens/stats/stats_figures.h"

#include "app/state/app_state.h"
#include "app/state/receipt_tally.h"
#include "app/utils/exact_math.h"

#include <algorithm>

namespace stats {

namespace {

const QString kRefunded = QStringLiteral("Возврат");

// The search starts at 0, so negative values don't count. With nothing above 0 the result is 1,
// which keeps barHeight() from dividing by zero.
qint64 largestOrOne(const QList<qint64>& values)
{
    qint64 largest = 0;
    for (const qint64 v : values)
        largest = std::max(largest, v);
    return largest == 0 ? 1 : largest;
}

qreal barHeight(qint64 value, qint64 largest, qreal lowest, qreal highest)
{
    // 50 of 200 with a highest of 72 gives 18. 1 of 200 gives 0.36 and is raised to the lowest
    // height, as are zero and negative values.
    const qreal height = qreal(value) / qreal(largest) * highest;
    return std::clamp(height, lowest, highest);
}

}  // namespace

const QList<Choice>& reports()
{
    static const QList<Choice> list{
        {QStringLiteral("sales"), QStringLiteral("Продажи")},  {QStringLiteral("clients"), QStringLiteral("Клиенты")},
        {QStringLiteral("checks"), QStringLiteral("Чеки")},    {QStringLiteral("items"), QStringLiteral("Товары")},
        {QStringLiteral("cats"), QStringLiteral("Категории")}, {QStringLiteral("shops"), QStringLiteral("Цехи")},
        {QStringLiteral("emp"), QStringLiteral("Сотрудники")}, {QStringLiteral("abc"), QStringLiteral("ABC")},
        {QStringLiteral("pays"), QStringLiteral("Оплаты")},    {QStringLiteral("tax"), QStringLiteral("Налоги")},
        {QStringLiteral("rev"), QStringLiteral("Отзывы")},
    };
    return list;
}

const QList<Choice>& periods()
{
    static const QList<Choice> list{{QStringLiteral("today"), QStringLiteral("Сегодня")},
                                    {QStringLiteral("week"), QStringLiteral("Неделя")},
                                    {QStringLiteral("month"), QStringLiteral("Месяц")}};
    return list;
}

const QStringList& weekdayNames()
{
    static const QStringList names{QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                   QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                   QStringLiteral("Вс")};
    return names;
}

bool showsPeriodControl(const QString& report)
{
    // Lists the reports without the control, so a key that isn't here shows it. The texts must
    // match the keys in reports().
    static const QStringList without{QStringLiteral("checks"), QStringLiteral("rev"), QStringLiteral("clients"),
                                     QStringLiteral("shops"), QStringLiteral("tax")};
    return !without.contains(report);
}

qint64 averageCheck(qint64 revenue, qint64 checks)
{
    return mulDivRounded(revenue, 1, checks);
}

SalesFigures periodFigures(const QList<Receipt>& receipts, const QDateTime& nowLocal, int days)
{
    const QDate today = nowLocal.date();
    SalesFigures out;
    for (const Receipt& receipt : receipts) {
        if (receipt.status == kRefunded)
            continue;
        const qint64 age = saleMoment(receipt, nowLocal).date().daysTo(today);
        // Age 0 is today, so 7 days take ages 0 to 6: today and the six days before it. Sales
        // dated after today have a negative age and are left out.
        if (age < 0 || age >= days)
            continue;
        out.revenue = saturatingAdd(out.revenue, receipt.sum);
        out.profit = saturatingAdd(out.profit, receipt.profit);
        out.checks += 1;
    }
    // Each counted receipt stands for one guest here, whereas today's figures have a visitors
    // total of their own.
    out.guests = out.checks;
    out.averageCheck = averageCheck(out.revenue, out.checks);
    return out;
}

SalesFigures salesFigures(const AppState& app, const QString& period)
{
    // A week is the last 7 days and a month the last 30, not calendar periods. Any other key falls
    // through to today's totals.
    if (period == QStringLiteral("week"))
        return periodFigures(app.receipts, app.now(), 7);
    if (period == QStringLiteral("month"))
        return periodFigures(app.receipts, app.now(), 30);
    SalesFigures out;
    out.revenue = app.todayStats.value(QStringLiteral("revenue"));
    out.profit = app.todayStats.value(QStringLiteral("profit"));
    out.checks = app.todayStats.value(QStringLiteral("checks"));
    out.guests = app.todayStats.value(QStringLiteral("visitors"));
    out.averageCheck = out.checks == 0 ? 0 : averageCheck(out.revenue, out.checks);
    return out;
}

QColor barColor(BarTone tone)
{
    switch (tone) {
    case BarTone::Peak:
        return QColor::fromRgba(0xFFD97757);
    case BarTone::Empty:
        return QColor::fromRgba(0xFFF0EEE6);
    case BarTone::Filled:
        break;
    }
    // Reached by Filled, which leaves the switch with break.
    return QColor::fromRgba(0xFFE8C4B4);
}

QList<Bar> hourBars(const QList<qint64>& values)
{
    const qint64 largest = largestOrOne(values);
    QList<Bar> bars;
    for (const qint64 v : values) {
        // The values 0, 5 and 10 give heights 2, 36 and 72 with the tones Empty, Filled and Peak.
        // Equal largest values are all peaks. If every value is 0, largest is 1, nothing equals it
        // and no bar is a peak.
        const BarTone tone = v == largest ? BarTone::Peak : (v < 1 ? BarTone::Empty : BarTone::Filled);
        bars.append({barHeight(v, largest, 2, 72), tone});
    }
    return bars;
}

QList<Bar> dayBars(const QList<qint64>& values)
{
    const qint64 largest = largestOrOne(values);
    QList<Bar> bars;
    for (const qint64 v : values)
        bars.append({barHeight(v, largest, 4, 72), v == largest ? BarTone::Peak : BarTone::Filled});
    return bars;
}

QList<qint64> weekdayValues(const OrderedTotals& weekdayRevenue)
{
    QList<qint64> values;
    // The order comes from weekdayNames(), Monday first, and not from the totals, so the result
    // has seven values. The totals must use these short names as keys.
    for (const QString& day : weekdayNames())
        values.append(weekdayRevenue.value(day));
    return values;
}

QString millionsLabel(qint64 value)
{
    return oneDecimalLabel(value, 1'000'000);
}

}  // namespace stats
