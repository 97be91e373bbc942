/*
 * Edits to the open checks run here on values held in one list, and a finished edit goes through
 * notifyListeners(), which tells the screens and restarts the delayed save. Changes also arrive
 * from outside: AppState signals and the sync's callback lead to a merge or a client refresh on
 * the same list. Because any notification may replace or remove checks, the payment code works on
 * a copy and looks the check up again by id. The list must hold at least one check whenever
 * activeCheck() is used, so the constructor and both closing paths refill it. After dispose(),
 * saves, merges and reactions to AppState stop.
 */
#include "app/register/kassa_controller.h"

#include "app/state/app_state.h"

#include <cmath>
#include <utility>

KassaController::KassaController(AppState& app, bool requirePin, std::unique_ptr<DebounceTimer> saveTimer,
                                 QObject* parent)
    : QObject(parent),
      _app(app),
      _saveTimer(saveTimer ? std::move(saveTimer) : std::make_unique<QtDebounceTimer>(kSaveDelayMs)),
      _sync(app)
{
    // The first check must exist before signals are connected or anything is merged, since
    // activeCheck() indexes the list without a guard.
    _list.checks.append(_newCheckDoc(1));
    _list.activeIndex = 0;
    _list.nextCheckNumber = 2;

    // With a PIN required and the session still locked, the cashier stays empty until tryLogin()
    // finds a match.
    if (!requirePin || _app.sessionUnlocked)
        _cashier = _app.currentEmployee;
    // A venue without employee records opens the register for the signed-in user.
    if (!_cashier && _app.employeesLoaded && _app.employees.isEmpty() && _app.currentEmployee) {
        _cashier = _app.currentEmployee;
        _app.sessionUnlocked = true;
    }
    _syncNextOrder(true);
    // The sync receives a lookup by key instead of a pointer, because a CheckDoc's address lasts
    // only until the list changes. Null tells it that the check has left the list.
    _sync.setCheckAccess(
        [this](const QString& key) -> CheckDoc* {
            for (CheckDoc& check : _list.checks)
                if (check.key == key)
                    return &check;
            return nullptr;
        },
        [this] {
            // The merge is told not to notify because the next call does so in any case; passing
            // true could notify twice.
            _mergeRemote(false);
            notifyListeners();
        });
    _appConnection = connect(&_app, &AppState::changed, this, &KassaController::_onAppChanged);
    _storedClientConnection = connect(&_app, &AppState::clientStored, this, &KassaController::_followStoredClient);
    // Recorded before the merge below, so the next AppState change with the same revision does not
    // merge again. That merge is silent: nobody can be connected to changed() during construction.
    _seenOpenChecksRev = _app.openChecksRev;
    _mergeRemote(false);
}

KassaController::~KassaController()
{
    dispose();
}

const CheckDoc* KassaController::check(CheckId id) const
{
    return const_cast<KassaController*>(this)->check(id);
}

CheckDoc* KassaController::check(CheckId id)
{
    return _list.find(id);
}

CheckDoc KassaController::_newCheckDoc(qint64 number) const
{
    return CheckDoc(number, _app.now());
}

// --- Checks ----------------------------------------------------------------------------------

void KassaController::newCheck()
{
    _list.checks.append(_newCheckDoc(_list.nextCheckNumber));
    _list.nextCheckNumber += 1;
    _list.activeIndex = int(_list.checks.size()) - 1;
    notifyListeners();
}

void KassaController::switchCheck(int index)
{
    if (_list.checks.isEmpty())
        return;
    _list.activeIndex = index;
    _list.clampActive();
    notifyListeners();
}

// A check without lines and without a table is reused, so opening a table from a fresh check 1
// keeps number 1, while a check with one line stays as it is and a new one follows. A client or
// comment already on a reused check remains on it.
void KassaController::_reuseOrStartCheck()
{
    const CheckDoc& active = activeCheck();
    if (!active.lines.isEmpty() || active.tableId) {
        _list.checks.append(_newCheckDoc(_list.nextCheckNumber));
        _list.nextCheckNumber += 1;
        _list.activeIndex = int(_list.checks.size()) - 1;
    }
}

void KassaController::openTable(qint64 guests, qint64 hallId, qint64 tableId)
{
    for (int i = 0; i < _list.checks.size(); ++i) {
        // The table id alone decides; the hall is not compared. A check without a table has an
        // empty optional, which equals no id.
        if (_list.checks[i].tableId == tableId) {
            // The table's check: rent keeps counting from the first opening.
            _list.activeIndex = i;
            _list.checks[i].guests = guests;
            notifyListeners();
            return;
        }
    }
    _reuseOrStartCheck();
    CheckDoc& active = activeCheck();
    active.orderType = kDineIn;
    active.hallId = hallId;
    active.tableId = tableId;
    active.guests = guests;
    active.seatedAt = _app.now();
    notifyListeners();
}

void KassaController::startTakeaway()
{
    _reuseOrStartCheck();
    CheckDoc& active = activeCheck();
    active.orderType = kTakeaway;
    active.hallId.reset();
    active.tableId.reset();
    active.guests = 0;
    active.seatedAt.reset();
    notifyListeners();
}

bool KassaController::isTableOccupied(qint64 tableId) const
{
    for (const CheckDoc& check : _list.checks)
        if (check.tableId == tableId)
            return true;
    return false;
}

qint64 KassaController::tableDue(qint64 tableId) const
{
    for (const CheckDoc& check : _list.checks)
        if (check.tableId == tableId)
            return check.dueFor(_app);
    return 0;
}

// --- Lines -----------------------------------------------------------------------------------

void KassaController::addProduct(const Product& product, std::optional<QString> modification)
{
    CheckDoc& active = activeCheck();
    for (CheckLine& line : active.lines) {
        // Two empty modifications count as equal. The line that grows keeps the product copy it
        // was created with, and its comment does not stop the merge: adding the same product to a
        // commented line of 2 gives 3.
        if (line.product.id == product.id && line.modification == modification) {
            line.qty += 1;
            notifyListeners();
            return;
        }
    }
    CheckLine line;
    line.product = product;
    line.qty = 1;
    line.modification = std::move(modification);
    line.lineId = newLineId();
    active.lines.append(line);
    notifyListeners();
}

void KassaController::changeQty(const QString& lineId, double delta)
{
    CheckDoc& active = activeCheck();
    CheckLine* line = active.line(lineId);
    // Infinity would otherwise remain as a quantity, and NaN would remove the line through the
    // test below.
    if (!line || !std::isfinite(delta))
        return;
    line->qty += delta;
    // A line at 1.5 changed by -1.5 reaches 0 and goes; at 0.5 it would stay. The line pointer
    // must not be used after the removal.
    if (!(line->qty > 0))
        active.lines.removeIf([&](const CheckLine& l) { return l.lineId == lineId; });
    notifyListeners();
}

void KassaController::removeLine(const QString& lineId)
{
    CheckDoc& active = activeCheck();
    if (active.lines.removeIf([&](const CheckLine& l) { return l.lineId == lineId; }) == 0)
        return;
    notifyListeners();
}

void KassaController::setLineComment(const QString& lineId, const QString& text)
{
    CheckLine* line = activeCheck().line(lineId);
    if (!line)
        return;
    line->comment = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    notifyListeners();
}

void KassaController::clearActive()
{
    clearCheck(activeCheck().id());
}

bool KassaController::clearCheck(CheckId checkId)
{
    CheckDoc* cleared = check(checkId);
    if (!cleared)
        return false;
    // Only the contents go: the check stays open with its number, table, guests and seating time,
    // so rent is still counted from the first opening.
    cleared->lines.clear();
    cleared->client.reset();
    cleared->clientId.reset();
    cleared->comment.reset();
    notifyListeners();
    return true;
}

bool KassaController::setCheckComment(CheckId checkId, const QString& text)
{
    CheckDoc* commented = check(checkId);
    if (!commented)
        return false;
    commented->comment = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    notifyListeners();
    return true;
}

void KassaController::attachClient(const Client& client)
{
    CheckDoc& active = activeCheck();
    active.client = client;
    active.clientId = client.id;
    // The map holds one entry per check, so attaching another client replaces or drops the earlier
    // wait. Detaching leaves the entry behind; _followStoredClient compares ids before it touches
    // the check and then erases it.
    if (_app.isClientAwaitingStore(client))
        _clientsAwaitingStore.insert(active.id(), client.id);
    else
        _clientsAwaitingStore.remove(active.id());
    notifyListeners();
}

void KassaController::detachClient()
{
    CheckDoc& active = activeCheck();
    active.client.reset();
    active.clientId.reset();
    notifyListeners();
}

// --- Pricing ---------------------------------------------------------------------------------

qint64 KassaController::discountPct() const
{
    return activeCheck().discountPctFor(_app);
}

qint64 KassaController::discountAmount() const
{
    return activeCheck().discountAmountFor(_app);
}

qint64 KassaController::bonusCapFor(const CheckDoc& check, qint64 entered) const
{
    return ::bonusCapFor(check, entered, _app);
}

// --- Cashier ---------------------------------------------------------------------------------

std::optional<QString> KassaController::tryLogin(const QString& pin)
{
    for (const Employee& employee : std::as_const(_app.employees)) {
        if (employee.active && employee.matchesPin(pin)) {
            const Employee found = employee;  // the list may be refilled by the notification
            // Cashier, current employee and unlocked flag are set before either notification, so
            // listeners never see a half-finished login.
            _cashier = found;
            _app.currentEmployee = found;
            _app.sessionUnlocked = true;
            _app.notifyListeners();
            notifyListeners();
            return found.name;
        }
    }
    return std::nullopt;
}

void KassaController::lock()
{
    // The app's current employee is left in place; closeWithoutPay() falls back on it when no
    // cashier is set.
    _cashier.reset();
    _app.sessionUnlocked = false;
    notifyListeners();
}

// --- Payment ---------------------------------------------------------------------------------

void KassaController::_syncNextOrder(bool everyReceipt)
{
    // The list is newest first and the receipts listener keeps the largest number it brought, so
    // a sale reads two numbers; only the register's opening goes through every receipt.
    qint64 largest = std::max(_app.largestReceiptId, _app.receipts.isEmpty() ? 0 : _app.receipts.first().id);
    if (everyReceipt) {
        for (const Receipt& receipt : std::as_const(_app.receipts))
            largest = std::max(largest, receipt.id);
    }
    // The number only moves up: with a largest receipt of 41, a next number of 40 becomes 42,
    // while 45 stays 45.
    if (largest >= _nextOrderNumber)
        _nextOrderNumber = largest + 1;
}

std::optional<Receipt> KassaController::completePayment(CheckId checkId, qint64 change, const Tenders& tenders,
                                                        const QString& paymentLabel, qint64 due)
{
    const CheckDoc* paid = check(checkId);
    if (_disposed || !paid || !paid->isPayableFor(_app))
        return std::nullopt;
    const CheckDoc sold = *paid;  // the list may change while the state notifies

    // Must come before the number is read, so that a receipt brought in meanwhile does not share
    // its number with this sale. The number is then used up before anything is notified.
    _syncNextOrder();
    const qint64 receiptId = _nextOrderNumber;
    _nextOrderNumber += 1;
    const Receipt receipt = bookSale(_app, sold, _cashier, SalePayment{change, tenders, paymentLabel, due}, receiptId);
    _app.notifyListeners();

    // The notification above can run a merge that removes or moves the check, so the earlier
    // pointer is not reused. The remote delete reads the document and therefore precedes its
    // removal from the list.
    if (CheckDoc* stillOpen = check(checkId)) {
        _sync.deleteRemote(*stillOpen);
        _list.checks.removeAt(_list.indexOf(checkId));
    }
    if (_list.checks.isEmpty()) {
        // Paying the last open check restarts the numbering: this one is 1 and the next is 2.
        _list.checks.append(_newCheckDoc(1));
        _list.nextCheckNumber = 2;
    }
    _list.activeIndex = 0;
    notifyListeners();
    return receipt;
}

bool KassaController::closeWithoutPay(CheckId checkId)
{
    CheckDoc* voided = check(checkId);
    if (_disposed || !voided)
        return false;
    // The record of the voided check is made while the document is still in the list; the pointer
    // is invalid once the check is removed.
    if (_sync.venueBound() && OpenCheckSync::persistWorthy(*voided)) {
        const std::optional<Employee>& who = _cashier ? _cashier : _app.currentEmployee;
        _sync.saveVoided(*voided, voided->dueFor(_app), who ? who->uid : std::nullopt, who ? who->name : QString());
    }
    _sync.deleteRemote(*voided);
    _list.checks.removeAt(_list.indexOf(checkId));
    if (_list.checks.isEmpty())
        _list.checks.append(_newCheckDoc(1));  // the next new check keeps its number
    _list.activeIndex = 0;
    notifyListeners();
    return true;
}

// --- Notification, sync and lifetime ---------------------------------------------------------

void KassaController::notifyListeners()
{
    emit changed();
    _scheduleSave();
}

void KassaController::_scheduleSave()
{
    if (_disposed || !_sync.venueBound())
        return;
    // Each change restarts the wait: with the default timer, edits at 0 and 300 ms give one save
    // at about 700 ms, holding both.
    _saveTimer->start([this] { _flushSaves(); });
}

void KassaController::_flushSaves()
{
    if (_disposed)
        return;
    _sync.flush(_list.checks);
}

void KassaController::_onAppChanged()
{
    if (_disposed)
        return;
    if (_app.openChecksRev != _seenOpenChecksRev) {
        // Stored before merging, so a nested AppState change during the merge does not start
        // another one for the same revision.
        _seenOpenChecksRev = _app.openChecksRev;
        _mergeRemote(true);
    }
    // Checks hold copies of their clients: attach the ones that arrived, follow the changed ones.
    bool refreshed = false;
    for (CheckDoc& check : _list.checks) {
        // The attached copy's id wins over the bare clientId. A check with only a clientId gets
        // its copy here once that client appears in the app's list; until then it is left alone.
        const std::optional<qint64> id = check.client ? std::optional<qint64>(check.client->id) : check.clientId;
        if (!id)
            continue;
        // Until the store says where our new client went, its id may name another register's.
        const auto awaiting = _clientsAwaitingStore.constFind(check.id());
        if (awaiting != _clientsAwaitingStore.cend() && *awaiting == *id)
            continue;
        for (const Client& client : std::as_const(_app.clients)) {
            if (client.id != *id)
                continue;
            // Notifying only on a real difference keeps unrelated AppState changes from rebuilding
            // the screens and postponing the save.
            if (check.client != client) {
                check.client = client;
                refreshed = true;
            }
            break;
        }
    }
    if (refreshed)
        notifyListeners();
}

void KassaController::_followStoredClient(qint64 localId, qint64 storedId)
{
    if (_disposed)
        return;
    bool moved = false;
    for (auto it = _clientsAwaitingStore.begin(); it != _clientsAwaitingStore.end();) {
        if (*it != localId) {
            ++it;
            continue;
        }
        // The check may have been closed since, which gives null; its entry is then just erased.
        CheckDoc* check = _list.find(it.key());
        const std::optional<qint64> id = check && check->client ? std::optional<qint64>(check->client->id)
                                                                 : (check ? check->clientId : std::nullopt);
        // The check follows only if it still holds the client under the local id. For example, a
        // client attached as 12 and stored as 15 moves the check to 15, but a check since given
        // client 7 keeps 7. When both ids are equal, erasing the entry is enough, and
        // _onAppChanged() refreshes the copy again.
        if (check && id == localId && storedId != localId) {
            Client stored = check->client.value_or(Client{});
            stored.id = storedId;
            // The listed client is preferred as the fuller copy; if it is not in the list yet, the
            // check's own copy carries on under the new id.
            for (const Client& listed : std::as_const(_app.clients))
                if (listed.id == storedId)
                    stored = listed;
            check->client = stored;
            check->clientId = storedId;
            moved = true;
        }
        it = _clientsAwaitingStore.erase(it);
    }
    if (moved)
        notifyListeners();
}

void KassaController::_mergeRemote(bool notify)
{
    if (_disposed)
        return;
    // The merge runs whatever `notify` says; the flag only decides whether a reported change is
    // announced.
    if (_sync.merge(_list) && notify)
        notifyListeners();
}

void KassaController::dispose()
{
    // Makes a second call harmless, as when the destructor follows an explicit dispose().
    if (_disposed)
        return;
    // An edit of the last 400 ms is written before the register goes away.
    if (_saveTimer->isPending()) {
        _saveTimer->stop();
        _flushSaves();
    }
    // Set only after the flush, because _flushSaves() does nothing once the controller is
    // disposed.
    _disposed = true;
    disconnect(_appConnection);
    disconnect(_storedClientConnection);
}
