#pragma once

// The precheck of an open check: what is printed for the guests before they pay. It is built
// from the check as it stands; printing it changes nothing and records nothing.

#include "app/models.h"
#include "app/printing/printer_types.h"

#include <QDateTime>
#include <optional>

class AppState;
class CheckDoc;

// The receipt fields of a precheck; `due` is the amount shown on the pay button, `now` the local
// time of printing.
ReceiptData precheckReceipt(const CheckDoc& check, const AppState& app, const std::optional<Employee>& cashier,
                            qint64 due, const QDateTime& now);

// "15.05.2024 14:30": the local date and time on receipts.
QString receiptDateText(const QDateTime& moment);
