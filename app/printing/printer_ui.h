#pragma once

// The receipt-printer picker ("Принтер чеков"): choose a network printer (found by discovery or
// typed in) or a system-installed one, pick the paper width, test it; and the entry the register
// uses to print a receipt, which opens the picker first when no printer is chosen yet.

#include "app/printing/printer_discovery.h"
#include "app/printing/printer_types.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class PrinterService;
class QWidget;

// What the picker works with. The defaults are the program's; tests point them at loopback.
struct PrinterPickerOptions {
    PrinterService* service = nullptr;  // null: PrinterService::instance()
    std::function<DiscoveryOptions()> discovery;  // empty: DiscoveryOptions::fromEnvironment()
    std::function<QStringList()> listPrinters;    // empty: listSystemPrinters()
    quint16 probePort = 9100;
    std::chrono::milliseconds probeTimeout{2000};
};

// Opens the sheet and completes when it closes. With a receipt, choosing a printer saves it,
// closes the sheet and prints the receipt.
QCoro::Task<void> showPrinterPicker(QWidget* context, std::optional<ReceiptData> printAfterSelect = std::nullopt,
                                    PrinterPickerOptions options = {});

// Prints at once when a printer is configured, otherwise opens the picker to print after choosing.
QCoro::Task<void> ensurePrinterAndPrint(QWidget* context, ReceiptData receipt, PrinterPickerOptions options = {});

// Print with a modal loader, then a toast with the outcome (only while `context` still exists).
QCoro::Task<void> printReceiptWithFeedback(QWidget* context, ReceiptData receipt, PrinterPickerOptions options = {});
QCoro::Task<void> printTestWithFeedback(QWidget* context, PrinterPickerOptions options = {});

// Four dot-separated whole numbers 0..255.
bool looksLikeIp(const QString& text);
