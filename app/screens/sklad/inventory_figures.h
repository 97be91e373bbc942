#pragma once

// The figures of a stock count without any window. Counts are kept per ingredient id, so two
// ingredients of one name are counted apart. A count is a number of at least 0; a count that is
// not one is left out of the figures and keeps the form from saving, with the field's error.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

struct Ingredient;

using InventoryCounts = QHash<qint64, QString>;  // ingredient id → the text typed for it

// The counted quantity of a row: none when nothing is typed or the text is not a count.
std::optional<double> countedQuantity(const QString& text);

// The difference shown in a row ("—", "0", "+1,5", "−2") and its tone: 0 none/zero, 1 surplus,
// -1 shortage.
struct InventoryDifference {
    QString text;
    int tone = 0;
};
InventoryDifference inventoryDifference(const QString& text, double bookStock);

// The worth of all differences, each row rounded before it is added. Posting sets every counted
// stock to its count, so this is also the worth of the stock change that posting makes.
qint64 inventoryResult(const QList<Ingredient>& ingredients, const InventoryCounts& counts);

// "Расхождений нет", "Недостача 2 250 сум", "Излишек 500 сум".
QString inventoryTotalText(qint64 result);

// A row's result: "±0", "−2 250", "+500".
QString inventoryResultText(qint64 result);

// The error of the first count, in list order, that is not a number of at least 0
// ("Факт «Мука»: введите число не меньше 0").
std::optional<QString> inventoryCountError(const QList<Ingredient>& ingredients, const InventoryCounts& counts);

// The largest inventory id plus 1 (1 for none).
qint64 nextInventoryId(const QList<QVariantMap>& inventories);

// The record a save writes; a draft keeps the typed counts so it can be continued.
QVariantMap inventoryRecord(qint64 id, const QString& storage, const QString& date, qint64 result, bool posted,
                            const InventoryCounts& counts);
// The counts a draft record kept.
InventoryCounts countsOfRecord(const QVariantMap& record);
