/*
 * Fills the printable receipt of a check that is still open. Lines, discount, service and rent are
 * read from the check, the cafe's name and address from the app state, while the total and the
 * printing time come from the caller. Check and state are taken by const reference and only read.
 */
#include "app/register/precheck_receipt.h"

#include "app/register/check_doc.h"
#include "app/state/app_state.h"

ReceiptData precheckReceipt(const CheckDoc& check, const AppState& app, const std::optional<Employee>& cashier,
                            qint64 due, const QDateTime& now)
{
    ReceiptData data;
    data.cafeName = app.cafeInfo.value(QStringLiteral("name")).toString();
    data.address = app.cafeInfo.value(QStringLiteral("address")).toString();
    data.number = QStringLiteral("№%1 (пречек)").arg(check.number);
    data.cashier = cashier ? cashier->name : QStringLiteral("Кассир");
    data.dateText = receiptDateText(now);
    for (const CheckLine& line : check.lines) {
        ReceiptLine printed;
        printed.name = line.product.name;
        // A modification joins the name in brackets: "Чай" with "0,5" prints as "Чай (0,5)".
        if (line.modification)
            printed.name += QStringLiteral(" (") + *line.modification + QStringLiteral(")");
        printed.qty = line.qty;
        printed.price = line.product.price;
        data.lines.append(printed);
    }
    data.subtotal = check.subtotal();
    // The label is set from 1 percent up; the amount below is copied either way.
    if (const qint64 pct = check.discountPctFor(app); pct >= 1)
        data.discountLabel = QStringLiteral("Скидка %1%").arg(pct);
    data.discount = check.discountAmountFor(app);
    if (const qint64 pct = check.serviceFeePctFor(app); pct >= 1)
        data.serviceLabel = QStringLiteral("Обслуживание %1%").arg(pct);
    data.service = check.serviceAmountFor(app);
    data.rent = check.rentAmountFor(app);
    if (data.rent >= 1)
        data.rentLabel = QStringLiteral("Аренда стола (") + check.rentDurationLabel(app.now()) + QStringLiteral(")");
    // The caller's figure is taken as it is, not summed from the fields above.
    data.total = due;
    data.payment = QStringLiteral("Предчек (к оплате)");
    data.footer = QStringLiteral("Предчек — не фискальный документ");
    return data;
}

QString receiptDateText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
