#pragma once

// The sale of a paid check: the receipt, and every figure a sale changes in memory (the day's
// statistics and charts, the tender split, best sellers, the open shift, the accounts, the
// cashier's and the client's totals, stock), then the hand-over to AppState::persistSale, which
// stores the receipt with its counters in one batch and records the income transaction.

#include "app/register/check_doc.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

class AppState;

// Amounts by tender: "cash", "card", "bonus", "debt"; a missing key counts 0.
using Tenders = QMap<QString, qint64>;

struct SalePayment {
    qint64 change = 0;  // handed back in cash
    Tenders tenders;
    QString label;  // how the check was paid, as the payment screen words it
    qint64 due = 0;  // the amount charged
};

// "Плов ×2, Чай ×1,5": each line's name and quantity, and the table rent when it is charged
// ("Аренда стола (1 ч 15 мин)").
QString saleItemsText(const CheckDoc& check, qint64 rentAmount, const QDateTime& now);

// Books the sale of `check` under receipt number `receiptId` and returns the receipt as it now
// stands first in the state's receipts. The cashier's copy gets the sale's totals too. Does not
// notify.
Receipt bookSale(AppState& app, const CheckDoc& check, std::optional<Employee>& cashier, const SalePayment& payment,
                 qint64 receiptId);
