#pragma once

// The finance categories tab, free of widgets. What it changes lives only while the finance
// screen is open: categories added here and the positions of the "НА КАССЕ" and "В P&L"
// switches. Nothing else reads them.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace finance {

inline const QString kExpenseKind = QStringLiteral("expense");
inline const QString kIncomeKind = QStringLiteral("income");

struct AddedCategory {
    QString name;
    QString type;  // kExpenseKind or kIncomeKind
};

struct CategoryBoard {
    QList<AddedCategory> added;
    QMap<QString, bool> onKassa;  // no entry: on
    QMap<QString, bool> inPnl;    // no entry: on

    // Adds a category under its trimmed name with both switches on; false (nothing added) for a
    // blank name. Names are not merged.
    bool add(const QString& name, const QString& type);
};

struct CategoryRow {
    QString name;
    QString emoji;
    bool income = false;
    bool onKassa = true;
    bool inPnl = true;
};

// The income rule of a name: it holds "доход" (case-sensitive).
bool isIncomeCategory(const QString& name);
// The kind of a listed name: the first added entry of that name decides, else the name rule.
bool categoryIsIncome(const QString& name, const CategoryBoard& board);

// The default categories, then the added ones in the order of adding, one row each.
QList<CategoryRow> categoryRows(const QStringList& defaults, const CategoryBoard& board);

}  // namespace finance
