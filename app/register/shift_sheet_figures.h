#pragma once

// The figures behind the cash-shift dialogs and the Z report, free of widgets: the time and date
// texts, the amount fields' reading, the close dialog's cash-box reconciliation and the printed
// Z report.

#include "app/models.h"
#include "app/printing/printer_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// "09:05": hour and minute, two digits each.
QString hm(const QDateTime& moment);
// "05.03.2024": day and month two digits each, the year as a plain number.
QString dmy(const QDateTime& moment);

// An amount typed into a shift field: the digits read as a whole number, negative when the text
// starts with a minus ("−" or "-"), so a prefilled negative cash-box balance reads back as
// itself. No digits, or more than 64 bits hold, give 0.
qint64 parseShiftAmount(const QString& text);

// An amount as a printed report shows it: digits grouped like groupNum, but a negative figure
// keeps an ASCII minus, which the printer's character set has (U+2212 would be dropped).
QString printedAmount(qint64 value);

// The cash box as the close dialog sees it when it opens.
struct CloseShiftFigures {
    qint64 balance = 0;   // B: the cash-box balance, what the box should hold
    qint64 otherOps = 0;  // O: B less the opening cash, the cash takings and the debts repaid
};
CloseShiftFigures closeShiftFigures(const Shift& shift, qint64 cashBoxBalance);

// How the counted cash compares with the expected cash.
enum class CashDifference { None, Shortage, Surplus };
CashDifference cashDifference(qint64 counted, qint64 expected);

// The closing time of the Z report: the shift's closedAt, or `now` when it has none.
QDateTime zReportTime(const Shift& shift, const QDateTime& now);

// The printed Z report: title, header lines and rows.
QString zReportTitle(const Shift& shift);
QStringList zReportLines(const QString& cafeName, const QDateTime& closedAt);
QList<ReportRow> zReportRows(const Shift& shift, const QDateTime& closedAt);
