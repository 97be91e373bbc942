#pragma once

// A copy of a sold receipt from the orders archive, as it is printed. The archive keeps the sold
// goods only as one text and the total, so the copy prints that text as its one line at the
// receipt's sum.

#include "app/models.h"
#include "app/printing/printer_types.h"

class AppState;

ReceiptData archivedReceipt(const Receipt& receipt, const AppState& app);
