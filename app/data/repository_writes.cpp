// Saves, deletes and counter increments of single documents of the bound venue. Every write is
// skipped (and completes at once) while no venue is bound.
#include "app/data/repository.h"

#include "app/data/booking_batch.h"
#include "app/data/serializers.h"

#include <QDebug>
#include <cmath>

using firestore::Error;
using firestore::SetMode;

namespace {

// Turns each change to a single record of the bound venue into one database write, returned as a
// task for the caller to await. Most methods are plain functions that check for a venue, find the
// document through _venueDoc or a collection, and pass on the write's task; those that must look
// at the outcome are coroutines. The kind of write matters: a plain set replaces the document, a
// merge keeps fields it does not name and creates a missing document, and an update fails on a
// missing one. Running totals are changed by increments, so that registers writing at the same
// time do not undo each other.
const QString kCreatedAt = QStringLiteral("createdAt");

// The document id of a map keyed by its "id": the integer in decimal.
QString idText(const QVariant& id)
{
    // Text ids are used as they stand; others are read as integers, so 7 becomes "7". A map
    // without an id gives "0", so callers must fill it in first.
    if (id.typeId() == QMetaType::QString)
        return id.toString();
    return QString::number(id.toLongLong());
}

// Works on its own copy, so the caller's map is unchanged. A value already under the key is
// replaced.
QVariantMap withServerTime(QVariantMap data, const QString& key)
{
    data.insert(key, firestore::serverTimestamp());
    return data;
}

// A coroutine that finishes with the empty Error. The plain functions below need it to have a task
// to return when there is nothing to write.
QCoro::Task<Error> ready()
{
    co_return Error{};
}

}  // namespace

QCoro::Task<Error> FirestoreRepository::_skipped() const
{
    return ready();
}

// Reads _cafeId without testing it, so a caller must have made sure that a venue is bound.
firestore::DocumentReference FirestoreRepository::_venueDoc(const QString& collection, const QString& id) const
{
    return _db.sub(*_cafeId, collection).doc(id);
}

firestore::DocumentReference FirestoreRepository::_venueDoc(const QString& collection, qint64 id) const
{
    return _venueDoc(collection, QString::number(id));
}

// Uses a plain return, so it fits only functions that are not coroutines; the coroutines here test
// _cafeId themselves and use co_return. It must come before _venueDoc or any other use of
// *_cafeId.
#define SKIP_WHEN_UNBOUND() \
    if (!_cafeId)           \
    return _skipped()

QCoro::Task<Error> FirestoreRepository::saveSupply(const Supply& supply)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("supplies"), supply.id).set(supplyToMap(supply));
}

QCoro::Task<Error> FirestoreRepository::saveSupplier(const Supplier& supplier)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("suppliers"), supplier.id).set(supplierToMap(supplier));
}

// Changes two fields and leaves the rest of the supplier as stored, whereas saveSupplier replaces
// the whole document. It fails if the supplier has no document.
QCoro::Task<Error> FirestoreRepository::updateSupplierContact(qint64 id, QString name, QString phone)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("suppliers"), id)
        .update({{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}});
}

QCoro::Task<Error> FirestoreRepository::saveTable(const RestTable& table)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("tables"), table.id).set(tableToMap(table));
}

QCoro::Task<Error> FirestoreRepository::saveHall(const Hall& hall)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("halls"), hall.id).set(hallToMap(hall));
}

QCoro::Task<Error> FirestoreRepository::saveEmployee(const Employee& employee)
{
    SKIP_WHEN_UNBOUND();
    // The uid is the document's key, so an employee without one has no document to go to and the
    // save completes as skipped.
    if (!employee.uid || employee.uid->isEmpty())
        return _skipped();
    return _venueDoc(QStringLiteral("employees"), *employee.uid).set(employeeToMap(employee));
}

QCoro::Task<Error> FirestoreRepository::updateEmployeeFields(QString uid, QVariantMap fields)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("employees"), uid).update(fields);
}

QCoro::Task<Error> FirestoreRepository::saveIngredient(const Ingredient& ingredient)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("ingredients"), ingredient.id).set(ingredientToMap(ingredient));
}

// Leaves out stock, which sales and adjustments move by increments. Writing the stock held in
// memory would wipe out a sale made meanwhile on another register.
QCoro::Task<Error> FirestoreRepository::updateIngredientDetails(const Ingredient& ingredient)
{
    SKIP_WHEN_UNBOUND();
    const QVariantMap full = ingredientToMap(ingredient);
    QVariantMap details;
    // Each key must be one that ingredientToMap writes: value() gives null for an unknown key, and
    // the update would store that null.
    for (const char* key : {"name", "unit", "costPerUnit", "limit"})
        details.insert(QLatin1String(key), full.value(QLatin1String(key)));
    return _venueDoc(QStringLiteral("ingredients"), ingredient.id).update(details);
}

QCoro::Task<Error> FirestoreRepository::saveAccount(const Account& account)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("accounts"), account.id).set(accountToMap(account));
}

QCoro::Task<Error> FirestoreRepository::saveProduct(const Product& product)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("products"), product.id).set(productToMap(product));
}

QCoro::Task<Error> FirestoreRepository::saveClient(const Client& client)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("clients"), client.id).set(clientToMap(client));
}

QCoro::Task<Error> FirestoreRepository::saveClientGroup(const ClientGroup& group)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("clientGroups"), group.id).set(clientGroupToMap(group));
}

QCoro::Task<Error> FirestoreRepository::saveCategory(const Category& category)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("categories"), category.id).set(categoryToMap(category));
}

QCoro::Task<Error> FirestoreRepository::saveStorageRaw(QVariantMap storage)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("storages"), idText(storage.value(QStringLiteral("id")))).set(storage);
}

QCoro::Task<Error> FirestoreRepository::saveOpenCheckRaw(QString docId, QVariantMap check,
                                                         std::optional<firestore::Timestamp> basedOn)
{
    SKIP_WHEN_UNBOUND();
    firestore::Precondition unchanged;
    // Given a time, the write succeeds only if the stored check still has that update time. If
    // this register read the check at T1 and another saved it at T2, the write based on T1 is
    // refused. Without a time the write is unconditional.
    unchanged.updateTime = basedOn;
    // Overwrite rather than merge, so a field dropped from the check also disappears from the
    // store.
    return _venueDoc(QStringLiteral("openChecks"), docId)
        .set(withServerTime(check, QStringLiteral("updatedAt")), SetMode::Overwrite, unchanged);
}

QCoro::Task<firestore::Result<std::optional<firestore::DocumentSnapshot>>> FirestoreRepository::readOpenCheck(QString docId)
{
    using Read = firestore::Result<std::optional<firestore::DocumentSnapshot>>;
    if (!_cafeId)
        co_return Read{std::nullopt, {}};
    auto read = _venueDoc(QStringLiteral("openChecks"), docId).get();
    firestore::Result<firestore::DocumentSnapshot> stored = co_await std::move(read);
    if (!stored.ok())
        co_return Read{std::nullopt, stored.error};
    // A check that does not exist is not an error: the result is ok with no snapshot. Callers must
    // tell apart three outcomes: an error, no check, and a check. With no venue bound the answer
    // is also "no check".
    co_return Read{stored.value.exists ? std::optional<firestore::DocumentSnapshot>(std::move(stored.value)) : std::nullopt, {}};
}

QCoro::Task<Error> FirestoreRepository::saveShiftRaw(QVariantMap shift)
{
    SKIP_WHEN_UNBOUND();
    // Merge keeps stored fields that the map does not name. Any counter the map does include is
    // replaced by its value, not added to.
    return _venueDoc(QStringLiteral("shifts"), idText(shift.value(QStringLiteral("id")))).set(shift, SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::saveTransaction(TxItem& tx)
{
    SKIP_WHEN_UNBOUND();
    auto collection = _db.transactions(*_cafeId);
    // A record that already has an id goes back to its own document; a new one gets a generated
    // id. saveReceipt works the same way.
    auto ref = tx.docId ? collection.doc(*tx.docId) : collection.doc();
    tx.docId = ref.id();  // the caller's record carries the id whatever the outcome
    return ref.set(withServerTime(txToMap(tx), kCreatedAt), SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::saveReceipt(Receipt& receipt)
{
    SKIP_WHEN_UNBOUND();
    auto collection = _db.receipts(*_cafeId);
    auto ref = receipt.docId ? collection.doc(*receipt.docId) : collection.doc();
    receipt.docId = ref.id();
    // Stores the receipt document alone; unlike completePayment it moves no balance, stock or
    // shift total. createdAt is stamped again at each save.
    return ref.set(withServerTime(receiptToMap(receipt), kCreatedAt), SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::updateCafe(QVariantMap fields)
{
    SKIP_WHEN_UNBOUND();
    // Writes to the venue's own document, not to one of its collections; fields not passed in
    // stay.
    return _db.cafe(*_cafeId).set(fields, SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::updateClientProfile(const Client& client)
{
    SKIP_WHEN_UNBOUND();
    // Only the profile: counters (bonus, debt, totalSpent) move by increments alone.
    const QVariantMap full = clientToMap(client);
    QVariantMap profile;
    for (const char* key : {"name", "phone", "group", "card", "birthday", "gender", "email", "comment", "address"})
        profile.insert(QLatin1String(key), full.value(QLatin1String(key)));
    return _venueDoc(QStringLiteral("clients"), client.id).set(profile, SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::savePromotionRaw(QVariantMap promotion)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("promotions"), idText(promotion.value(QStringLiteral("id"))))
        .set(withServerTime(promotion, kCreatedAt), SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::saveVoidedCheck(QVariantMap check)
{
    SKIP_WHEN_UNBOUND();
    // Each call makes a new document, so saving the same check twice leaves two records.
    return _db.voidedChecks(*_cafeId).doc().set(withServerTime(check, QStringLiteral("voidedAt")));
}

QCoro::Task<Error> FirestoreRepository::updateReceiptStatus(QString docId)
{
    SKIP_WHEN_UNBOUND();
    // Changes the status only; money, stock and shift totals are not turned back here.
    return _venueDoc(QStringLiteral("receipts"), docId).update({{QStringLiteral("status"), QStringLiteral("Возврат")}});
}

QCoro::Task<Error> FirestoreRepository::deleteOpenCheck(QString docId)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("openChecks"), docId).remove();
}

QCoro::Task<Error> FirestoreRepository::deleteTable(qint64 id)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("tables"), id).remove();
}

QCoro::Task<Error> FirestoreRepository::deleteHall(qint64 id)
{
    SKIP_WHEN_UNBOUND();
    // Removes the hall alone. Tables carry the hall's id in their own documents, which this does
    // not touch.
    return _venueDoc(QStringLiteral("halls"), id).remove();
}

QCoro::Task<Error> FirestoreRepository::deleteClient(qint64 id)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("clients"), id).remove();
}

QCoro::Task<Error> FirestoreRepository::deleteCategory(qint64 id)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("categories"), id).remove();
}

QCoro::Task<Error> FirestoreRepository::deleteIngredient(qint64 id)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("ingredients"), id).remove();
}

QCoro::Task<Error> FirestoreRepository::deleteProduct(qint64 id)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("products"), id).remove();
}

// Stores a new record under the first free number from id upward and returns the number used.
// create() refuses an existing document, so two registers picking the same number cannot overwrite
// each other. With 7 and 8 taken, a call with 7 ends at 9. dataFor runs again for each number, so
// the data can carry the right id; whatever it captures must stay valid across the waits.
QCoro::Task<firestore::Result<qint64>> FirestoreRepository::createNumbered(QString collection, qint64 id,
                                                                            std::function<QVariantMap(qint64)> dataFor)
{
    using IdResult = firestore::Result<qint64>;
    if (!_cafeId)
        co_return IdResult{id, {}};
    // Taken before the first wait, so the loop reads no member after the repository may have gone.
    const auto records = _db.sub(*_cafeId, collection);
    QPointer<FirestoreRepository> self(this);
    // Every try moves one id on; a venue has far fewer records than this.
    for (int attempt = 0; attempt < 10000; ++attempt, ++id) {
        // Temporaries stay out of the awaited expression.
        auto write = records.doc(QString::number(id)).create(dataFor(id));
        const Error error = co_await std::move(write);
        // Only "already exists" leads to another try. Success, any other error or the end of the
        // repository stops the loop, and the caller must check the error before using the id.
        if (error.code != firestore::ErrorCode::AlreadyExists || !self)
            co_return IdResult{id, error};
    }
    // Reached after 10000 taken numbers in a row. The id returned here was not tried: starting
    // from 7, the last try is 10006 and the id is 10007.
    co_return IdResult{id, Error{firestore::ErrorCode::ResourceExhausted, QStringLiteral("no free id")}};
}

QCoro::Task<Error> FirestoreRepository::updateFields(QString collection, QString docId, QVariantMap fields)
{
    SKIP_WHEN_UNBOUND();
    if (fields.isEmpty())
        return _skipped();
    return _venueDoc(collection, docId).update(fields);
}

QCoro::Task<Error> FirestoreRepository::adjustIngredientStock(qint64 id, double delta)
{
    SKIP_WHEN_UNBOUND();
    // Adding NaN or infinity would spoil the stored stock for every later increment, and zero
    // would change nothing, so neither is sent.
    if (delta == 0 || !std::isfinite(delta))
        return _skipped();
    return _venueDoc(QStringLiteral("ingredients"), id)
        .set({{QStringLiteral("stock"), firestore::increment(delta)}}, SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::adjustClient(qint64 id, qint64 bonus, qint64 debt, qint64 totalSpent)
{
    SKIP_WHEN_UNBOUND();
    const QVariantMap fields = clientIncrements(bonus, debt, totalSpent);
    // No increments means nothing to change, so no write is made.
    if (fields.isEmpty())
        return _skipped();
    return _venueDoc(QStringLiteral("clients"), id).set(fields, SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::addShiftSale(qint64 shiftId, qint64 revenue, qint64 profit, qint64 cash,
                                                     qint64 card, qint64 bonus, qint64 debt, qint64 checks)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("shifts"), shiftId)
        .set(shiftSaleIncrements(ShiftIncrement{shiftId, revenue, profit, cash, card, bonus, debt, checks, std::nullopt}),
             SetMode::Merge);
}

QCoro::Task<Error> FirestoreRepository::addShiftDebtRepaid(qint64 shiftId, qint64 amount)
{
    SKIP_WHEN_UNBOUND();
    return _venueDoc(QStringLiteral("shifts"), shiftId)
        .set({{QStringLiteral("debtRepaid"), firestore::increment(amount)}}, SetMode::Merge);
}

QCoro::Task<void> FirestoreRepository::adjustEmployeeStats(QString uid, qint64 revenue, qint64 checks)
{
    if (!_cafeId)
        co_return;
    // Update, not merge: an employee without a document is not created as a stub.
    const QVariantMap totals{{QStringLiteral("revenue"), firestore::increment(revenue)},
                             {QStringLiteral("checks"), firestore::increment(checks)}};
    auto write = _venueDoc(QStringLiteral("employees"), uid).update(totals);
    const Error error = co_await std::move(write);
    // The task returns nothing, so a failure, including an employee without a document, shows up
    // only as this warning.
    if (!error.ok())
        qWarning().noquote() << "adjustEmployeeStats xato (" + uid + "): " + error.toString();
}
