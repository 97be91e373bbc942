/*
 * Decides when a stored receipt counts and how its sum divides among tenders, falling back to the
 * caller's time or the payment label.
 */
#include "app/state/receipt_tally.h"

QDateTime saleMoment(const Receipt& receipt, const QDateTime& nowLocal)
{
    const bool timed = receipt.createdAt && receipt.createdAt->isValid();
    return timed ? receipt.createdAt->toLocalTime() : nowLocal;
}

TenderAmounts receiptTenders(const Receipt& receipt)
{
    TenderAmounts out;
    // A present payCash marks a stored split, so cash 0 with card 500 still takes this branch and
    // ignores the label; absent parts count as 0.
    if (receipt.payCash) {
        out.cash = *receipt.payCash;
        out.card = receipt.payCard.value_or(0);
        out.bonus = receipt.payBonus.value_or(0);
        out.debt = receipt.payDebt.value_or(0);
        return out;
    }
    const QString& label = receipt.payment;
    if (label.contains(QStringLiteral("Налич")))
        out.cash = receipt.sum;
    else if (label.contains(QStringLiteral("Карт")) || label.contains(QStringLiteral("Серт")))
        out.card = receipt.sum;
    else if (label.contains(QStringLiteral("долг")) || label.contains(QStringLiteral("Долг")))
        out.debt = receipt.sum;
    else if (label.contains(QStringLiteral("Бонус")))
        out.bonus = receipt.sum;
    return out;
}
