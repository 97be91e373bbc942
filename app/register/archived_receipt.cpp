/*
 * Builds the printable copy of an archived receipt, with the venue's name and address from the app
 * state and everything else from the stored receipt.
 */
#include "app/register/archived_receipt.h"

#include "app/register/precheck_receipt.h"
#include "app/state/app_state.h"

ReceiptData archivedReceipt(const Receipt& receipt, const AppState& app)
{
    ReceiptData data;
    data.cafeName = app.cafeInfo.value(QStringLiteral("name")).toString();
    data.address = app.cafeInfo.value(QStringLiteral("address")).toString();
    // The mark in the number tells the copy from the original.
    data.number = QStringLiteral("№%1 (копия)").arg(receipt.id);
    data.cashier = receipt.waiter;
    // Without a creation moment, the time text stored with the receipt is printed instead.
    data.dateText = receipt.createdAt ? receiptDateText(receipt.createdAt->toLocalTime()) : receipt.time;
    data.lines = {ReceiptLine{receipt.items, 1, receipt.sum}};
    data.subtotal = receipt.sum;
    data.total = receipt.sum;
    data.payment = receipt.payment;
    data.footer = receipt.status == QStringLiteral("Возврат") ? QStringLiteral("Копия чека — возврат оформлен")
                                                               : QStringLiteral("Копия чека");
    return data;
}
