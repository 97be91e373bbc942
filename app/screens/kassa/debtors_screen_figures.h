#pragma once

// The figures behind the debtors list, free of widgets: the search, the count line with its
// Russian noun form, the total, the repayment amount and the printed list.

#include "app/models.h"
#include "app/services/printer_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// An empty query matches everyone; otherwise the name contains the query in any letter case, or
// the digits of the query (when it has any) occur in the phone with its separators dropped.
bool debtorMatches(const Client& client, const QString& query);
QList<Client> matchingDebtors(const QList<Client>& debtors, const QString& query);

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
