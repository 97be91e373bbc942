/*
 * Turns the text typed into a supply's fields into sums, a badge and a verdict on saving. The text
 * is the single stored form of a number: it is read again on each call, through readers that carry
 * the field's caption. The sums take 0 where the text does not read as a number, while
 * supplyRefusal keeps the errors of the same readings, so a save has to pass it before the totals
 * can stand for what was typed.
 */
#include "app/screens/sklad/supply_figures.h"

#include "app/models.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"

#include <algorithm>

namespace {

// The pointer leads into the caller's list and lasts until that list changes; null means the id
// was not found.
template <class T>
const T* byId(const QList<T>& list, qint64 id)
{
    for (const T& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

TypedNumber quantityOf(const SupplyLine& line, const QString& name = {})
{
    return readNumberField(line.qtyText, {.caption = QStringLiteral("Количество «%1»").arg(name), .fraction = true});
}

TypedNumber priceOf(const SupplyLine& line, const QString& name = {})
{
    return readNumberField(line.priceText, {.caption = QStringLiteral("Цена «%1»").arg(name)});
}

TypedNumber amountOf(const SupplyPayLine& payment)
{
    return readNumberField(payment.amountText, {.caption = QStringLiteral("Сумма платежа")});
}

}  // namespace

double SupplyLine::quantity() const
{
    return quantityOf(*this).orZero();
}

qint64 SupplyLine::sum() const
{
    // Quantity "2,5" at price "12000" gives 30000; an empty or unreadable field makes the product
    // 0.
    return roundedProduct(priceOf(*this).wholeOrZero(), quantityOf(*this).orZero());
}

bool SupplyLine::isSaved() const
{
    return quantity() > 0;
}

qint64 SupplyPayLine::amount() const
{
    return amountOf(*this).wholeOrZero();
}

SupplyTotals supplyTotals(const QList<SupplyLine>& lines, const QList<SupplyPayLine>& payments)
{
    SupplyTotals totals;
    for (const SupplyLine& line : lines)
        if (line.isSaved())
            totals.total = saturatingAdd(totals.total, line.sum());
    for (const SupplyPayLine& payment : payments)
        if (payment.amount() > 0)
            totals.paid = saturatingAdd(totals.paid, payment.amount());
    return totals;
}

QString supplyBadgeText(const SupplyTotals& totals)
{
    // With 30 000 due, paying 30 000 or more counts as paid in full and 10 000 leaves "Долг 20
    // 000"; a total of 0 gives no badge, whatever was paid.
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
        if (const auto error = firstFieldError({quantityOf(line, name), priceOf(line, name)}))
            return error;
        // A line without a quantity will not be saved, so its missing ingredient does not block
        // the form; its price was still checked above.
        if (line.isSaved() && !ingredient)
            return QStringLiteral("Ингредиент позиции удалён — выберите другой");
    }
    for (const SupplyPayLine& payment : payments) {
        if (const auto error = firstFieldError({amountOf(payment)}))
            return error;
        if (payment.amount() > 0 && !byId(accounts, payment.accountId))
            return QStringLiteral("Счёт «%1» удалён — выберите другой счёт").arg(payment.accountName);
    }
    // Asked last, so a mistyped quantity is reported as such and not as a missing position.
    if (std::none_of(lines.begin(), lines.end(), [](const SupplyLine& l) { return l.isSaved(); }))
        return QStringLiteral("Добавьте хотя бы одну позицию");
    return std::nullopt;
}
