#pragma once

// The profit-and-loss statement of the finance screen, free of widgets: the previous and the
// current calendar month side by side, sales and cost of goods from the receipts, expenses from
// the negative transactions by category, and the share of each figure in its month's sales.

#include "app/models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace finance {

// One line of the statement.
struct PlRow {
    QString label;
    qint64 prev = 0;
    qint64 cur = 0;
    bool bold = false;
    bool isHeader = false;

    static PlRow data(const QString& label, qint64 prev, qint64 cur, bool bold = false);
    static PlRow header(const QString& label);
    friend bool operator==(const PlRow&, const PlRow&) = default;
};

struct PnlStatement {
    QString prevMonthName;
    QString curMonthName;
    qint64 prevSales = 0;
    qint64 curSales = 0;
    qint64 prevCost = 0;
    qint64 curCost = 0;
    // Nothing to show: no sales in either month and no expense.
    bool empty = true;
    QList<PlRow> rows;
    // "Себестоимость: 40% → 45%" when the current month has sales; none otherwise.
    std::optional<QString> costNote;
};

// The statement for the month of `now` and the calendar month before it (December of the year
// before in January). A receipt counts by its creation time (refunds and receipts without one are
// left out); an expense counts by its stored creation time, or, for a record without one, by the
// month of its date text, which has no year.
PnlStatement profitAndLoss(const QList<Receipt>& receipts, const QList<TxItem>& transactions, const QDateTime& now);

// "−1 500" for a negative value, "1 500" otherwise; no currency word.
QString plValue(qint64 value);
// The value's share of the month's sales ("12%"; sales below 1 divide by 1), "—" for 0.
QString plPercent(qint64 value, qint64 sales);

// "Январь" … "Декабрь" for 1 … 12.
QString monthName(int month);

}  // namespace finance
