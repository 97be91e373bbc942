/*
 * Selects today's receipts for the archive and books refunds. Filtering works on copies, while
 * refundReceipt looks up the live receipt in the application state, prepares its expenses and
 * hands both to refundSale. Only when that succeeds are the recorded transactions read back for
 * the caller.
 */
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
    // Reached only by a value outside the enumerators, which then filters nothing.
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
        // The digits may stand anywhere in the number: "12" finds 12, 312 and 1205. An empty query
        // skips this test, and one containing "№" matches nothing.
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

QString receiptKey(const Receipt& receipt)
{
    return receipt.docId ? *receipt.docId : QStringLiteral("№") + QString::number(receipt.id);
}

// The pointer leads into the given list, so it holds only until that list is reallocated or
// changed around it.
Receipt* findReceipt(QList<Receipt>& receipts, const QString& key)
{
    for (Receipt& entry : receipts)
        if (receiptKey(entry) == key)
            return &entry;
    return nullptr;
}

QList<TxItem> refundTransactions(const Receipt& receipt, qint64 firstTxId, const QDateTime& now,
                                 const QString& nonCashAccount)
{
    const ReceiptMoney money = receiptMoney(receipt);
    QList<TxItem> out;
    const auto expense = [&](qint64 amount, const QString& account) {
        TxItem tx;
        // The size is read before the append, so the first expense gets firstTxId and the second
        // firstTxId + 1.
        tx.id = firstTxId + out.size();
        tx.date = shortDateTime(now);
        tx.type = QStringLiteral("расход");
        tx.category = QStringLiteral("Продажи");
        tx.comment = QStringLiteral("Возврат по чеку №") + QString::number(receipt.id);
        // Expenses are stored as negative amounts: 300 taken back in cash becomes -300.
        tx.amount = -amount;
        tx.account = account;
        out.append(tx);
    };
    if (money.cash > 0)
        expense(money.cash, QStringLiteral("Денежный ящик"));
    if (money.card > 0)
        expense(money.card, nonCashAccount);
    return out;
}

// An empty list is still a success, for a receipt without cash or card money; only nullopt means
// that no refund was made.
std::optional<QList<TxItem>> refundReceipt(AppState& app, const QString& key)
{
    Receipt* receipt = findReceipt(app.receipts, key);
    if (!receipt)
        return std::nullopt;
    if (isRefunded(*receipt))
        return std::nullopt;
    // The expenses record the money the refund takes back; refundSale stores them in one batch
    // with the balances and every other counter.
    QString nonCash = QStringLiteral("Расчетный счет");
    // The first account of this type wins, and the name set above serves when there is none.
    for (const Account& account : app.accounts)
        if (account.type == QStringLiteral("Безналичный счет")) {
            nonCash = account.name;
            break;
        }
    const QList<TxItem> expenses = refundTransactions(*receipt, app.newTxId(), app.now(), nonCash);
    if (!app.refundSale(*receipt, expenses))
        return std::nullopt;
    // Recorded first in the list, the last expense first.
    QList<TxItem> stored;
    // Counting down restores the order of `expenses`: with cash and card, index 1 holds cash and
    // index 0 card, so cash comes out first. This relies on refundSale having put exactly these
    // entries at the front.
    for (qsizetype i = expenses.size() - 1; i >= 0; --i)
        stored.append(app.transactions.at(i));
    return stored;
}
