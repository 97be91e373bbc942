#pragma once

// The figures of the statistics screen's frame and its sales report, without a window: the
// reports and periods offered, the revenue, profit, checks, guests and average check of a
// period, and the bars of the two histograms.

#include "app/models.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class AppState;
class OrderedTotals;

namespace stats {

struct Choice {
    QString key;
    QString label;
};

// The eleven reports in the order of their chips.
const QList<Choice>& reports();
// "today", "week", "month".
const QList<Choice>& periods();
// "Пн" … "Вс", Monday first.
const QStringList& weekdayNames();
// Whether the period control stands above a report.
bool showsPeriodControl(const QString& report);

struct SalesFigures {
    qint64 revenue = 0;
    qint64 profit = 0;
    qint64 checks = 0;
    qint64 guests = 0;
    qint64 averageCheck = 0;

    friend bool operator==(const SalesFigures&, const SalesFigures&) = default;
};

// Revenue ÷ checks rounded halves away from zero; 0 without checks.
qint64 averageCheck(qint64 revenue, qint64 checks);

// The receipts of the last `days` calendar days up to today (today included), as the revenue
// series count them: refunds left out, a receipt without a time counted now, one receipt one
// guest.
SalesFigures periodFigures(const QList<Receipt>& receipts, const QDateTime& nowLocal, int days);

// The sales report's figures for a period: today's from the day's statistics, the week's and
// the month's from the receipts of those 7 and 30 days.
SalesFigures salesFigures(const AppState& app, const QString& period);

// One bar of a histogram.
enum class BarTone { Peak, Filled, Empty };
struct Bar {
    qreal height = 0;  // px
    BarTone tone = BarTone::Filled;
};
QColor barColor(BarTone tone);

// The 24 hour bars: value ÷ largest × 72 px within 2 and 72; the largest values in the accent,
// empty hours in the empty colour, the rest light.
QList<Bar> hourBars(const QList<qint64>& values);
// The 7 weekday bars: value ÷ largest × 72 px within 4 and 72; the largest in the accent, the
// rest light.
QList<Bar> dayBars(const QList<qint64>& values);
// The seven weekday values, "Пн" to "Вс" (a missing day counts 0).
QList<qint64> weekdayValues(const OrderedTotals& weekdayRevenue);
// A weekday's revenue in millions with one decimal: 1 250 000 is "1,3".
QString millionsLabel(qint64 value);

}  // namespace stats
