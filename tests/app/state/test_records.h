/*
 * Inline functions that build a Product, Client or Ingredient from an id, a name and a few
 * optional values; fields without a parameter keep the model's defaults, so a test spells out just
 * what it depends on.
 */
#pragma once

// Small builders of records for the tests.

#include "app/models.h"

inline Product makeProduct(qint64 id, const QString& name, qint64 price = 0, const QString& photo = QStringLiteral("📦"))
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    p.photo = photo;
    return p;
}

inline Client makeClient(qint64 id, const QString& name, qint64 debt = 0, qint64 bonus = 0)
{
    Client c;
    c.id = id;
    c.name = name;
    c.debt = debt;
    c.bonus = bonus;
    return c;
}

inline Ingredient makeIngredient(qint64 id, const QString& name, const QString& unit = QStringLiteral("шт"),
                                 double stock = 0)
{
    Ingredient i;
    i.id = id;
    i.name = name;
    i.unit = unit;
    i.stock = stock;
    return i;
}
