#pragma once

// Small pieces the register's service dialogs share (shift, Z and X reports, debtors): the drag
// handle, the title row with its close button, the key-value line, the divider, the caps label,
// the money field and the printing of a report with its toasts.

#include "app/printing/printer_types.h"
#include "app/widgets/input_formatter.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class AppLabel;
class LabeledField;
class PrinterService;
class QWidget;

namespace sheetparts {

// The grey 40 × 5 grip drawn at the top of the service sheets.
QWidget* dragHandle();
// The title (serif, bold, 20) with a 30 × 30 "✕" that closes the layer, the subtitle under it
// in small grey (none when empty).
QWidget* dialogHeader(const QString& title, const QString& subtitle);
// A line with the grey label at the left and the bold value at the right. The value label is
// named "value", so tests can read it.
QWidget* keyValue(const QString& label, const QString& value, bool extraBold = false,
                  QColor color = QColor::fromRgba(0xFF141413));
QWidget* divider();
AppLabel* capsLabel(const QString& text);
// A one-line amount field with grouped digits while typing, a number keyboard and "сум" at its
// end. The prefill is set as is (a formatter acts on typing only), so a minus sign stays.
LabeledField* moneyField(const QString& caption, const QString& prefill, const QString& hint = {});
// Digits-only, grouped money input for a LabeledField.
InputFormatter moneyInput();

// Takes a rebuilt-away widget out of the tree at once and deletes it from the event loop: the
// button whose tap caused the rebuild may still be inside its click, and nothing stale stays
// among the children meanwhile.
void retire(QWidget* widget);

// The register's printer: the one given, or the program's.
PrinterService& printerOr(PrinterService* printer);

// Prints a report on the configured printer and tells the outcome on `context` (nothing once it
// is gone): the warning toast when no printer is set, `done` on success, the error toast on any
// failure.
QCoro::Task<void> printReport(QPointer<QWidget> context, PrinterService* printer, QString title, QStringList lines,
                              QList<ReportRow> rows, QString footer, QString done);

}  // namespace sheetparts
