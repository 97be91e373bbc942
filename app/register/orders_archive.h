#pragma once

// The orders archive's figures, free of widgets: the filter chips and the search by check
// number, and the refund of a receipt with its expense transaction.

#include "app/models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AppState;

inline const QString kRefunded = QStringLiteral("Возврат");

// The chips of the archive, in their order on screen.
enum class ArchiveFilter { All = 0, Cash = 1, Card = 2, Refunds = 3 };

bool isRefunded(const Receipt& receipt);
// Cash and card keep sales (not refunds) whose payment label names that tender, so a receipt
// paid both ways shows under both; the query (trimmed, any case) must occur in the receipt number.
QList<Receipt> filterArchive(const QList<Receipt>& receipts, ArchiveFilter filter, const QString& query);

// "Показано 3 из 10 чеков за сегодня".
QString archiveCountLine(qsizetype shown, qsizetype total);

// How the archive finds a receipt: by its document id, since two registers can print the same
// number. A receipt not stored yet (no venue bound) has only its number, written "№<number>".
QString receiptKey(const Receipt& receipt);
Receipt* findReceipt(QList<Receipt>& receipts, const QString& key);

// The expenses that book a refund, one per money tender the sale took in, as the refund moves
// the balances: the cash on the cash box, the card on `nonCashAccount`; ids from `firstTxId` on.
// Bonus and debt gave no money, so they book nothing.
QList<TxItem> refundTransactions(const Receipt& receipt, qint64 firstTxId, const QDateTime& now,
                                 const QString& nonCashAccount = QStringLiteral("Расчетный счет"));

// Takes back the receipt with that key through AppState::refundSale and records the refund's
// expense transactions (stored while a venue is bound), then notifies. The transactions, or none
// when the receipt is gone or was refunded already (nothing is recorded then).
std::optional<QList<TxItem>> refundReceipt(AppState& app, const QString& receiptKey);
