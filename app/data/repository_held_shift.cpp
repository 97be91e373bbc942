// The takings of a shift whose record is not confirmed yet: held in a document of their own
// ("shiftTakings/{key}", a copy of the shift's map whose counters are what the shift document
// does not have yet), moved onto the shift document only where this register's create of it
// landed. The claim "shifts/{id}/claims/{key}" is created in the same batch as the shift, so a
// move that requires it can never land on a shift another register created under that id.
#include "app/data/repository.h"

#include "app/data/serializers.h"

using firestore::Error;
using firestore::Result;
using firestore::SetMode;

namespace {

// Turns amounts into atomic increments, with `sign` -1 for taking them away: {cash: 500, card: 0}
// with -1 gives only cash: increment(-500). Zero amounts are dropped, so an empty result tells the
// caller that no counter moves.
QVariantMap increments(const QMap<QString, qint64>& amounts, qint64 sign)
{
    QVariantMap fields;
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        if (it.value() != 0)
            fields.insert(it.key(), firestore::increment(sign * it.value()));
    return fields;
}

}  // namespace

const QString& FirestoreRepository::heldShiftCollection()
{
    static const QString collection = QStringLiteral("shiftTakings");
    return collection;
}

const QStringList& FirestoreRepository::shiftCounterFields()
{
    static const QStringList fields{QStringLiteral("revenue"), QStringLiteral("profit"), QStringLiteral("checks"),
                                    QStringLiteral("cash"),    QStringLiteral("card"),   QStringLiteral("bonus"),
                                    QStringLiteral("debt"),    QStringLiteral("debtRepaid")};
    return fields;
}

firestore::DocumentReference FirestoreRepository::_heldShiftDoc(const QString& key) const
{
    return _venueDoc(heldShiftCollection(), key);
}

firestore::DocumentReference FirestoreRepository::_shiftClaimDoc(qint64 shiftId, const QString& key) const
{
    // Nested under the shift and named by the key, so claims made with different keys never share
    // a document.
    return _venueDoc(QStringLiteral("shifts"), shiftId).collection(QStringLiteral("claims")).doc(key);
}

QString FirestoreRepository::newHeldShiftKey() const
{
    // Only generates an id and writes nothing; it works unbound too.
    return _cafeId ? _db.sub(*_cafeId, heldShiftCollection()).doc().id() : firestore::newDocumentId();
}

QCoro::Task<Error> FirestoreRepository::holdShift(QString key, QVariantMap shift)
{
    if (!_cafeId)
        return _skipped();
    // A plain set replaces the whole document, so calling this again for a key discards the
    // takings added since.
    return _heldShiftDoc(key).set(shift);
}

QCoro::Task<Error> FirestoreRepository::addToHeldShift(QString key, QMap<QString, qint64> amounts, QVariantMap fields)
{
    if (!_cafeId)
        return _skipped();
    // Increments go in last, so they win over a plain value of the same name in `fields`.
    fields.insert(increments(amounts, 1));
    if (fields.isEmpty())
        return _skipped();
    // Merge leaves the unnamed fields alone, and creates the document if it is absent.
    return _heldShiftDoc(key).set(fields, SetMode::Merge);
}

firestore::WriteBatch FirestoreRepository::_heldMoveBatch(const QString& key, qint64 shiftId,
                                                         const QMap<QString, qint64>& amounts, const QVariantMap& fields) const
{
    firestore::WriteBatch batch = _db.client().batch();
    // Refused as a whole unless this register's create of the shift landed.
    batch.update(_shiftClaimDoc(shiftId, key), {{QStringLiteral("moves"), firestore::increment(1)}});
    QVariantMap onShift = increments(amounts, 1);
    // Here `fields` wins: a counter named in both maps would be overwritten instead of
    // incremented, so keep counters out of `fields`.
    onShift.insert(fields);
    // With nothing to add, the batch still holds the claim update, so the condition applies to
    // whatever the caller appends.
    if (!onShift.isEmpty())
        batch.set(_venueDoc(QStringLiteral("shifts"), shiftId), onShift, SetMode::Merge);
    return batch;
}

QCoro::Task<Error> FirestoreRepository::moveHeldToShift(QString key, qint64 shiftId, QMap<QString, qint64> amounts,
                                                        QVariantMap fields)
{
    if (!_cafeId)
        return _skipped();
    firestore::WriteBatch batch = _heldMoveBatch(key, shiftId, amounts, fields);
    // Subtracted in the same batch that adds to the shift, so the sum stays constant: held cash
    // 500 with 300 moved leaves 200 held and 300 more on the shift. Because these are increments,
    // takings added concurrently survive.
    const QVariantMap taken = increments(amounts, -1);
    if (!taken.isEmpty())
        batch.set(_heldShiftDoc(key), taken, SetMode::Merge);
    return batch.commit();
}

QCoro::Task<Error> FirestoreRepository::claimShift(QString key, qint64 shiftId, QVariantMap opening)
{
    if (!_cafeId)
        return _skipped();
    firestore::WriteBatch batch = _db.client().batch();
    // Both creates land or neither does. A repeat after success also fails, since the documents
    // exist; isShiftClaimed tells that case from an id taken by another register.
    batch.create(_venueDoc(QStringLiteral("shifts"), shiftId), opening);
    batch.create(_shiftClaimDoc(shiftId, key), {{QStringLiteral("moves"), qint64(0)}});
    return batch.commit();
}

QCoro::Task<Result<bool>> FirestoreRepository::isShiftClaimed(QString key, qint64 shiftId)
{
    if (!_cafeId)
        co_return Result<bool>{false, {}};
    auto read = _shiftClaimDoc(shiftId, key).get();
    const Result<firestore::DocumentSnapshot> claim = co_await std::move(read);
    // A failed read also yields false, so check the error before taking false as unclaimed.
    co_return Result<bool>{claim.ok() && claim.value.exists, claim.error};
}

QCoro::Task<Error> FirestoreRepository::touchHeldShift(QString key)
{
    if (!_cafeId)
        return _skipped();
    // An update, unlike a merging set, does not bring back a removed document.
    return _heldShiftDoc(key).update({{QStringLiteral("touchedAt"), firestore::serverTimestamp()}});
}

QCoro::Task<Result<std::optional<QVariantMap>>> FirestoreRepository::readHeldShift(QString key)
{
    using HeldResult = Result<std::optional<QVariantMap>>;
    if (!_cafeId)
        co_return HeldResult{std::nullopt, {}};
    auto read = _heldShiftDoc(key).get();
    const Result<firestore::DocumentSnapshot> held = co_await std::move(read);
    if (!held.ok())
        co_return HeldResult{std::nullopt, held.error};
    // No value without an error means the document is gone, or that no venue is bound.
    co_return HeldResult{held.value.exists ? std::optional<QVariantMap>(held.value.data) : std::nullopt, {}};
}

QCoro::Task<Error> FirestoreRepository::settleHeldShift(QString key, qint64 shiftId, QMap<QString, qint64> amounts,
                                                        QVariantMap fields)
{
    if (!_cafeId)
        return _skipped();
    firestore::WriteBatch batch = _heldMoveBatch(key, shiftId, amounts, fields);
    // Removal replaces the subtraction, so `amounts` must be the entire remainder: with 200 held
    // and 150 passed, 50 would vanish. If the claim is missing, the removal is refused too and the
    // takings stay held.
    batch.remove(_heldShiftDoc(key));
    return batch.commit();
}
