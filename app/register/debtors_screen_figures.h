#pragma once

// The figures behind the debtors list, free of widgets: the count line with its Russian noun
// form, the total, the repayment amount and the printed list. The search is client_search's.

#include "app/models.h"
#include "app/register/client_search.h"
#include "app/printing/printer_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

qint64 totalOf(const QList<Client>& debtors);

// "клиент", "клиента" or "клиентов" for the count.
QString clientsNoun(qint64 count);
// "3 клиента".
QString debtorsCountLine(qint64 count);

// The repayment amount: the digits of the text as a whole number; 0 when none (or too many).
qint64 parseRepayAmount(const QString& text);

// The printed list: one row per debtor, a rule and the total.
inline const QString kDebtorsReportTitle = QStringLiteral("ДОЛЖНИКИ");
QList<ReportRow> debtorsPrintRows(const QList<Client>& debtors, qint64 total);
QStringList debtorsPrintLines(const QString& cafeName, const QDateTime& now);
QString debtorsPrintFooter(qint64 count);
