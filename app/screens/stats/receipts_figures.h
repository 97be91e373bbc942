#pragma once

// The receipts report and the payments-by-day table without a window: the filter pills, which
// receipts a filter keeps, the texts of a receipt row and the seven rows of the table.

#include "app/models.h"
#include "app/screens/stats/stats_figures.h"

#include <QDate>
#include <QList>

namespace stats {

// "Все", then one pill per name of the venue's employees (each name once, in list order; a
// nameless record offers nothing). A pill's key is the name.
QList<Choice> waiterChoices(const QList<Employee>& employees);
// "Все оплаты", "💵 Нал", "💳 Карта", "💎 Бонусы"; the keys are the words the payment label holds.
const QList<Choice>& paymentChoices();

// A receipt passes when the waiter is "all" or the receipt's, and the payment key is "all" or
// part of its payment label (a split payment names each of its tenders).
bool receiptPasses(const Receipt& receipt, const QString& waiter, const QString& payment);
// The positions of the receipts that pass, in list order.
QList<qsizetype> selectReceipts(const QList<Receipt>& receipts, const QString& waiter, const QString& payment);

// The row texts: "№120 ", "+4 000" (a loss shows +0), "Возврат" or "Проведён".
QString receiptNumberText(const Receipt& receipt);
QString receiptProfitText(const Receipt& receipt);
bool isRefund(const Receipt& receipt);
QString receiptStatusText(const Receipt& receipt);

// One row of the payments-by-day table.
struct PayRow {
    QString day;
    qint64 checks = 0;
    qint64 cash = 0;
    qint64 card = 0;
    qint64 revenue = 0;
    bool today = false;

    friend bool operator==(const PayRow&, const PayRow&) = default;
};

// "Вт, 25 фев".
QString payDayLabel(const QDate& date);
// The six days before today, oldest first, from the stored receipts of each day (refunds left
// out, the tenders as the day's statistics count them), then today from the day's statistics.
QList<PayRow> payRows(const QList<Receipt>& receipts, const QDateTime& nowLocal, const OrderedTotals& todayStats,
                      const OrderedTotals& paymentSplit);

}  // namespace stats
