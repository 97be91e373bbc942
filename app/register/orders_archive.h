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

// The expense that books a refund: minus the receipt's sum, on the cash box when the payment
// label names cash (a mixed payment included), otherwise on the settlement account.
TxItem refundTransaction(const Receipt& receipt, qint64 txId, const QDateTime& now);

// Takes back the receipt with that number through AppState::refundSale and records the refund's
// expense transaction (stored while a venue is bound), then notifies. The transaction, or none
// when the receipt is gone or was refunded already (nothing is recorded then).
std::optional<TxItem> refundReceipt(AppState& app, qint64 receiptId);
