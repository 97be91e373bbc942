#pragma once

// The cash-flow and salary tabs of the finance screen, free of widgets: every transaction summed
// into money in and money out per category, the balance of the accounts, and the staff counted
// per role.

#include "app/models.h"

#include <QList>
#include <QString>

namespace finance {

struct CategoryTotal {
    QString category;
    qint64 total = 0;
    friend bool operator==(const CategoryTotal&, const CategoryTotal&) = default;
};

struct CashFlow {
    // Largest total first; equal totals keep the order their categories were first met in.
    QList<CategoryTotal> inflows;
    QList<CategoryTotal> outflows;  // magnitudes
    qint64 inflowTotal = 0;
    qint64 outflowTotal = 0;
    qint64 balance = 0;  // over every account
    qint64 net() const;
};

// A negative amount flows out under its category; 0 and above flows in (transfers included).
// Every transaction counts, whatever its date.
CashFlow cashFlow(const QList<TxItem>& transactions, const QList<Account>& accounts);

struct RoleCount {
    QString role;
    int count = 0;
    friend bool operator==(const RoleCount&, const RoleCount&) = default;
};

// Every employee record per exact role text, inactive ones too, in the order roles are first met.
QList<RoleCount> staffByRole(const QList<Employee>& employees);

}  // namespace finance
