/*
 * Builds the records, amounts and texts behind stock moves, working from its arguments alone and
 * keeping no state. A write-off becomes a map whose items text and worth come from the quantity
 * entered. A processing is scaled down to what the source can give, and the remaining functions
 * prepare list texts and pick the tone of a reason.
 */
#include "app/screens/sklad/stock_moves.h"

#include "app/models.h"
#include "app/screens/sklad/supply_figures.h"
#include "app/utils/format.h"
#include "app/utils/plural.h"

#include <QStringList>
#include <algorithm>

QVariantMap writeOffRecord(const QString& date, const QString& storage, const Ingredient& ingredient, double quantity,
                           const QString& employee, const QString& reason, const QString& comment)
{
    return {{QStringLiteral("date"), date},
            {QStringLiteral("storage"), storage},
            {QStringLiteral("items"), stockItemsText({{ingredient.name, quantity}})},
            {QStringLiteral("sum"), roundedProduct(ingredient.costPerUnit, quantity)},
            {QStringLiteral("employee"), employee},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("comment"), comment.trimmed()}};
}

ProcessingYield processingYield(double sourceStock, double input, double output)
{
    ProcessingYield yield;
    // Also keeps the division below from meeting a zero input.
    if (input <= 0)
        return yield;
    // Negative stock counts as empty, so nothing negative is ever moved.
    yield.given = std::min(input, std::max(0.0, sourceStock));
    // With stock 3, input 5 and output 10, given is 3, received is 10 × 3/5 = 6 and shortOf is 2.
    yield.received = yield.given == input ? output : output * (yield.given / input);
    yield.shortOf = input - yield.given;
    return yield;
}

QString supplierSubtitle(const Supplier& supplier)
{
    return supplier.phone + QStringLiteral(" · ") + QString::number(supplier.suppliesCount) + QLatin1Char(' ')
           + ruPlural(supplier.suppliesCount, QStringLiteral("поставка"), QStringLiteral("поставки"),
                      QStringLiteral("поставок"))
           + QStringLiteral(" · ") + sum(supplier.suppliesSum);
}

bool isLossReason(const QString& reason)
{
    // The match is exact and case-sensitive.
    static const QStringList loss{QStringLiteral("Порча"), QStringLiteral("Бой"), QStringLiteral("Бой/брак"),
                                  QStringLiteral("Кража")};
    return loss.contains(reason);
}
