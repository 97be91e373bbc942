/*
 * Computes the differences, worth, texts and stored record of a stock count. Typed texts stay
 * texts in InventoryCounts and are read anew through readCount wherever a number is needed, so the
 * row figures, the total and the error check agree on what counts as a number. inventoryRecord and
 * countsOfRecord are the two directions of storing a draft.
 */
#include "app/screens/sklad/inventory_figures.h"

#include "app/models.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"

#include <algorithm>

#include <QVariantList>
#include <cmath>

namespace {

// The name only serves the error text; countedQuantity leaves it out because it drops the error.
TypedNumber readCount(const QString& text, const QString& name = {})
{
    return readNumberField(text, {.caption = QStringLiteral("Факт «%1»").arg(name), .fraction = true});
}

}  // namespace

std::optional<double> countedQuantity(const QString& text)
{
    const TypedNumber read = readCount(text);
    return read.isNumber() ? std::optional<double>(read.value) : std::nullopt;
}

InventoryDifference inventoryDifference(const QString& text, double bookStock)
{
    const std::optional<double> count = countedQuantity(text);
    if (!count)
        return {QStringLiteral("—"), 0};
    // Stock 10 with "8,5" typed gives -1.5: the sign is written by hand, qty gets the positive
    // 1.5, and the tone is -1.
    const double d = *count - bookStock;
    if (d > 0)
        return {QStringLiteral("+") + qty(d), 1};
    if (d < 0)
        return {QStringLiteral("\u2212") + qty(-d), -1};
    return {QStringLiteral("0"), 0};
}

qint64 inventoryResult(const QList<Ingredient>& ingredients, const InventoryCounts& counts)
{
    qint64 result = 0;
    for (const Ingredient& i : ingredients) {
        // An ingredient without an entry yields an empty text and is skipped, while a typed 0
        // counts and writes off the whole book stock.
        const std::optional<double> count = countedQuantity(counts.value(i.id));
        if (count)
            result = saturatingAdd(result, roundedProduct(i.costPerUnit, *count - i.stock));
    }
    return result;
}

QString inventoryTotalText(qint64 result)
{
    if (result == 0)
        return QStringLiteral("Расхождений нет");
    // Negating the smallest qint64 would overflow; the saturating subtraction stays in range.
    if (result < 0)
        return QStringLiteral("Недостача ") + sum(saturatingSub(0, result));
    return QStringLiteral("Излишек ") + sum(result);
}

QString inventoryResultText(qint64 result)
{
    if (result == 0)
        return QStringLiteral("±0");
    if (result < 0)
        return QStringLiteral("\u2212") + groupNum(saturatingSub(0, result));
    return QStringLiteral("+") + groupNum(result);
}

std::optional<QString> inventoryCountError(const QList<Ingredient>& ingredients, const InventoryCounts& counts)
{
    // Only refused texts are reported; an ingredient without a count does not block saving.
    for (const Ingredient& i : ingredients)
        if (const TypedNumber read = readCount(counts.value(i.id), i.name); read.isRefused())
            return read.error;
    return std::nullopt;
}

qint64 nextInventoryId(const QList<QVariantMap>& inventories)
{
    // Ids 1 and 4 give 5, so gaps are not filled. A record without an id reads as 0 and has no
    // effect.
    qint64 largest = 0;
    for (const QVariantMap& record : inventories)
        largest = std::max(largest, record.value(QStringLiteral("id")).toLongLong());
    return largest + 1;
}

QVariantMap inventoryRecord(qint64 id, const QString& storage, const QString& date, qint64 result, bool posted,
                            const InventoryCounts& counts)
{
    // A list, not a map: a merge write replaces it whole, so a count cleared on a draft goes.
    QVariantList kept;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (!it.value().trimmed().isEmpty())
            kept.append(QVariantMap{{QStringLiteral("ingredientId"), it.key()}, {QStringLiteral("text"), it.value()}});
    return {{QStringLiteral("id"), id},
            {QStringLiteral("storage"), storage},
            {QStringLiteral("date"), date},
            {QStringLiteral("type"), QStringLiteral("Полная")},
            {QStringLiteral("result"), result},
            {QStringLiteral("status"), posted ? QStringLiteral("Проведена") : QStringLiteral("Черновик")},
            {QStringLiteral("counts"), kept}};
}

InventoryCounts countsOfRecord(const QVariantMap& record)
{
    InventoryCounts counts;
    // A record without "counts" yields an empty list and so no counts. If an id occurs twice, the
    // later entry wins.
    for (const QVariant& entry : record.value(QStringLiteral("counts")).toList()) {
        const QVariantMap map = entry.toMap();
        counts.insert(map.value(QStringLiteral("ingredientId")).toLongLong(), map.value(QStringLiteral("text")).toString());
    }
    return counts;
}
