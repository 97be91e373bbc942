#pragma once

// The write-off and processing rules of the stock forms, and the texts of the stock lists,
// without any window.

#include <QString>
#include <QVariantMap>

struct Ingredient;
struct Supplier;

// The write-off record: it keeps the quantity entered and its worth even when the stock held
// less (only the stock stops at 0).
QVariantMap writeOffRecord(const QString& date, const QString& storage, const Ingredient& ingredient, double quantity,
                           const QString& employee, const QString& reason, const QString& comment);

// What a processing really moves: the source gives at most what it holds, and the target gets
// the output in the same proportion, so nothing is made from stock that was not there.
struct ProcessingYield {
    double given = 0;     // taken off the source
    double received = 0;  // added to the target
    bool isShort() const { return shortOf > 0; }
    double shortOf = 0;   // what the source lacked
};
ProcessingYield processingYield(double sourceStock, double input, double output);

// "+998 90 · 3 поставки · 150 000 сум".
QString supplierSubtitle(const Supplier& supplier);

// A write-off reason is shown red for damage and theft, amber otherwise.
bool isLossReason(const QString& reason);
