#pragma once

// The debtors list: every client who owes the venue money with the total of all debts, a search
// by name or phone, cash repayment and printing of the list. The repayment dialog is shared with
// the register's client tab. Nothing is stored here: the list is AppState::debtors and a
// repayment is AppState::repayClientDebt.

#include "app/models.h"

#include <functional>

class AppState;
class PrinterService;
class QWidget;

// Opens the list (a centred dialog on a wide window, a tall bottom sheet otherwise) and returns
// at once. `printer` null: the program's printer.
void showDebtorsSheet(QWidget* context, AppState& app, PrinterService* printer = nullptr);

// Opens the repayment dialog for the client and returns at once. `onDone` runs whenever the
// dialog closes after an attempt with an amount above 0, also when nothing could be taken. The
// toast of a repayment appears on `context`.
void showRepayDialog(QWidget* context, AppState& app, const Client& client, std::function<void()> onDone);
