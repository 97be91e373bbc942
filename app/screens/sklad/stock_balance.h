#pragma once

// What the stock page's balance shows, without any window: the rows (ingredients, then the goods
// added on the page), their worth, which are below their limit, the warning line and the day
// stamp that every stock record carries.

#include <QDate>
#include <QList>
#include <QString>

struct Ingredient;

// Goods added on the stock page while it is open; never stored.
struct LocalGoods {
    QString emoji = QStringLiteral("📦");
    QString name;
    QString unit;
    double qty = 0;
    double limit = 0;
    qint64 cost = 0;
};

// One row of the balance.
struct StockUnit {
    QString kind;  // "ing" or "prod"
    QString emoji;
    QString name;
    QString unit;
    double quantity = 0;
    double limit = 0;
    qint64 cost = 0;

    // round(quantity × cost), halves away from zero.
    qint64 value() const;
    // Strictly below the limit.
    bool isLow() const { return quantity < limit; }
    // "Ингредиент" or "Товар".
    QString kindLabel() const;
};

// The picture of an ingredient by its exact name; "📦" for any other name.
QString ingredientEmoji(const QString& name);

QList<StockUnit> stockUnits(const QList<Ingredient>& ingredients, const QList<LocalGoods>& goods);

// The units a balance filter ("all", "ing", "prod", "low") keeps, in order.
QList<StockUnit> filteredUnits(const QList<StockUnit>& units, const QString& filter);

// The worth of every unit, each rounded on its own.
qint64 stockWorth(const QList<StockUnit>& units);

int lowCount(const QList<StockUnit>& units);

// "3 позиции ниже лимита — пополните запасы".
QString lowWarningText(int count);

// Day and month, two digits each: "05.03".
QString stockDayStamp(const QDate& date);
