#pragma once

// The X report of the functions sheet: the parameter sheet (fixed period texts, nothing to
// choose), the view of the day's running figures and its printing. The shift stays open.

#include <QPointer>
#include <qcoro/qcorotask.h>

class AppState;
class PrinterService;
class QWidget;

// The parameter sheet; "Сформировать" closes it and opens the view.
void showXReportSheet(QWidget* context, AppState& app, PrinterService* printer = nullptr);
// The view; "🖨 Печать" closes it and prints.
void showXReport(QWidget* context, AppState& app, PrinterService* printer = nullptr);
// Prints the X report; its toasts appear on `context` while it exists.
QCoro::Task<void> printXReport(QPointer<QWidget> context, AppState& app, PrinterService* printer = nullptr);
