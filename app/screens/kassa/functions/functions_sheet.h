#pragma once

// The register's "Функции" sheet: its service menu. From it a cashier reaches the cash shift,
// the X report, the debtors, the management pages the user's role grants, the warehouse and the
// supply form, the receipt printer and the cash drawer, the register's two device switches, the
// category order, the lock and the logout. The sheet stores nothing: it shows the state as of
// its build, and every entry opens something else or calls an operation of AppState, the
// register controller or the printer. Toasts and follow-ups appear on `context`, the register
// screen, so they outlive the sheet; none is shown once that screen is gone.

#include "app/printing/printer_ui.h"

class KassaController;
class QWidget;

// Builds the sheet and shows it (a centred dialog on a wide window, a bottom sheet otherwise);
// returns at once. `printing` chooses the printer and the picker's discovery (the program's by
// default).
void showFunctionsSheet(QWidget* context, KassaController& controller, PrinterPickerOptions printing = {});
