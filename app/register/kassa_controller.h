#pragma once

// KassaController: the model of one register screen. It holds the open checks of this register
// with the active one, the numbering of checks and receipts, and the cashier who unlocked it, and
// performs every operation of the register screens on checks and lines. `changed()` stands for
// "notify listeners": the screens rebuild on it, and every notification also restarts the 400 ms
// save of the open checks to the venue's database (see OpenCheckSync), so all registers of the
// venue see the same open checks.
//
// Checks and lines are values; screens keep a check's id (CheckDoc::id) or a line's id
// (CheckLine::lineId) and the controller finds them again, because a merge of another register's
// copy may replace, reorder or remove them at any moment between two operations.

#include "app/register/check_doc.h"
#include "app/register/debounce_timer.h"
#include "app/register/open_check_list.h"
#include "app/register/open_check_sync.h"
#include "app/register/sale_completion.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <memory>
#include <optional>

class AppState;

class KassaController : public QObject {
    Q_OBJECT
public:
    // The delay between the last change and the save of the open checks.
    static constexpr int kSaveDelayMs = 400;

    // `saveTimer` replaces the 400 ms timer of the open-check save (tests fire it by hand).
    KassaController(AppState& app, bool requirePin, std::unique_ptr<DebounceTimer> saveTimer = nullptr,
                    QObject* parent = nullptr);
    // Disposes of the controller when that has not happened yet.
    ~KassaController() override;

    AppState& app() const { return _app; }
    const std::optional<Employee>& cashier() const { return _cashier; }
    const QList<CheckDoc>& checks() const { return _list.checks; }
    int activeIndex() const { return _list.activeIndex; }
    // The list is never empty.
    const CheckDoc& activeCheck() const { return _list.checks[_list.activeIndex]; }
    // For the editors that change a check's comment or a line's quantity in place; they call
    // notifyListeners() afterwards.
    CheckDoc& activeCheck() { return _list.checks[_list.activeIndex]; }
    // The open check with that id, or null when it is no longer open.
    const CheckDoc* check(CheckId id) const;
    CheckDoc* check(CheckId id);
    qint64 nextCheckNumber() const { return _list.nextCheckNumber; }
    qint64 nextOrderNumber() const { return _nextOrderNumber; }
    bool isDisposed() const { return _disposed; }

    // --- Checks ------------------------------------------------------------------------------

    // Appends a new empty check with the next number and makes it active.
    void newCheck();
    // Makes the check at the index (clamped to the list) active.
    void switchCheck(int index);
    // Activates the table's open check (only its guest count changes), or makes the active check
    // that table's check, starting a new one when the active check has lines or a table.
    void openTable(qint64 guests, qint64 hallId, qint64 tableId);
    // Makes the active check (or a new one, by the same rule) a takeaway check.
    void startTakeaway();
    bool isTableOccupied(qint64 tableId) const;
    // The amount due of the first open check at the table; 0 when there is none.
    qint64 tableDue(qint64 tableId) const;

    // --- Lines of the active check -------------------------------------------------------------

    // One more unit: the line of that product and modification grows, or a new line follows.
    void addProduct(const Product& product, std::optional<QString> modification = std::nullopt);
    // Adds the delta to the line's quantity; removes the line at 0 or below. A line that is no
    // longer on the active check, or a delta that is not a finite number, changes nothing.
    void changeQty(const QString& lineId, double delta);
    void removeLine(const QString& lineId);
    // An empty text clears the comment.
    void setLineComment(const QString& lineId, const QString& text);
    // Removes every line, the client and the comment of the active check.
    void clearActive();
    // The same for the check with that id (the one a menu or dialog was opened for); false, and
    // nothing changed, when that check is no longer open.
    bool clearCheck(CheckId checkId);
    // Sets the comment of the check with that id (an empty text clears it); false when that
    // check is no longer open.
    bool setCheckComment(CheckId checkId, const QString& text);
    // A client created here and not yet confirmed by the store is followed to the id it is
    // stored under (another register may have taken its id meanwhile).
    void attachClient(const Client& client);
    void detachClient();

    // --- Pricing of the active check -----------------------------------------------------------

    qint64 discountPct() const;
    qint64 discountAmount() const;
    qint64 bonusCapFor(const CheckDoc& check, qint64 entered) const;
    static QString qtyStr(double qty) { return ::qtyStr(qty); }

    // --- Cashier -------------------------------------------------------------------------------

    // The first active employee with that PIN becomes the cashier and the current employee; the
    // name, or none when nobody matches.
    std::optional<QString> tryLogin(const QString& pin);
    void lock();

    // --- Payment -------------------------------------------------------------------------------

    // Completes the payment of the check with that id (the one the payment screen opened): books
    // the sale, stores it through AppState::persistSale, and removes the check here and in the
    // database. None, and nothing changed, when that check is no longer open (paid or voided on
    // another register meanwhile) or has no lines.
    std::optional<Receipt> completePayment(CheckId checkId, qint64 change, const Tenders& tenders,
                                           const QString& paymentLabel, qint64 due);
    // Closes the check with that id without payment: records it in "voidedChecks" when it is
    // worth keeping and removes it. False when the check is no longer open.
    bool closeWithoutPay(CheckId checkId);

    // --- Notification and lifetime -------------------------------------------------------------

    // Notifies the listeners, then restarts the open-check save.
    void notifyListeners();
    // Writes the pending save, then stops: no save, merge or notification afterwards.
    void dispose();

signals:
    void changed();

private:
    void _onAppChanged();
    // The client created here as `localId` was stored as `storedId`: the checks it was attached
    // to name it by that id from now on.
    void _followStoredClient(qint64 localId, qint64 storedId);
    void _mergeRemote(bool notify);
    void _scheduleSave();
    void _flushSaves();
    void _syncNextOrder(bool everyReceipt = false);
    // Starts a new check first when the active one has lines or a table.
    void _reuseOrStartCheck();
    CheckDoc _newCheckDoc(qint64 number) const;
    // Removes the check at the index with its document; a new check 1 when none remains.
    void _removeCheckAt(int index);

    AppState& _app;
    std::optional<Employee> _cashier;
    OpenCheckList _list;
    qint64 _nextOrderNumber = 1;
    std::unique_ptr<DebounceTimer> _saveTimer;
    OpenCheckSync _sync;
    qint64 _seenOpenChecksRev = -1;
    bool _disposed = false;
    QMetaObject::Connection _appConnection;
    QMetaObject::Connection _storedClientConnection;
    // Checks holding a client created here whose stored id is not known yet, with its local id.
    QHash<CheckId, qint64> _clientsAwaitingStore;
};
