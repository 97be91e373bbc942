#pragma once

// BookingBatch: the writes of one booking that moves money or stock (a refund, a debt
// repayment, an expense, an income, a transfer, a supply, a processing, a write-off, an
// inventory posting): its record and every increment it makes, committed all or nothing, so
// that a kill or a refused write never leaves the ledger and the balances out of step.
//
// Counters change by increments (merged, so a concurrent booking elsewhere is not undone);
// callers add increments only for records their list still holds, as the sale's batch does.
// While the repository is bound to no venue nothing is collected and commit writes nothing.

#include "app/data/repository.h"

class BookingBatch {
public:
    explicit BookingBatch(const FirestoreRepository& repository);

    // A new transaction document; its generated id is stored into the record first.
    void addTransaction(TxItem& tx);
    void addToBalance(qint64 accountId, qint64 delta);
    void addToStock(qint64 ingredientId, double delta);
    void addToClient(qint64 clientId, qint64 bonus, qint64 debt, qint64 totalSpent);
    void addToEmployee(const QString& uid, qint64 revenue, qint64 checks);
    void addToSupplierDebt(qint64 supplierId, qint64 delta);
    // On the shift's takings held under `heldIn` while its record is not confirmed, else on it.
    void addToShift(const ShiftIncrement& increment);
    void addShiftDebtRepaid(qint64 shiftId, qint64 amount, const std::optional<QString>& heldIn = std::nullopt);
    // The stored receipt's status becomes "Возврат"; a receipt no longer stored refuses the batch.
    void markReceiptRefunded(const QString& docId);
    void setSupply(const Supply& supply);
    void addProcessing(const QVariantMap& processing);
    void addWaste(const QVariantMap& waste);
    void setInventory(const QVariantMap& inventory);

    bool isEmpty() const { return _batch.isEmpty(); }
    // Completes with the store's refusal, if any; at once (and without writing) while unbound.
    QCoro::Task<firestore::Error> commit();

private:
    firestore::DocumentReference _doc(const QString& collection, const QString& id) const;
    void _increment(const QString& collection, const QString& id, const QVariantMap& fields);
    void _incrementShift(qint64 shiftId, const std::optional<QString>& heldIn, const QVariantMap& fields);

    std::optional<Db> _db;
    std::optional<QString> _cafeId;
    firestore::WriteBatch _batch;
};

// What a sale (or, negated, its refund) adds to the stored counters of a shift.
QVariantMap shiftSaleIncrements(const ShiftIncrement& increment);
// The changes of a client's counters, the ones that are not 0.
QVariantMap clientIncrements(qint64 bonus, qint64 debt, qint64 totalSpent);
