#pragma once

// What the receipt view shows after a sale, every text already formatted by the payment screen,
// and the printable receipt it hands to the printer.

#include "app/printing/printer_types.h"

#include <QList>
#include <QString>
#include <optional>

struct ReceiptViewLine {
    QString name;
    QString qtyText;     // "×2 × 12 000"
    QString amountText;  // "24 000"
};

struct ReceiptPayLine {
    QString label;       // "Наличными"
    QString amountText;  // "43 500"
};

struct ReceiptViewData {
    QList<ReceiptViewLine> lines;
    qint64 discountPct = 0;
    qint64 discount = 0;
    qint64 service = 0;
    std::optional<QString> serviceLabel;
    std::optional<QString> rentLabel;
    qint64 rent = 0;
    qint64 due = 0;
    QList<ReceiptPayLine> payLines;
    qint64 change = 0;
    QString cashierName;  // empty without a cashier
    std::optional<QString> clientName;
    QString opened;  // "09:07"
    QString closed;
    qint64 number = 0;  // the sale's receipt number
    ReceiptData printable;
    bool autoPrint = false;
};
