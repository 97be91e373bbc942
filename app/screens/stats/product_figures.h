#pragma once

// The product reports without a window: which product a sold name stands for, and the rows of
// the items, categories, workshops and ABC reports. Revenue and cost come from the catalogue:
// today's units times the current price and cost of the product found for the sold name.

#include "app/models.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace stats {

// The product a sold name stands for: the first whose name is the same; else the first whose
// name starts with the sold name, begins it, contains it or is contained in it (a renamed
// "Латте 0,4" still takes the sales of "Латте"). Case-sensitive, untrimmed. Nameless products and an
// empty sold name match nothing (an empty text is part of every text). Null: no match.
const Product* matchProduct(const QList<Product>& products, const QString& soldName);

struct ItemRow {
    QString emoji;
    QString name;
    qint64 count = 0;
    qint64 revenue = 0;
    qint64 profit = 0;
};
// Today's sold items, largest first by "rev" (revenue), "profit" or anything else (count).
QList<ItemRow> itemRows(const QList<QVariantMap>& topItems, const QList<Product>& products, const QString& sort);
// The sort captions of the items table: key and label.
struct SortColumn {
    QString key;
    QString label;
};
const QList<SortColumn>& itemSortColumns();
// "↓ Выручка" for the column sorted by, the plain label otherwise.
QString sortCaption(const SortColumn& column, const QString& sort);

struct GroupTotals {
    qint64 count = 0;
    qint64 revenue = 0;
    qint64 cost = 0;
};
struct CategoryRow {
    Category category;
    GroupTotals totals;
};
// The categories with sales, in the order of the category list; sold names without a product or
// whose product belongs to no listed category count nowhere.
QList<CategoryRow> categoryRows(const QList<QVariantMap>& topItems, const QList<Product>& products,
                                const QList<Category>& categories);
struct WorkshopRow {
    QString workshop;
    GroupTotals totals;
};
// Sales per workshop ("Без цеха" for none), largest revenue first.
QList<WorkshopRow> workshopRows(const QList<QVariantMap>& topItems, const QList<Product>& products);

// Cost as a whole percentage of revenue, halves away from zero; 0 without revenue.
qint64 foodCostPercent(qint64 cost, qint64 revenue);
struct Tones {
    QColor text;
    QColor background;
};
// Up to 29 % green, 30 to 40 % amber, 41 % and more red.
Tones foodCostTones(qint64 percent);
// "FC 30%".
QString foodCostLabel(qint64 percent);
// "×12 · 48 000 сум".
QString categoryLine(const GroupTotals& totals);
QString categoryEmoji(qint64 categoryId);
QString workshopEmoji(const QString& workshop);

// A percentage of the ABC table, whole and with "%" ("33%"); a value that is no number shows 0%.
QString abcPercent(const QVariant& value);
// "A" green, "B" amber, anything else red.
Tones abcGroupTones(const QString& group);

}  // namespace stats
