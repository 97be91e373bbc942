/*
 * Computes the supply form's money and decides whether it may be saved, straight from the typed
 * texts. Each call parses those texts again, so there is no cached figure to go stale. Live totals
 * and the final save share these functions, which keeps the amount on screen equal to the amount
 * stored. The refusal check must pass before a caller relies on the ids in the lines.
 */
#include "app/screens/sklad/supply_figures.h"

#include "app/models.h"
#include "app/screens/sklad/stock_numbers.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"

#include <algorithm>

namespace {

// The pointer leads into the caller's list, so it is good only while that list is unchanged.
template <class T>
const T* byId(const QList<T>& list, qint64 id)
{
    for (const T& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

}  // namespace

qint64 SupplyLine::sum() const
{
    const TypedNumber q = readQuantity(qtyText);
    const TypedNumber price = readAmount(priceText);
    // "2,5" at "12000" gives 30000. An empty or unreadable field counts as 0, so the sum can be
    // shown while typing is under way.
    return roundedProduct(price.wholeOrZero(), q.orZero());
}

bool SupplyLine::isSaved() const
{
    return readQuantity(qtyText).orZero() > 0;
}

qint64 SupplyPayLine::amount() const
{
    return readAmount(amountText).wholeOrZero();
}

SupplyTotals supplyTotals(const QList<SupplyLine>& lines, const QList<SupplyPayLine>& payments)
{
    SupplyTotals totals;
    // A position with a negative price adds nothing here, and supplyRefusal stops it from being
    // saved. An empty price counts as 0 and the position stays in.
    for (const SupplyLine& line : lines)
        if (line.isSaved() && readAmount(line.priceText).wholeOrZero() >= 0)
            totals.total = saturatingAdd(totals.total, line.sum());
    for (const SupplyPayLine& payment : payments)
        if (payment.amount() > 0)
            totals.paid = saturatingAdd(totals.paid, payment.amount());
    return totals;
}

QString supplyBadgeText(const SupplyTotals& totals)
{
    // A total of 0 gets no badge at all, even with a payment entered. Overpayment counts as paid.
    if (totals.total > 0 && totals.paid >= totals.total)
        return QStringLiteral("Оплачена");
    if (totals.total > 0 && totals.debt() > 0)
        return QStringLiteral("Долг ") + groupNum(totals.debt());
    return {};
}

QString stockItemsText(const QList<std::pair<QString, double>>& items)
{
    QStringList parts;
    for (const auto& [name, quantity] : items)
        parts.append(name + QStringLiteral(" ×") + qty(quantity));
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> supplyRefusal(const QList<SupplyLine>& lines, const QList<SupplyPayLine>& payments,
                                     const QList<Ingredient>& ingredients, const QList<Account>& accounts)
{
    for (const SupplyLine& line : lines) {
        const Ingredient* ingredient = byId(ingredients, line.ingredientId);
        const QString name = ingredient ? ingredient->name : QString();
        const TypedNumber q = readQuantity(line.qtyText);
        if (q.kind == TypedNumber::NotFinite || q.orZero() < 0)
            return QStringLiteral("Количество «%1»: введите число не меньше 0").arg(name);
        const TypedNumber price = readAmount(line.priceText);
        if (price.kind == TypedNumber::NotFinite || price.wholeOrZero() < 0)
            return QStringLiteral("Цена «%1»: введите сумму не меньше 0").arg(name);
        // A position without a quantity may keep a deleted ingredient, since it will not be
        // stored. For the others this check lets the save use the ingredient without testing for
        // null.
        if (line.isSaved() && !ingredient)
            return QStringLiteral("Ингредиент позиции удалён — выберите другой");
    }
    for (const SupplyPayLine& payment : payments) {
        const TypedNumber amount = readAmount(payment.amountText);
        if (amount.kind == TypedNumber::NotFinite || amount.wholeOrZero() < 0)
            return QStringLiteral("Сумма платежа: введите сумму не меньше 0");
        if (payment.amount() > 0 && !byId(accounts, payment.accountId))
            return QStringLiteral("Счёт «%1» удалён — выберите другой счёт").arg(payment.accountName);
    }
    // Comes last, so a wrong value in a field is reported before the absence of positions.
    if (std::none_of(lines.begin(), lines.end(), [](const SupplyLine& l) { return l.isSaved(); }))
        return QStringLiteral("Добавьте хотя бы одну позицию");
    return std::nullopt;
}
