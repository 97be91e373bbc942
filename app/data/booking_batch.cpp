/*
 * Gathers the document writes of one booking into a single Firestore batch that reaches the store
 * on commit. The constructor copies the venue id and opens the batch only for a bound repository;
 * the adding methods test that id, directly or through _increment, so on an unbound object the
 * batch stays empty. Counter changes go through _increment, and those of a shift first pass
 * _incrementShift, which picks the document. An object serves one booking: build it, add to it,
 * commit it.
 */
#include "app/data/booking_batch.h"

#include "app/data/serializers.h"

#include <cmath>

using firestore::SetMode;

namespace {

const QString kCreatedAt = QStringLiteral("createdAt");

QVariantMap withCreatedAt(QVariantMap data)
{
    data.insert(kCreatedAt, firestore::serverTimestamp());
    return data;
}

// An inventory id may come as text or as a number; the number 17 and the text "17" both give
// document id "17", so either form reaches the same document.
QString idText(const QVariant& id)
{
    return id.typeId() == QMetaType::QString ? id.toString() : QString::number(id.toLongLong());
}

}  // namespace

QVariantMap shiftSaleIncrements(const ShiftIncrement& s)
{
    return {{QStringLiteral("revenue"), firestore::increment(s.revenue)},
            {QStringLiteral("profit"), firestore::increment(s.profit)},
            {QStringLiteral("checks"), firestore::increment(s.checks)},
            {QStringLiteral("cash"), firestore::increment(s.cash)},
            {QStringLiteral("card"), firestore::increment(s.card)},
            {QStringLiteral("bonus"), firestore::increment(s.bonus)},
            {QStringLiteral("debt"), firestore::increment(s.debt)}};
}

// Leaving out zeros keeps the other counters untouched: bonus -50 with debt 0 and totalSpent 0
// gives a map with bonus alone. Three zeros give an empty map, which _increment drops.
QVariantMap clientIncrements(qint64 bonus, qint64 debt, qint64 totalSpent)
{
    QVariantMap fields;
    if (bonus != 0)
        fields.insert(QStringLiteral("bonus"), firestore::increment(bonus));
    if (totalSpent != 0)
        fields.insert(QStringLiteral("totalSpent"), firestore::increment(totalSpent));
    if (debt != 0)
        fields.insert(QStringLiteral("debt"), firestore::increment(debt));
    return fields;
}

BookingBatch::BookingBatch(const FirestoreRepository& repository)
{
    if (!repository.cafeId())
        return;
    _db = repository.db();
    _cafeId = repository.cafeId();
    _batch = _db->client().batch();
}

firestore::DocumentReference BookingBatch::_doc(const QString& collection, const QString& id) const
{
    return _db->sub(*_cafeId, collection).doc(id);
}

void BookingBatch::_increment(const QString& collection, const QString& id, const QVariantMap& fields)
{
    // A merging set creates a document that is absent, so an increment for an unknown id would
    // start a partial record instead of failing. An empty map adds no write.
    if (_cafeId && !fields.isEmpty())
        _batch.set(_doc(collection, id), fields, SetMode::Merge);
}

void BookingBatch::addTransaction(TxItem& tx)
{
    if (!_cafeId)
        return;
    auto transactions = _db->transactions(*_cafeId);
    // A record that already has a document id is written to that document and replaces it;
    // otherwise doc() makes a fresh id that is known before the commit.
    auto ref = tx.docId ? transactions.doc(*tx.docId) : transactions.doc();
    tx.docId = ref.id();
    _batch.set(ref, withCreatedAt(txToMap(tx)));
}

void BookingBatch::addToBalance(qint64 accountId, qint64 delta)
{
    if (delta != 0)
        _increment(QStringLiteral("accounts"), QString::number(accountId),
                   {{QStringLiteral("balance"), firestore::increment(delta)}});
}

void BookingBatch::addToStock(qint64 ingredientId, double delta)
{
    // NaN differs from 0 and would pass the first test alone; added to a stored stock it would
    // leave the sum NaN for good, hence the finite check.
    if (delta != 0 && std::isfinite(delta))
        _increment(QStringLiteral("ingredients"), QString::number(ingredientId),
                   {{QStringLiteral("stock"), firestore::increment(delta)}});
}

void BookingBatch::addToClient(qint64 clientId, qint64 bonus, qint64 debt, qint64 totalSpent)
{
    _increment(QStringLiteral("clients"), QString::number(clientId), clientIncrements(bonus, debt, totalSpent));
}

void BookingBatch::addToEmployee(const QString& uid, qint64 revenue, qint64 checks)
{
    _increment(QStringLiteral("employees"), uid,
               {{QStringLiteral("revenue"), firestore::increment(revenue)},
                {QStringLiteral("checks"), firestore::increment(checks)}});
}

void BookingBatch::addToSupplierDebt(qint64 supplierId, qint64 delta)
{
    if (delta != 0)
        _increment(QStringLiteral("suppliers"), QString::number(supplierId),
                   {{QStringLiteral("debt"), firestore::increment(delta)}});
}

void BookingBatch::addToShift(const ShiftIncrement& increment)
{
    _incrementShift(increment.shiftId, increment.heldIn, shiftSaleIncrements(increment));
}

void BookingBatch::addShiftDebtRepaid(qint64 shiftId, qint64 amount, const std::optional<QString>& heldIn)
{
    if (amount != 0)
        _incrementShift(shiftId, heldIn, {{QStringLiteral("debtRepaid"), firestore::increment(amount)}});
}

void BookingBatch::_incrementShift(qint64 shiftId, const std::optional<QString>& heldIn, const QVariantMap& fields)
{
    if (heldIn)
        _increment(FirestoreRepository::heldShiftCollection(), *heldIn, fields);
    else
        _increment(QStringLiteral("shifts"), QString::number(shiftId), fields);
}

void BookingBatch::markReceiptRefunded(const QString& docId)
{
    if (_cafeId)
        _batch.update(_doc(QStringLiteral("receipts"), docId), {{QStringLiteral("status"), QStringLiteral("Возврат")}});
}

void BookingBatch::setSupply(const Supply& supply)
{
    if (_cafeId)
        _batch.set(_doc(QStringLiteral("supplies"), QString::number(supply.id)), supplyToMap(supply));
}

void BookingBatch::addProcessing(const QVariantMap& processing)
{
    if (_cafeId)
        _batch.set(_db->processings(*_cafeId).doc(), withCreatedAt(processing));
}

void BookingBatch::addWaste(const QVariantMap& waste)
{
    if (_cafeId)
        _batch.set(_db->wastes(*_cafeId).doc(), withCreatedAt(waste));
}

void BookingBatch::setInventory(const QVariantMap& inventory)
{
    // Posting the same inventory again keeps stored fields that this map does not carry, while
    // createdAt is stamped anew.
    if (_cafeId)
        _batch.set(_doc(QStringLiteral("inventories"), idText(inventory.value(QStringLiteral("id")))),
                   withCreatedAt(inventory), SetMode::Merge);
}

namespace {

// commit is a plain function that hands on a task, so its empty case needs this coroutine, which
// finishes at once with a default Error.
QCoro::Task<firestore::Error> nothingToWrite()
{
    co_return firestore::Error{};
}

}  // namespace

QCoro::Task<firestore::Error> BookingBatch::commit()
{
    if (!_cafeId || _batch.isEmpty())
        return nothingToWrite();
    return _batch.commit();
}
