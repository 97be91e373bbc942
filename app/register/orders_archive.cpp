#include "app/register/orders_archive.h"

#include "app/state/app_state.h"

namespace {

bool paidInCash(const Receipt& receipt)
{
    return receipt.payment.contains(QStringLiteral("Налич"));
}

bool paidByCard(const Receipt& receipt)
{
    return receipt.payment.contains(QStringLiteral("Карт")) || receipt.payment.contains(QStringLiteral("Сертиф"));
}

bool keptBy(const Receipt& receipt, ArchiveFilter filter)
{
    switch (filter) {
    case ArchiveFilter::All:
        return true;
    case ArchiveFilter::Cash:
        return !isRefunded(receipt) && paidInCash(receipt);
    case ArchiveFilter::Card:
        return !isRefunded(receipt) && paidByCard(receipt);
    case ArchiveFilter::Refunds:
        return isRefunded(receipt);
    }
    return true;
}

}  // namespace

bool isRefunded(const Receipt& receipt)
{
    return receipt.status == kRefunded;
}

QList<Receipt> filterArchive(const QList<Receipt>& receipts, ArchiveFilter filter, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    QList<Receipt> kept;
    for (const Receipt& receipt : receipts) {
        if (!keptBy(receipt, filter))
            continue;
        if (!needle.isEmpty() && !QString::number(receipt.id).contains(needle))
            continue;
        kept.append(receipt);
    }
    return kept;
}

QString archiveCountLine(qsizetype shown, qsizetype total)
{
    return QStringLiteral("Показано ") + QString::number(shown) + QStringLiteral(" из ") + QString::number(total) +
           QStringLiteral(" чеков за сегодня");
}

TxItem refundTransaction(const Receipt& receipt, qint64 txId, const QDateTime& now)
{
    TxItem tx;
    tx.id = txId;
    tx.date = shortDateTime(now);
    tx.type = QStringLiteral("расход");
    tx.category = QStringLiteral("Продажи");
    tx.comment = QStringLiteral("Возврат по чеку №") + QString::number(receipt.id);
    tx.amount = -receipt.sum;
    tx.account = paidInCash(receipt) ? QStringLiteral("Денежный ящик") : QStringLiteral("Расчетный счет");
    return tx;
}

std::optional<TxItem> refundReceipt(AppState& app, qint64 receiptId)
{
    Receipt* receipt = nullptr;
    for (Receipt& entry : app.receipts) {
        if (entry.id == receiptId) {
            receipt = &entry;
            break;
        }
    }
    if (!receipt)
        return std::nullopt;
    // refundSale notifies, and a listener may replace the list: keep a copy for the booking.
    Receipt copy = *receipt;
    if (!app.refundSale(*receipt))
        return std::nullopt;

    // The balances were already moved by refundSale; this only records the expense.
    app.transactions.prepend(refundTransaction(copy, app.newTxId(), app.now()));
    if (app.isFirestore())
        app.repo().saveTransaction(app.transactions.first());
    const TxItem recorded = app.transactions.first();
    app.notifyListeners();
    return recorded;
}
