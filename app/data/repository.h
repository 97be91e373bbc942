#pragma once

// FirestoreRepository: the application's one gateway to the document database, the file storage
// and the callable functions. It binds to one venue at a time (bootstrap/dispose), keeps the
// venue's record lists of its host equal to the database through live listeners, and performs
// every write. While no venue is bound every per-venue write completes at once without writing.
//
// Operations are coroutines completing on the UI thread; failures come back as firestore::Error
// (nothing throws). Callers that do not wait may drop the task: the write still happens, because
// a write applies locally before its task is returned.

#include "app/data/firestore_refs.h"
#include "app/data/repository_host.h"
#include "app/models.h"
#include "cloud/firestore/api/firestore.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// What sign-in resolves to: whether the user owns the venue, the venue, and the user's record.
struct UserContext {
    bool isOwner = false;
    QString cafeId;
    Employee employee;
};

// One stock movement of a sale: `amount` of the ingredient `ingredientId`.
struct StockConsumption {
    double amount = 0;
    qint64 ingredientId = 0;
};

// What a sale adds to the counters of the open shift.
struct ShiftIncrement {
    qint64 shiftId = 0;
    qint64 revenue = 0;
    qint64 profit = 0;
    qint64 cash = 0;
    qint64 card = 0;
    qint64 bonus = 0;
    qint64 debt = 0;
    qint64 checks = 0;
    // Set while the shift's record is not confirmed: the increments go to its held takings.
    std::optional<QString> heldIn;
};

class FirstSnapshotGate;

class FirestoreRepository : public QObject {
    Q_OBJECT
public:
    FirestoreRepository(RepositoryHost& host, PlatformServices services, QObject* parent = nullptr);
    ~FirestoreRepository() override;

    // The bound venue; none while unbound.
    const std::optional<QString>& cafeId() const { return _cafeId; }
    bool isBound() const { return _cafeId.has_value(); }
    const Db& db() const { return _db; }

    // How long bootstrap waits for the listeners' first snapshots (7 s; tests shorten it).
    void setFirstSnapshotTimeout(std::chrono::milliseconds timeout) { _firstSnapshotTimeout = timeout; }

    // --- Binding ---------------------------------------------------------------------------

    // The venue the signed-in user belongs to, or none (no owner document and no active
    // employee record). Database failures come back as the error.
    QCoro::Task<firestore::Result<std::optional<UserContext>>> resolveContext(QString uid, std::optional<QString> email);
    // True for an account that a registration left without a venue: no employee record in any
    // venue, and no owner document or one whose venue does not exist.
    QCoro::Task<firestore::Result<bool>> isOwnerWithoutVenue(QString uid);
    // Binds the venue: settings, staff code, and one live listener per collection; completes when
    // every listener answered or the time limit passed. A failed venue read is returned.
    QCoro::Task<firestore::Error> bootstrap(QString cafeId);
    // Stops every listener, unbinds, and clears every per-venue list. Does not notify.
    void dispose();
    // The venue id of a six-digit staff sign-in code; none for anything else.
    QCoro::Task<firestore::Result<std::optional<QString>>> cafeIdByCode(QString code);
    QCoro::Task<firestore::Error> touchLastLogin(QString uid, QString text);

    // --- Single-record writes (skipped while unbound) ---------------------------------------

    QCoro::Task<firestore::Error> saveSupply(const Supply& supply);
    QCoro::Task<firestore::Error> saveSupplier(const Supplier& supplier);
    // Only the name and phone; a supplier deleted meanwhile stays deleted.
    QCoro::Task<firestore::Error> updateSupplierContact(qint64 id, QString name, QString phone);
    QCoro::Task<firestore::Error> saveTable(const RestTable& table);
    QCoro::Task<firestore::Error> saveHall(const Hall& hall);
    QCoro::Task<firestore::Error> saveEmployee(const Employee& employee);  // skipped without uid
    // Only the given fields, as an update: fails (writing nothing) when the document is gone.
    QCoro::Task<firestore::Error> updateEmployeeFields(QString uid, QVariantMap fields);
    QCoro::Task<firestore::Error> saveIngredient(const Ingredient& ingredient);
    // Only name, unit, costPerUnit and limit, as an update: the stock stays what sales and
    // supplies made it, and a document deleted meanwhile is not created again.
    QCoro::Task<firestore::Error> updateIngredientDetails(const Ingredient& ingredient);
    QCoro::Task<firestore::Error> saveAccount(const Account& account);
    QCoro::Task<firestore::Error> saveProduct(const Product& product);
    QCoro::Task<firestore::Error> saveClient(const Client& client);
    QCoro::Task<firestore::Error> saveClientGroup(const ClientGroup& group);
    QCoro::Task<firestore::Error> saveCategory(const Category& category);
    QCoro::Task<firestore::Error> saveStorageRaw(QVariantMap storage);
    // With `basedOn` (the update time of the stored version the check was changed from), refused
    // with FailedPrecondition when another register wrote the check since.
    QCoro::Task<firestore::Error> saveOpenCheckRaw(QString docId, QVariantMap check,
                                                   std::optional<firestore::Timestamp> basedOn = std::nullopt);
    // The stored open check as the server has it now (the cache while offline); none when gone.
    QCoro::Task<firestore::Result<std::optional<firestore::DocumentSnapshot>>> readOpenCheck(QString docId);
    QCoro::Task<firestore::Error> saveShiftRaw(QVariantMap shift);
    // A transaction or receipt without docId gets a generated one, stored into the record before
    // the write, so a later save writes the same document.
    QCoro::Task<firestore::Error> saveTransaction(TxItem& tx);
    QCoro::Task<firestore::Error> saveReceipt(Receipt& receipt);
    QCoro::Task<firestore::Error> updateCafe(QVariantMap fields);
    QCoro::Task<firestore::Error> updateClientProfile(const Client& client);
    QCoro::Task<firestore::Error> savePromotionRaw(QVariantMap promotion);
    QCoro::Task<firestore::Error> saveVoidedCheck(QVariantMap check);
    QCoro::Task<firestore::Error> updateReceiptStatus(QString docId);
    QCoro::Task<firestore::Error> deleteOpenCheck(QString docId);
    QCoro::Task<firestore::Error> deleteTable(qint64 id);
    QCoro::Task<firestore::Error> deleteHall(qint64 id);
    QCoro::Task<firestore::Error> deleteClient(qint64 id);
    QCoro::Task<firestore::Error> deleteCategory(qint64 id);
    QCoro::Task<firestore::Error> deleteIngredient(qint64 id);
    QCoro::Task<firestore::Error> deleteProduct(qint64 id);

    // --- New records and edits of shared records ----------------------------------------------

    // Writes a new record create-only under the integer id `id`; when another register took that
    // id (also one whose write was queued while offline), the next id is tried, and so on.
    // `dataFor` gives the document for an id. Returns the id the record was stored under.
    QCoro::Task<firestore::Result<qint64>> createNumbered(QString collection, qint64 id,
                                                          std::function<QVariantMap(qint64)> dataFor);
    // Writes only these fields of an existing document; a document removed meanwhile stays
    // removed (NotFound). Nothing is written for no fields.
    QCoro::Task<firestore::Error> updateFields(QString collection, QString docId, QVariantMap fields);

    // --- Counter adjustments by atomic increments --------------------------------------------

    QCoro::Task<firestore::Error> adjustIngredientStock(qint64 id, double delta);
    QCoro::Task<firestore::Error> adjustClient(qint64 id, qint64 bonus, qint64 debt, qint64 totalSpent);
    QCoro::Task<firestore::Error> addShiftSale(qint64 shiftId, qint64 revenue, qint64 profit, qint64 cash, qint64 card,
                                               qint64 bonus, qint64 debt, qint64 checks);
    QCoro::Task<firestore::Error> addShiftDebtRepaid(qint64 shiftId, qint64 amount);
    // Logs a failure (an employee without a document) and completes normally.
    QCoro::Task<void> adjustEmployeeStats(QString uid, qint64 revenue, qint64 checks);

    // --- A shift whose record is not confirmed yet (repository_held_shift.cpp) ----------------

    // The venue's collection of held takings ("shiftTakings/{key}").
    static const QString& heldShiftCollection();
    // The counters of a shift document, in its order.
    static const QStringList& shiftCounterFields();
    QString newHeldShiftKey() const;
    // Stores the shift opened here as its held takings (its map, counters as yet unmoved).
    QCoro::Task<firestore::Error> holdShift(QString key, QVariantMap shift);
    // Adds the amounts to the held takings and merges the other fields into them.
    QCoro::Task<firestore::Error> addToHeldShift(QString key, QMap<QString, qint64> amounts, QVariantMap fields);
    // Moves the amounts from the held takings onto shifts/{shiftId} (and merges the fields there)
    // in one batch that is refused unless this register's claim of that shift exists.
    QCoro::Task<firestore::Error> moveHeldToShift(QString key, qint64 shiftId, QMap<QString, qint64> amounts,
                                                  QVariantMap fields);
    // Creates shifts/{shiftId} with the opening and this register's claim of it, create-only.
    QCoro::Task<firestore::Error> claimShift(QString key, qint64 shiftId, QVariantMap opening);
    QCoro::Task<firestore::Result<bool>> isShiftClaimed(QString key, qint64 shiftId);
    // A write that waits its turn behind every batch queued before it; NotFound when the held
    // takings are gone.
    QCoro::Task<firestore::Error> touchHeldShift(QString key);
    QCoro::Task<firestore::Result<std::optional<QVariantMap>>> readHeldShift(QString key);
    // Moves the rest onto the claimed shift and removes the held takings, in one batch.
    QCoro::Task<firestore::Error> settleHeldShift(QString key, qint64 shiftId, QMap<QString, qint64> amounts,
                                                  QVariantMap fields);

    // --- The sale batch, registration, staff functions, photo upload -------------------------

    // The receipt with the cash box, non-cash account, cashier, client, stock and shift increments
    // and the sale's ledger entries in one all-or-nothing batch. The docIds of the receipt and of
    // the ledger entries are set before the batch is committed.
    QCoro::Task<firestore::Error> completePayment(qint64 bonusEarned, qint64 bonusPaid, qint64 card, qint64 cash,
                                                  std::optional<qint64> clientId, qint64 debt,
                                                  std::optional<QString> employeeUid, Receipt& receipt,
                                                  QList<StockConsumption> consumption,
                                                  std::optional<ShiftIncrement> shift = std::nullopt,
                                                  QList<TxItem>* ledger = nullptr);
    // Registers a new owner and venue; returns the new venue id.
    QCoro::Task<firestore::Result<QString>> provisionOwnerAndCafe(QString cafeName, QString email, QString ownerName,
                                                                  QString pin, QString uid);
    QCoro::Task<firestore::Error> createEmployee(QString login, QString name, QString password, QString phone,
                                                 QString pin, QString role);
    QCoro::Task<firestore::Error> deleteEmployee(QString uid);
    // The download URL of the stored picture; none when unbound or on any failure.
    QCoro::Task<std::optional<QString>> uploadImageBytes(QByteArray bytes);

private:
    QCoro::Task<firestore::Error> _loadCafeConfig(QString cafeId);
    QCoro::Task<firestore::Result<QString>> _assignCafeCode(QString cafeId);
    // _assignCafeCode without a waiting caller; a failure is logged, and the next binding retries.
    QCoro::Task<void> _claimCafeCodeLater(QString cafeId);

    void _startListeners(const QString& cafeId, FirstSnapshotGate* gate);
    template <class T, class Convert, class SetId>
    void _listen(const firestore::Query& query, Convert convert, QList<T> VenueRecords::*target, SetId setId,
                 FirstSnapshotGate* gate,
                 std::function<void(const firestore::SnapshotMetadata&)> afterRefill = {});
    void _listenRawList(const firestore::CollectionReference& collection, QList<QVariantMap> VenueRecords::*target,
                        FirstSnapshotGate* gate, const QString& orderField = QStringLiteral("createdAt"),
                        bool descending = true);
    void _listenOpenChecks(const QString& cafeId, FirstSnapshotGate* gate);
    void _listenShifts(const QString& cafeId, FirstSnapshotGate* gate);
    void _listenStorages(const QString& cafeId, FirstSnapshotGate* gate);
    void _listenEmployees(const QString& cafeId, FirstSnapshotGate* gate);
    void _listenReceipts(const QString& cafeId, FirstSnapshotGate* gate);
    // Logs a document that could not be converted, once per document, and leaves it out.
    void _reportBadDocument(const QString& path, const QString& error);

    QCoro::Task<firestore::Error> _skipped() const;
    firestore::DocumentReference _heldShiftDoc(const QString& key) const;
    firestore::DocumentReference _shiftClaimDoc(qint64 shiftId, const QString& key) const;
    // The amounts and fields onto shifts/{shiftId}, on condition of this register's claim of it.
    firestore::WriteBatch _heldMoveBatch(const QString& key, qint64 shiftId, const QMap<QString, qint64>& amounts,
                                         const QVariantMap& fields) const;
    firestore::DocumentReference _venueDoc(const QString& collection, const QString& id) const;
    // A document of the bound venue's collection keyed by an integer id in decimal.
    firestore::DocumentReference _venueDoc(const QString& collection, qint64 id) const;

    RepositoryHost& _host;
    PlatformServices _services;
    Db _db;
    std::optional<QString> _cafeId;
    std::vector<firestore::ListenerRegistration> _subs;
    std::chrono::milliseconds _firstSnapshotTimeout{7000};
    QSet<QString> _reportedBadDocuments;
};
