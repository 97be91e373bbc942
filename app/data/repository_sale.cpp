// The write batch of one sale, and the registration of a new owner with a venue.
#include "app/data/repository.h"

#include "app/data/serializers.h"

#include <algorithm>
#include <cmath>

using firestore::Error;
using firestore::Result;
using firestore::SetMode;

// Gathers everything one sale changes into a single write batch, and sets up the documents of a
// new owner's venue. completePayment puts the receipt, account balances, staff, client, stock and
// shift counters and ledger rows into one batch, so they are stored together or not at all. It
// reads the host's in-memory lists to decide which counters have a record to go to, and changes
// counters by increments rather than by absolute values. provisionOwnerAndCafe instead awaits
// separate writes in order, from owner to venue to staff record to starting lists, and stops at
// the first that fails; the writes before it stay.
QCoro::Task<Error> FirestoreRepository::completePayment(qint64 bonusEarned, qint64 bonusPaid, qint64 card, qint64 cash,
                                                        std::optional<qint64> clientId, qint64 debt,
                                                        std::optional<QString> employeeUid, Receipt& receipt,
                                                        QList<StockConsumption> consumption,
                                                        std::optional<ShiftIncrement> shift, QList<TxItem>* ledger)
{
    // Returns before receipt or ledger is touched, so no document ids are handed out while
    // unbound.
    if (!_cafeId)
        return _skipped();
    const QString venue = *_cafeId;
    const VenueRecords& records = _host.records();
    firestore::WriteBatch batch = _db.client().batch();

    auto receipts = _db.receipts(venue);
    auto receiptRef = receipt.docId ? receipts.doc(*receipt.docId) : receipts.doc();
    // The id is known before anything is sent, and the caller's receipt keeps it even when the
    // commit fails. This is a plain function that returns a task, so receipt and ledger are read
    // in full before it returns.
    receipt.docId = receiptRef.id();
    QVariantMap receiptData = receiptToMap(receipt);
    // receiptToMap leaves createdAt out; the server's clock fills it, so registers with differing
    // clocks still order alike.
    receiptData.insert(QStringLiteral("createdAt"), firestore::serverTimestamp());
    batch.set(receiptRef, receiptData);

    // An increment is added by the server to the stored value. With a balance of 1000, sales of
    // 500 and 300 from two registers end at 1800 in either order; writing a computed total would
    // lose one of them.
    const auto balancePlus = [](qint64 amount) {
        return QVariantMap{{QStringLiteral("balance"), firestore::increment(amount)}};
    };
    if (cash != 0) {
        // The same account that the sale credited in memory: the cash box by its name.
        for (const Account& account : records.accounts) {
            // Only the first account of this name is credited. Without a match no balance is
            // written and the rest of the sale goes on.
            if (account.name == QStringLiteral("Денежный ящик")) {
                batch.set(_venueDoc(QStringLiteral("accounts"), account.id), balancePlus(cash), SetMode::Merge);
                break;
            }
        }
    }
    if (card != 0) {
        for (const Account& account : records.accounts) {
            // Card money is matched by account type, not name; with several such accounts the
            // first in the list takes the whole amount.
            if (account.type == QStringLiteral("Безналичный счет")) {
                batch.set(_venueDoc(QStringLiteral("accounts"), account.id), balancePlus(card), SetMode::Merge);
                break;
            }
        }
    }
    if (employeeUid) {
        // A merge write creates a document that does not exist. The check against the list keeps
        // the sale from making a stub that holds only revenue and checks.
        const bool listed = std::any_of(records.employees.begin(), records.employees.end(),
                                        [&](const Employee& e) { return e.uid == employeeUid; });
        if (listed)
            batch.set(_venueDoc(QStringLiteral("employees"), *employeeUid),
                      {{QStringLiteral("revenue"), firestore::increment(receipt.sum)},
                       {QStringLiteral("checks"), firestore::increment(1)}},
                      SetMode::Merge);
    }
    if (clientId) {
        const bool listed = std::any_of(records.clients.begin(), records.clients.end(),
                                        [&](const Client& c) { return c.id == *clientId; });
        if (listed) {
            QVariantMap fields{{QStringLiteral("totalSpent"), firestore::increment(receipt.sum)}};
            // Earned and spent points go in as one net change: 30 earned and 100 paid gives -70.
            // When they are equal the field is left out.
            if (bonusEarned != bonusPaid)
                fields.insert(QStringLiteral("bonus"), firestore::increment(bonusEarned - bonusPaid));
            if (debt != 0)
                fields.insert(QStringLiteral("debt"), firestore::increment(debt));
            batch.set(_venueDoc(QStringLiteral("clients"), *clientId), fields, SetMode::Merge);
        }
    }
    for (const StockConsumption& entry : consumption) {
        const bool listed = std::any_of(records.ingredients.begin(), records.ingredients.end(),
                                        [&](const Ingredient& i) { return i.id == entry.ingredientId; });
        // The amount used is negated, so 0.25 lowers the stock by 0.25, and nothing here stops it
        // going below zero. An unknown ingredient or a NaN or infinite amount skips just that
        // entry, not the sale.
        if (listed && std::isfinite(entry.amount))
            batch.set(_venueDoc(QStringLiteral("ingredients"), entry.ingredientId),
                      {{QStringLiteral("stock"), firestore::increment(-entry.amount)}}, SetMode::Merge);
    }
    // The same totals go either to the document named by heldIn or to the regular shift. Merge
    // leaves the shift's other fields as they are.
    if (shift)
        batch.set(shift->heldIn ? _heldShiftDoc(*shift->heldIn) : _venueDoc(QStringLiteral("shifts"), shift->shiftId),
                  {{QStringLiteral("revenue"), firestore::increment(shift->revenue)},
                   {QStringLiteral("profit"), firestore::increment(shift->profit)},
                   {QStringLiteral("checks"), firestore::increment(shift->checks)},
                   {QStringLiteral("cash"), firestore::increment(shift->cash)},
                   {QStringLiteral("card"), firestore::increment(shift->card)},
                   {QStringLiteral("bonus"), firestore::increment(shift->bonus)},
                   {QStringLiteral("debt"), firestore::increment(shift->debt)}},
                  SetMode::Merge);
    if (ledger) {
        auto transactions = _db.transactions(venue);
        for (TxItem& tx : *ledger) {
            auto ref = tx.docId ? transactions.doc(*tx.docId) : transactions.doc();
            // As with the receipt, each row gets its id back in the caller's list before the
            // commit.
            tx.docId = ref.id();
            QVariantMap data = txToMap(tx);
            data.insert(QStringLiteral("createdAt"), firestore::serverTimestamp());
            batch.set(ref, data);
        }
    }
    // Nothing has been sent until here; the one commit stores every write above or none.
    return batch.commit();
}

QCoro::Task<Result<QString>> FirestoreRepository::provisionOwnerAndCafe(QString cafeName, QString email,
                                                                        QString ownerName, QString pin, QString uid)
{
    // The repository may be destroyed while a write is awaited. self is tested after each database
    // write, and Cancelled then means only that the rest was abandoned, not that the last write
    // failed.
    QPointer<FirestoreRepository> self(this);
    // A copy held by the coroutine, so the steps after a wait do not read the member.
    const Db db = _db;
    // doc() makes up an id without writing, which lets the owner's document name the venue before
    // the venue document exists.
    const QString venueId = db.cafes().doc().id();

    const QVariantMap ownerData{{QStringLiteral("email"), email},
                                {QStringLiteral("name"), ownerName},
                                {QStringLiteral("cafeId"), venueId},
                                {QStringLiteral("createdAt"), firestore::serverTimestamp()}};
    Error error = co_await db.owner(uid).set(ownerData);
    if (!self)
        co_return Result<QString>{{}, Error{firestore::ErrorCode::Cancelled, {}}};
    if (!error.ok())
        co_return Result<QString>{{}, error};

    Cafe cafe;
    cafe.cafeId = venueId;
    cafe.ownerUid = uid;
    cafe.name = cafeName;
    cafe.spot = cafeName + QStringLiteral(" — Центр");
    QVariantMap cafeData = cafeToMap(cafe);
    cafeData.insert(QStringLiteral("createdAt"), firestore::serverTimestamp());
    error = co_await db.cafe(venueId).set(cafeData);
    if (!self)
        co_return Result<QString>{{}, Error{firestore::ErrorCode::Cancelled, {}}};
    if (!error.ok())
        co_return Result<QString>{{}, error};

    Employee owner;
    owner.id = 1;
    owner.name = ownerName;
    owner.role = QStringLiteral("Владелец");
    owner.login = email;
    owner.uid = uid;
    owner.active = true;
    owner.setPin(pin);
    // Staff documents are keyed by the account uid, not by the numeric id 1 given above;
    // saveEmployee uses the same key.
    error = co_await db.employees(venueId).doc(uid).set(employeeToMap(owner));
    if (!self)
        co_return Result<QString>{{}, Error{firestore::ErrorCode::Cancelled, {}}};
    if (!error.ok())
        co_return Result<QString>{{}, error};

    firestore::WriteBatch batch = db.client().batch();
    const auto doc = [&](const QString& collection, qint64 id) { return db.sub(venueId, collection).doc(QString::number(id)); };
    for (const Account& account : VenueRecords::defaultAccounts())
        batch.set(doc(QStringLiteral("accounts"), account.id), accountToMap(account));
    for (const ClientGroup& group : VenueRecords::defaultClientGroups())
        batch.set(doc(QStringLiteral("clientGroups"), group.id), clientGroupToMap(group));
    // Only the first default storage is written, so defaultStorages() must not return an empty
    // list.
    batch.set(doc(QStringLiteral("storages"), 1), VenueRecords::defaultStorages().first());
    batch.set(doc(QStringLiteral("halls"), 1), hallToMap(Hall{1, QStringLiteral("Основной зал")}));
    // Tables 1 to 4 all point at hall 1, written just above; n = 3 gives document "3" named "Стол
    // 3". Numbers are put in as qint64, the form the serializers use for integers.
    for (qint64 n = 1; n <= 4; ++n)
        batch.set(doc(QStringLiteral("tables"), n), {{QStringLiteral("id"), n},
                                                     {QStringLiteral("hallId"), qint64(1)},
                                                     {QStringLiteral("name"), QStringLiteral("Стол %1").arg(n)},
                                                     {QStringLiteral("seats"), qint64(4)},
                                                     {QStringLiteral("hourlyRate"), qint64(0)}});
    error = co_await batch.commit();
    if (!self)
        co_return Result<QString>{{}, Error{firestore::ErrorCode::Cancelled, {}}};
    if (!error.ok())
        co_return Result<QString>{{}, error};

    // Without a code now, the venue gets one at its first binding.
    co_await _assignCafeCode(venueId);
    // The outcome of the code assignment does not change the result. Only the local venueId is
    // used after that wait, so self needs no further test.
    co_return Result<QString>{venueId, {}};
}
