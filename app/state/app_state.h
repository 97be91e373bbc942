#pragma once

// AppState: the one app-wide state. It owns every record list of the bound venue (through
// VenueRecords), the venue's settings, the day's statistics, the cash shifts, the signed-in
// employee and the repository. Every change ends with one `changed()` signal, on which screens
// rebuild. Operations change memory first, write through the repository only while a venue is
// bound, and then notify.

#include "app/data/booking_batch.h"
#include "app/data/repository.h"
#include "app/data/repository_host.h"
#include "app/models.h"
#include "app/services/auth_service.h"
#include "app/state/app_state_session.h"
#include "app/state/ordered_totals.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

using Clock = std::function<QDateTime()>;
// Tells the user, in Russian, why a booking was not made (the store refused it, say).
using RefusalReport = std::function<void(const QString& message)>;
// Microseconds since the epoch (staff codes and object names need more than milliseconds).
using MicroClock = std::function<qint64()>;

// One revenue chart: fixed title and labels, values overwritten slot by slot.
struct ChartSeries {
    QString title;
    QStringList labels;
    QList<qint64> values;
};

// An ingredient with a quantity: a received, written-off or consumed amount.
struct IngredientQty {
    Ingredient ing;
    double qty = 0;
};

// A payment of a supply from the account with that name.
struct SupplyPayment {
    QString account;
    qint64 amount = 0;
};

// The amounts of one sale as the shift counts them.
struct ShiftAmounts {
    qint64 bonus = 0;
    qint64 card = 0;
    qint64 cash = 0;
    qint64 debt = 0;
    qint64 profit = 0;
    qint64 revenue = 0;
};

// The money a stored receipt took in, by tender. Receipts stored before the tender split existed
// name their tender only in the payment label.
struct ReceiptMoney {
    qint64 cash = 0;
    qint64 card = 0;
};
ReceiptMoney receiptMoney(const Receipt& receipt);

// What the sale completion hands to persistSale besides the receipt.
struct SaleToPersist {
    qint64 bonusEarned = 0;
    qint64 bonusPaid = 0;
    qint64 card = 0;     // the non-cash tender
    qint64 netCash = 0;  // cash tendered minus change
    std::optional<Client> client;
    qint64 debt = 0;
    QList<OrderLine> lines;
    // The shift whose stored counters the sale's batch increments by `shift` (none: no shift to
    // write, see countSaleInShift).
    std::optional<qint64> shiftId;
    ShiftAmounts shift;
};

class AppState : public QObject, public VenueRecords, public RepositoryHost {
    Q_OBJECT
public:
    explicit AppState(PlatformServices services, QObject* parent = nullptr);
    ~AppState() override;

    // --- Fields (the record lists come from VenueRecords) -----------------------------------

    QVariantMap cafeInfo;  // "name", "spot", "address", "currency", "timezone", "code"
    bool cashShiftsEnabled = true;
    bool saleSyncFailed = false;
    QString deviceId;  // new at every start of the program
    bool hourlyRentEnabled = true;
    bool askGuests = true;
    qint64 serviceFeePct = 0;
    qint64 earnPct = 5;
    qint64 welcome = 0;
    qint64 maxPayPct = 50;
    QStringList financeCategories;
    OrderedTotals todayStats;      // "revenue", "profit", "checks", "visitors", "avgCheck"
    QList<qint64> hourlyRevenue;   // 24 slots, index = hour
    OrderedTotals weekdayRevenue;  // "Пн" … "Вс"
    OrderedTotals paymentSplit;    // "Наличные", "Карточка", "Бонусы", "Долг"
    QList<QVariantMap> topItems;   // {"name", "emoji", "count", "sum"}, most sold first
    QMap<QString, ChartSeries> charts;  // "day", "week", "month"
    QList<QVariantMap> abcRows;
    QList<OpenOrder> openOrders;
    bool sessionUnlocked = false;
    std::optional<QString> cafeId;
    std::optional<QString> authError;
    // After a registration: whether the address-verification e-mail went out.
    bool verificationMailSent = false;
    bool authBusy = false;
    bool restoring = true;

    // The repository, created at first use; lives as long as the state.
    FirestoreRepository& repo();
    // The authentication service, created at first use over the host's sign-in backend.
    AuthService& auth();
    const PlatformServices& services() const { return _services; }

    // --- Clock ------------------------------------------------------------------------------

    // The day's figures are taken as built for the new clock's date.
    void setClock(Clock clock)
    {
        _clock = std::move(clock);
        _figuresDate = now().date();
    }
    QDateTime now() const override { return _clock ? _clock() : QDateTime::currentDateTime(); }
    void setMicroClock(MicroClock clock) { _microClock = std::move(clock); }
    qint64 microsSinceEpoch() const override;

    // --- Derived values ---------------------------------------------------------------------

    QList<Client> debtors() const;
    qint64 totalDebt() const;
    qint64 cashBoxBalance() const;
    QStringList storageNames() const;
    const Category& categoryById(qint64 id) const;
    QList<RestTable> tablesIn(qint64 hallId) const;
    const Employee& currentUser() const;
    bool isFirestore() const;
    bool can(const QString& permission) const;

    void applyCafe(const Cafe& cafe) override;

    qint64 newSupplyId() const;
    qint64 newSupplierId() const;
    qint64 newTxId() const;
    qint64 newShiftId() const;
    qint64 newIngredientId() const;
    qint64 newAccountId() const;
    qint64 newProductId() const;
    qint64 newClientId() const;
    qint64 newClientGroupId() const;
    qint64 newCategoryId() const;

    // Rebuilds the day's figures and chart series from the receipts of the last 30 days.
    void recomputeStatsFromReceipts() override;
    // After midnight the day's figures are yesterday's: rebuilds them (and notifies) when the
    // clock's date is no longer the one they were built for. A watch calls it once a minute.
    bool rebuildFiguresIfDayChanged();
    // How often the watch looks at the date (a minute; tests shorten it).
    void setDayWatchInterval(std::chrono::milliseconds interval);

    // --- Catalogue --------------------------------------------------------------------------

    void addCategory(const Category& category);
    void saveCategory(const Category& category);
    void removeCategory(qint64 id);
    void addProduct(const Product& product);
    void saveProduct(const Product& product);
    void removeProduct(qint64 id);

    // --- Stock ------------------------------------------------------------------------------

    void addIngredient(const Ingredient& ingredient);
    void saveIngredient(const Ingredient& ingredient);
    // Sets name, unit, costPerUnit and limit of the ingredient with that id, leaving its stock as
    // it is now; false (and nothing written) when it no longer exists.
    bool updateIngredientDetails(const Ingredient& edited);
    void removeIngredient(qint64 id);
    void addSupplier(const Supplier& supplier);
    void addSupplyRaw(const Supply& supply);
    void addSupply(const Supply& supply, const QList<IngredientQty>& items, const QList<SupplyPayment>& payments);
    void addStorage(const QString& name);
    // A record with the id of one in the list (a continued draft) takes its place. A posted
    // inventory also sets each counted ingredient's stock to its count, stored as an increment of
    // the difference (a sale booked on another register meanwhile is not undone), in one batch
    // with the record.
    void addInventoryCheck(const QVariantMap& inventory, const QList<IngredientQty>& counted = {});
    // Writes only the name and phone onto the supplier with this id; false when it is gone.
    bool updateSupplierContact(qint64 id, const QString& name, const QString& phone);
    void addProcessing(const QString& date, const Ingredient& source, const Ingredient& target, double sourceQty,
                       double outputQty);
    // Lowers the stock of each item (not below 0); the write-off record, when given, is put
    // first in the list and stored in one batch with the stock changes.
    void writeOff(const QList<IngredientQty>& items, const std::optional<QVariantMap>& record = std::nullopt);

    // --- Halls and tables -------------------------------------------------------------------

    void addHall(const QString& name);
    void renameHall(const Hall& hall, const QString& name);
    void removeHall(qint64 id);
    void addTable(qint64 hallId, const QString& name, qint64 seats, qint64 hourlyRate = 0);
    void updateTable(const RestTable& table, qint64 hallId, std::optional<QString> name, qint64 seats,
                     std::optional<qint64> hourlyRate = std::nullopt);
    void removeTable(qint64 id);

    // --- Clients and loyalty ----------------------------------------------------------------

    // Stores the new client create-only; when another register took its id it is stored under
    // the next free one, and clientStored says so.
    void addClient(const Client& client);
    // True for a client added here whose store has not yet confirmed its id (same id and name).
    bool isClientAwaitingStore(const Client& client) const;
    void saveClientProfile(const Client& client);
    void removeClient(qint64 id);
    void addClientGroup(const ClientGroup& group);
    // Writes the group's edited fields over the one with its id; false (nothing written) when
    // that group is gone.
    bool updateClientGroup(const ClientGroup& group);
    void setLoyalty(std::optional<qint64> earn, std::optional<qint64> maxPay, std::optional<qint64> welcomeBonus);
    void addPromotion(const QVariantMap& promotion);
    void updatePromotionAt(int index, const QVariantMap& promotion);

    // --- Money and settings -----------------------------------------------------------------

    void addAccount(const Account& account);
    // Books the transaction on the account it names, the record and the balance in one batch. An
    // account that no longer exists (removed on another register, say) takes nothing: the
    // refusal's message comes back and nothing changes. A batch the store refuses later is told
    // to `onRefused`.
    std::optional<QString> addTransaction(const TxItem& tx, RefusalReport onRefused = {});
    // Moves the amount from one account to another: one transfer transaction on the source and
    // both balances, in one batch. The refusal's message when an account no longer exists.
    std::optional<QString> addTransfer(const QString& from, const QString& to, qint64 amount, const QString& comment);
    // A whole percent from 0 to 100; anything else is refused (false) and nothing changes.
    bool setServiceFeePct(qint64 percent);
    void setCashShifts(bool on);
    void setCompany(const QString& name, const QString& address);
    void saveUiSettings(const QVariantMap& settings);

    // --- Staff accounts (nothing changes locally; the employees listener brings the result) -

    QCoro::Task<firestore::Error> createEmployee(QString login, QString name, QString password, QString phone,
                                                 QString pin, QString role);
    QCoro::Task<firestore::Error> deleteEmployee(QString uid);
    // Copies the profile of `edited` (name, phone, role, PIN) onto the listed record with its uid
    // (or, without one, its id) and, when a venue is bound, updates just the changed fields of its
    // document, so counters stay and a document removed meanwhile is not recreated. False (and
    // nothing written) when the record is no longer listed.
    bool updateEmployeeProfile(const Employee& edited);
    // Drops a record that has no sign-in account (or any record while no venue is bound).
    void removeEmployeeLocally(const Employee& employee);

    // --- Sale, refund, shift and debt -------------------------------------------------------

    // Stores a completed sale (the receipt with its counters in one batch, and the income
    // transaction). Does nothing while unbound; does not notify.
    void persistSale(const SaleToPersist& sale, Receipt& receipt);
    void clearSaleSyncFailed();
    void consumeStockForSale(const QList<OrderLine>& lines);
    void shiftAddSale(const ShiftAmounts& amounts);
    // Adds a sale to the open shift in memory only. Returns the id of the shift whose counters
    // the sale's own batch must increment: none without an open shift.
    std::optional<qint64> countSaleInShift(const ShiftAmounts& amounts);
    void shiftReverseSale(const ShiftAmounts& amounts);
    // False when the receipt was refunded already. The refund's expense transactions, when
    // given, are recorded and stored in one batch with every counter the refund takes back.
    bool refundSale(Receipt& receipt, QList<TxItem> expenses = {});
    // The amount taken (0 when nothing is taken).
    qint64 repayClientDebt(Client& client, qint64 amount);
    void shiftAddDebtRepaid(qint64 amount);
    Shift openShift(qint64 openingCash);
    // True while a shift opened here waits for the store to confirm its new record (in cloud
    // mode, for the server), or its held takings are not yet all on it. What sales add to it
    // meanwhile is held in the store, written in each sale's own batch.
    bool isShiftRecordPending() const { return _heldShift.has_value() || !_settlingHeldShifts.isEmpty(); }
    // Closes the open shift. A counted-cash difference is booked on "Денежный ящик"; when it
    // cannot be (no such account, or the store refuses), the shift still closes and
    // `onDifferenceUnbooked` hears why.
    std::optional<Shift> closeShift(qint64 countedCash, RefusalReport onDifferenceUnbooked = {});

    VenueRecords& records() override { return *this; }
    void notifyListeners() override { emit changed(); }
    // Takes up the takings an earlier run held for shifts whose records it could not confirm.
    void venueListsLoaded(const QString& cafeId) override { _resumeHeldShifts(cafeId); }

    // ===== Session: restore, sign-in, registration, lock, device switches ==================
    // (app_state_session.cpp). The flows report through authError/authBusy and their result:
    // the signed-in employee's name, or none.

    void setSessionTimeLimits(SessionTimeLimits limits) { _sessionLimits = std::move(limits); }
    // The preferences file (INI); empty: the application's default preferences.
    void setPreferencesFile(const QString& path) { _preferencesFile = path; }

    // Open-check writes of this register that the server has not answered yet, by document key,
    // kept in the device preferences for the bound venue so that a run after a restart finds
    // what an earlier run queued: each entry holds "device" (the run), "rev" and "content".
    void noteUnansweredCheckWrite(const QString& key, const QVariantMap& entry);
    void forgetUnansweredCheckWrite(const QString& key);
    QMap<QString, QVariantMap> unansweredCheckWrites() const;

    QCoro::Task<void> restoreSession();
    // Finds the user's venue and binds it; the failure of a step comes back.
    QCoro::Task<firestore::Error> _bootstrapForUid(QString uid, std::optional<QString> signInName);
    QCoro::Task<std::optional<QString>> loginByEmail(QString email, QString password);
    QCoro::Task<std::optional<QString>> loginByStaffCode(QString login, QString code, QString password);
    // Registers a new owner with a new venue and binds it.
    QCoro::Task<std::optional<QString>> registerCafe(QString cafeName, QString email, QString ownerName,
                                                     QString password, QString pin);
    std::optional<QString> loginByPin(const QString& pin);
    // None when the e-mail was sent, else the error text.
    QCoro::Task<std::optional<QString>> resetPassword(QString email);
    static QString _mapAuthError(const AuthError& error);
    QCoro::Task<void> logout();
    void lock();
    QCoro::Task<void> loadKassaPrefs();
    // A value kept in this device's preferences (outlives the program); invalid when absent.
    QVariant devicePreference(const QString& key) const;
    void setDevicePreference(const QString& key, const QVariant& value);
    void setHourlyRentEnabled(bool value);
    void setAskGuests(bool value);
    QCoro::Task<void> _setWasSignedIn(bool value);
    QCoro::Task<void> _saveKassaPref(QString key, bool value);

    // ===== End of session =================================================================

signals:
    // "Notify listeners": something in the state changed.
    void changed();
    // A venue was bound after a sign-in; background work that follows a sign-in (the update
    // check) starts on it.
    void venueBound();
    // A client added here is stored under `storedId` (another register may have taken `localId`).
    void clientStored(qint64 localId, qint64 storedId);

private:
    // The entry of `list` with the record's id; null when the list holds none.
    template <class T>
    static T* _entryById(QList<T>& list, qint64 id)
    {
        for (T& entry : list)
            if (entry.id == id)
                return &entry;
        return nullptr;
    }
    Account* _cashBox();
    // The first account with exactly that name.
    Account* _accountNamed(const QString& name);
    Account* _nonCashAccount();
    // The stock movements of the sold lines by their recipes, in kilos/litres or pieces.
    QList<StockConsumption> _consumptionOf(const QList<OrderLine>& lines) const;
    QCoro::Task<void> _watchSaleBatch(QCoro::Task<firestore::Error> batch, Receipt receipt);
    bool _bound() const;
    // Changes this venue's entries of the unanswered open-check writes; stored only on a change.
    void _editUnansweredCheckWrites(const std::function<void(QVariantMap& venue)>& edit);
    // Commits a booking's batch without waiting; a refusal is logged with `what` and told to
    // `onRefused` in Russian.
    void _commitBooking(BookingBatch& booking, const QString& what, RefusalReport onRefused = {});
    // Adds (sign 1) or takes back (sign -1) a sale in the open shift's memory; the id whose stored
    // counters must follow, as countSaleInShift.
    std::optional<qint64> _changeShift(const ShiftAmounts& amounts, qint64 sign);
    // Adds a repayment to the open shift's memory; the id whose stored counter must follow.
    std::optional<qint64> _addDebtRepaidInShift(qint64 amount);
    // Creates the record of a shift opened here (create-only, with this register's claim, under
    // the next free id when another register took its id) and moves its held takings onto it.
    // Runs again after every binding for the shifts whose takings are still held (`opened` none:
    // read from them).
    QCoro::Task<void> _settleHeldShift(QString cafeId, QString key, std::optional<Shift> opened);
    void _resumeHeldShifts(const QString& cafeId);
    // Books on the shift's counters: held while its record is not confirmed, else directly.
    void _bookOnShift(qint64 shiftId, const QMap<QString, qint64>& amounts, const QVariantMap& fields);
    void _setHeldShiftKept(const QString& cafeId, const QString& key, bool kept);
    // The key of the held takings that bookings on this shift go to while its record is not
    // confirmed; none once they go straight to the shift.
    std::optional<QString> _heldTakingsOf(qint64 shiftId) const;
    // Stores a new record create-only; when another register took its id the record moves to the
    // next free one, and the list's refill from the store shows it there.
    // `onStored` hears the id it was stored under (its own when it was not stored).
    void _createRecord(const QString& collection, qint64 id, std::function<QVariantMap(qint64)> dataFor,
                       std::function<void(qint64)> onStored = {});
    // Writes the fields of `after` that differ from `before`, leaving out the counters that sales
    // and supplies change by increments; nothing when the record is no longer listed.
    void _updateChanged(const QString& collection, const QString& docId, const QVariantMap& before,
                        const QVariantMap& after, const QStringList& counters);

    PlatformServices _services;
    Clock _clock;
    MicroClock _microClock;
    // The date the day's figures were built for, and the watch that notices the next one.
    QDate _figuresDate;
    QTimer* _dayWatch = nullptr;
    FirestoreRepository* _repo = nullptr;
    // The open shift opened here while its record is not confirmed: the key of its held takings
    // and the id its record is being created under.
    struct HeldShift {
        QString key;
        qint64 shiftId = 0;
    };
    std::optional<HeldShift> _heldShift;
    QSet<QString> _settlingHeldShifts;  // keys whose takings are not yet all on their shift
    // Clients added here, by local id, until the store confirms where they went.
    QMap<qint64, Client> _clientsAwaitingStore;
    AuthService* _auth = nullptr;

    // ===== Session (app_state_session.cpp) ================================================
    // Every sign-in attempt (and every logout) takes the next number; only the newest attempt
    // may bind, so a binding that completes after its time limit cannot join a retry.
    bool _isNewestAttempt(quint64 attempt) const { return attempt == _signInAttempt; }
    // A sign-in flow starts busy with no error and takes the next attempt number; it ends with
    // its error (or none) and answers the signed-in employee's name.
    quint64 _beginSignIn();
    std::optional<QString> _finishSignIn(std::optional<QString> error);
    QCoro::Task<firestore::Error> _bindForAttempt(QString uid, std::optional<QString> signInName, quint64 attempt);
    QCoro::Task<firestore::Error> _bindVenue(QString cafeId, quint64 attempt);
    std::unique_ptr<QSettings> _preferences() const;
    // Signs the account in with this password and answers its id when a registration left it
    // without a venue; otherwise signs it out again and answers none.
    QCoro::Task<std::optional<QString>> _ownerWithoutVenue(QString email, QString password);
    // No venue bound, nobody signed in to the register, no venue information kept.
    void _unbind();
    static QVariantMap _defaultCafeInfo();
    void _writeSwitchesToCafe();

    SessionTimeLimits _sessionLimits;
    QString _preferencesFile;
    quint64 _signInAttempt = 0;
    bool _bindingInFlight = false;
    SettleNotice _bindingSettled;
    // ===== End of session =================================================================
};

// The short Russian name of the date's weekday ("Пн" … "Вс").
QString weekdayName(const QDate& date);

// A date-time as day.month hours:minutes, two digits each ("05.03 09:07").
QString shortDateTime(const QDateTime& moment);
