#pragma once

// The figures behind the register's functions sheet, free of widgets: who counts as a privileged
// cashier, the subtitles of the shift and debtors rows, the checks that a logout would leave
// open, the category order and the printed X report.

#include "app/models.h"
#include "app/register/check_doc.h"
#include "app/printing/printer_types.h"
#include "app/state/ordered_totals.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The register's own service functions (device switches, cash shift, X report, category order)
// need one of these roles, compared exactly. A locked register (no cashier) has the empty role.
bool isPrivilegedCashier(const std::optional<Employee>& cashier);

// "Наличные в ящике: 120 000 сум" with no shift open; "Смена №3 · с 09:00 · 2 ч 5 мин" with one.
QString shiftRowSubtitle(const std::optional<Shift>& currentShift, qint64 cashBoxBalance, const QDateTime& now);
// "Долгов нет" below 1, else "Общий долг: " and the total.
QString debtsRowSubtitle(qint64 totalDebt);

// Open checks that hold at least one line.
int checksWithLines(const QList<CheckDoc>& checks);

// Swaps the category at `index` with the one `step` places away; false (nothing changes) when the
// target lies outside the list.
bool moveCategory(QList<Category>& categories, int index, int step);

// The printed X report: the day's running figures and the tender split (a missing key is 0).
inline const QString kXReportTitle = QStringLiteral("X-OTCHET");
inline const QString kXReportFooter = QStringLiteral("Smena ne zakryta");
QStringList xReportLines(const QString& cafeName, const QDateTime& now);
QList<ReportRow> xReportRows(const OrderedTotals& todayStats, const OrderedTotals& paymentSplit);
