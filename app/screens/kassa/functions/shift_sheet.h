#pragma once

// The cash-shift dialogs of the register: opening a shift with the cash found in the drawer,
// closing it with the counted cash and the reconciliation of the cash box, and the Z report of
// the closed shift on screen and on paper. The shift itself belongs to AppState; the dialogs
// collect the two amounts, show the figures and print them. Follow-up toasts and the Z report
// appear on `context` (the register screen) and only while it exists.

#include "app/models.h"

class AppState;
class PrinterService;
class QWidget;

// The open dialog while no shift is open, otherwise the close dialog of the open one. Returns at
// once. `printer` null: the program's printer.
void showShiftSheet(QWidget* context, AppState& app, PrinterService* printer = nullptr);

// The Z report of a closed shift, with its print button.
void showZReport(QWidget* context, AppState& app, const Shift& shift, PrinterService* printer = nullptr);
