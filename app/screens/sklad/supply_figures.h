#pragma once

// The figures of the supply form without any window: each position's sum, the total over the
// positions that will be saved, what is paid and what stays as the supplier's debt, the items
// text, and the checks a save makes in order. Lines name their ingredient and account by id.

#include <QList>
#include <QString>
#include <optional>

struct Account;
struct Ingredient;

struct SupplyLine {
    qint64 ingredientId = 0;
    QString qtyText;
    QString priceText;

    // The quantity; 0 while it is not a number.
    double quantity() const;
    // round(quantity × price); 0 while either is not a number.
    qint64 sum() const;
    // Saved when the quantity is above 0.
    bool isSaved() const;
};

struct SupplyPayLine {
    qint64 accountId = 0;
    QString accountName;  // as it was picked, to name an account that is gone
    QString amountText;

    // The amount; 0 while it is not a whole number.
    qint64 amount() const;
};

struct SupplyTotals {
    qint64 total = 0;  // over the saved positions
    qint64 paid = 0;   // over the payments above 0
    qint64 debt() const { return total - paid; }
    // What the supply stores as its debt: 0 below 1.
    qint64 storedDebt() const { return debt() < 1 ? 0 : debt(); }
};

SupplyTotals supplyTotals(const QList<SupplyLine>& lines, const QList<SupplyPayLine>& payments);

// "Оплачена" when paid in full, "Долг 30 000" while a debt is left, empty otherwise.
QString supplyBadgeText(const SupplyTotals& totals);

// "Рис ×2,5, Лук ×3": the name of each item, " ×" and its quantity.
QString stockItemsText(const QList<std::pair<QString, double>>& items);

// The first reason the form cannot be saved, in the order the form checks: a quantity, price or
// amount that is not a number or is below 0 (the field's error), an ingredient or account that no longer exists, and no
// position with a quantity above 0. None when it can be saved.
std::optional<QString> supplyRefusal(const QList<SupplyLine>& lines, const QList<SupplyPayLine>& payments,
                                     const QList<Ingredient>& ingredients, const QList<Account>& accounts);
