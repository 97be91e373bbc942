// The money side of the register: storing a sale, taking one back, cash shifts and debt
// repayments.
#include "app/state/app_state.h"

#include "app/data/serializers.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"

#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace {

// Keeps the register's in-memory state and the stored documents in step as money moves. A sale
// goes to the store as one batch in persistSale, refunds and debt repayments gather their changes
// in a BookingBatch, and smaller shift changes go through _bookOnShift. These paths share
// currentShift, the transactions list and _heldShift, which is set while the open shift's record
// is not yet confirmed. Meanwhile takings are written under a held key and then moved, so code
// that books on a shift has to check for a held one first. openShift starts _settleHeldShift,
// which claims a number for the record and moves over what is still held.
const QString kRefunded = QStringLiteral("Возврат");

// The list entry that stands for the receipt: the same document, or for a receipt not yet
// stored, the same number without a document.
Receipt* receiptEntry(QList<Receipt>& receipts, const Receipt& receipt)
{
    for (Receipt& entry : receipts) {
        // The caller may pass an element of this very list. Callers compare the returned address
        // with their own argument to tell whether a copy has to be synchronised.
        if (&entry == &receipt)
            return &entry;
        // A stored receipt matches by document id alone, so an unsaved receipt number 12 never
        // matches a stored receipt that also has number 12.
        if (receipt.docId ? entry.docId == receipt.docId : (!entry.docId && entry.id == receipt.id))
            return &entry;
    }
    return nullptr;
}

// Stops at zero instead of going negative: 300 lowered by 500 gives 0.
void lowerNotBelowZero(qint64& value, qint64 by)
{
    value = std::max<qint64>(0, value - by);
}

// What a sale (sign 1) or its reversal (sign -1) adds to a shift's stored counters.
QMap<QString, qint64> shiftCounters(const ShiftAmounts& a, qint64 sign)
{
    // One sale is one check, so "checks" is the sign itself. A 500 sale reversed gives revenue
    // -500 and checks -1.
    return {{QStringLiteral("revenue"), sign * a.revenue}, {QStringLiteral("profit"), sign * a.profit},
            {QStringLiteral("checks"), sign},              {QStringLiteral("cash"), sign * a.cash},
            {QStringLiteral("card"), sign * a.card},       {QStringLiteral("bonus"), sign * a.bonus},
            {QStringLiteral("debt"), sign * a.debt}};
}

}  // namespace

// An explicit split wins over the payment text, and a stored 0 counts as explicit because presence
// is tested, not value. Without a split the whole sum goes to the tender the text names:
// "Наличные" with sum 500 gives cash 500 and card 0. A text that names no known tender gives 0 for
// both.
ReceiptMoney receiptMoney(const Receipt& receipt)
{
    const qint64 sum = receipt.sum;
    ReceiptMoney money;
    money.cash = receipt.payCash ? *receipt.payCash : (receipt.payment.contains(QStringLiteral("Налич")) ? sum : 0);
    // Certificates are counted with card money, so a refund takes them from the non-cash account
    // as well.
    money.card = receipt.payCard ? *receipt.payCard
                                 : (receipt.payment.contains(QStringLiteral("Карт"))
                                            || receipt.payment.contains(QStringLiteral("Сертиф"))
                                        ? sum
                                        : 0);
    return money;
}

// Gives one entry per recipe item per order line without merging, so an ingredient used by two
// dishes appears twice and callers must apply every entry. Products without a recipe and
// ingredients no longer in the list add nothing.
QList<StockConsumption> AppState::_consumptionOf(const QList<OrderLine>& lines) const
{
    QList<StockConsumption> out;
    for (const OrderLine& line : lines) {
        if (!line.product.recipe)
            continue;
        for (const RecipeItem& item : *line.product.recipe) {
            const auto ingredient = std::find_if(ingredients.begin(), ingredients.end(),
                                                 [&](const Ingredient& i) { return i.id == item.ingredientId; });
            if (ingredient == ingredients.end())
                continue;
            // Recipes are in grams or millilitres, stock in kilos or litres, unless counted in pieces.
            const double perUnit = ingredient->unit == QStringLiteral("шт") ? item.brutto : item.brutto / 1000;
            // For an ingredient kept in kilos, a recipe with 18 grams sold twice gives 18 / 1000 *
            // 2 = 0.036.
            const double amount = perUnit * line.qty;
            // A NaN or infinite amount is dropped here, before it can reach the stock figures or
            // the list saved with the receipt.
            if (std::isfinite(amount))
                out.append(StockConsumption{amount, item.ingredientId});
        }
    }
    return out;
}

// Does nothing while no store is bound. It leaves the in-memory shift counters and stock alone;
// countSaleInShift and consumeStockForSale change those.
void AppState::persistSale(const SaleToPersist& sale, Receipt& receipt)
{
    if (!_bound())
        return;
    const QList<StockConsumption> consumption = _consumptionOf(sale.lines);
    // The client, the bonus earned and the consumed stock are what refundSale later reads to undo
    // the sale, so they must be on the receipt before it goes into the batch.
    receipt.clientId = sale.client ? std::optional<qint64>(sale.client->id) : std::nullopt;
    receipt.bonusEarned = sale.bonusEarned;
    QList<QVariantMap> consumed;
    for (const StockConsumption& entry : consumption)
        consumed.append({{QStringLiteral("id"), entry.ingredientId}, {QStringLiteral("amt"), entry.amount}});
    receipt.stockConsumed = consumed;

    // One income entry per money tender, on the account whose balance the tender moves; bonus
    // and debt bring no money in.
    QList<TxItem> ledger;
    const auto income = [&](qint64 amount, const QString& account) {
        TxItem tx;
        // Adding the list size keeps the cash and card entries of one sale apart even if newTxId
        // gives the same value twice.
        tx.id = newTxId() + ledger.size();
        tx.date = shortDateTime(now());
        tx.type = QStringLiteral("доход");
        tx.category = QStringLiteral("Продажи");
        tx.comment = QStringLiteral("Чек №%1 · %2").arg(receipt.id).arg(receipt.payment);
        tx.amount = amount;
        tx.account = account;
        ledger.append(tx);
    };
    if (sale.netCash >= 1)
        income(sale.netCash, QStringLiteral("Денежный ящик"));
    if (sale.card >= 1) {
        const Account* nonCash = _nonCashAccount();
        // The income is recorded even when no non-cash account exists, under this fixed account
        // name.
        income(sale.card, nonCash ? nonCash->name : QStringLiteral("Расчетный счет"));
    }

    std::optional<ShiftIncrement> shift;
    if (sale.shiftId) {
        // The values are positional and nearly all plain integers, so a swapped pair would still
        // compile. The order is revenue, profit, cash, card, bonus, debt, checks, and last the
        // held key.
        shift = ShiftIncrement{*sale.shiftId,  sale.shift.revenue, sale.shift.profit, sale.shift.cash,
                               sale.shift.card, sale.shift.bonus,  sale.shift.debt,   1,
                               std::nullopt};
        // heldIn names the held takings that receive this sale while the shift's own record is
        // unconfirmed. The move at the end of the method depends on it.
        if (_heldShift && _heldShift->shiftId == *sale.shiftId)
            shift->heldIn = _heldShift->key;
    }

    const std::optional<QString> cashierUid = currentEmployee ? currentEmployee->uid : std::nullopt;
    auto batch = repo().completePayment(sale.bonusEarned, sale.bonusPaid, sale.card, sale.netCash, receipt.clientId,
                                        sale.debt, cashierUid, receipt, consumption, shift, &ledger);
    // The receipt now carries its document id; the list's copy must carry the same.
    if (Receipt* entry = receiptEntry(receipts, receipt); entry && entry != &receipt)
        *entry = receipt;
    for (const TxItem& tx : std::as_const(ledger))
        transactions.prepend(tx);
    _watchSaleBatch(std::move(batch), receipt);
    // Held takings go onto the shift where this register's create of it landed, and stay held
    // where it did not.
    if (shift && shift->heldIn)
        repo().moveHeldToShift(*shift->heldIn, shift->shiftId, shiftCounters(sale.shift, 1), {});
}

// Both parameters are taken by value because the coroutine outlives the call in persistSale that
// starts it.
QCoro::Task<void> AppState::_watchSaleBatch(QCoro::Task<firestore::Error> batch, Receipt receipt)
{
    // Becomes null if the AppState is destroyed during the wait, so it must be tested before any
    // member is used.
    QPointer<AppState> self(this);
    // With the store's durable queue an offline batch simply stays pending; only a refused batch
    // comes back with an error.
    const firestore::Error error = co_await std::move(batch);
    if (!self || error.ok())
        co_return;
    qWarning().noquote() << "persistSale batch failed: " + error.toString();
    // Stays set until clearSaleSyncFailed is called; a later successful sale does not reset it.
    saleSyncFailed = true;
    notifyListeners();
    // The sale is never lost: the receipt is stored alone under the same document id.
    repo().saveReceipt(receipt);
    notifyListeners();
}

void AppState::clearSaleSyncFailed()
{
    saleSyncFailed = false;
    notifyListeners();
}

// Lowers the in-memory stock only; persistSale passes the same consumption to the store. Stock
// stops at zero, so 0.02 less 0.036 leaves 0.
void AppState::consumeStockForSale(const QList<OrderLine>& lines)
{
    for (const StockConsumption& entry : _consumptionOf(lines)) {
        if (Ingredient* ingredient = _entryById(ingredients, entry.ingredientId))
            ingredient->stock = std::max(0.0, ingredient->stock - entry.amount);
    }
}

// Changes the open shift in memory and returns its id, which tells the caller where to book the
// same change in the store. With no open shift nothing changes, and the empty result makes callers
// skip the booking.
std::optional<qint64> AppState::_changeShift(const ShiftAmounts& a, qint64 sign)
{
    if (!currentShift)
        return std::nullopt;
    Shift& shift = *currentShift;
    shift.revenue += sign * a.revenue;
    shift.profit += sign * a.profit;
    shift.cash += sign * a.cash;
    shift.card += sign * a.card;
    shift.bonus += sign * a.bonus;
    shift.debt += sign * a.debt;
    shift.checks += sign;
    return shift.id;
}

// Counts in memory only, for a sale whose stored counters travel in persistSale's batch.
// shiftAddSale also books them in the store, so using both for one sale would count it twice.
std::optional<qint64> AppState::countSaleInShift(const ShiftAmounts& a)
{
    return _changeShift(a, 1);
}

// The amounts are added to the stored counters, while the fields replace stored values. Either may
// be empty.
void AppState::_bookOnShift(qint64 shiftId, const QMap<QString, qint64>& amounts, const QVariantMap& fields)
{
    if (!_bound())
        return;
    if (_heldShift && _heldShift->shiftId == shiftId) {
        // The amounts are added to the held takings first and then offered to the shift's record.
        // If the move is refused they stay held, and _settleHeldShift moves them later.
        repo().addToHeldShift(_heldShift->key, amounts, fields);
        repo().moveHeldToShift(_heldShift->key, shiftId, amounts, fields);
        return;
    }
    if (!amounts.isEmpty()) {
        const auto at = [&](const char* key) { return amounts.value(QLatin1String(key)); };
        // A map holding debtRepaid takes this branch alone and its other counters are not read, so
        // a repayment and a sale need separate calls. In the sale branch an absent counter counts
        // as 0.
        if (amounts.contains(QStringLiteral("debtRepaid")))
            repo().addShiftDebtRepaid(shiftId, at("debtRepaid"));
        else
            repo().addShiftSale(shiftId, at("revenue"), at("profit"), at("cash"), at("card"), at("bonus"), at("debt"),
                                at("checks"));
    }
    if (!fields.isEmpty())
        repo().updateFields(QStringLiteral("shifts"), QString::number(shiftId), fields);
}

void AppState::shiftAddSale(const ShiftAmounts& a)
{
    if (const std::optional<qint64> shiftId = _changeShift(a, 1))
        _bookOnShift(*shiftId, shiftCounters(a, 1), {});
}

void AppState::shiftReverseSale(const ShiftAmounts& a)
{
    if (const std::optional<qint64> shiftId = _changeShift(a, -1))
        _bookOnShift(*shiftId, shiftCounters(a, -1), {});
}

std::optional<qint64> AppState::_addDebtRepaidInShift(qint64 amount)
{
    if (!currentShift)
        return std::nullopt;
    currentShift->debtRepaid += amount;
    return currentShift->id;
}

void AppState::shiftAddDebtRepaid(qint64 amount)
{
    if (const std::optional<qint64> shiftId = _addDebtRepaidInShift(amount))
        _bookOnShift(*shiftId, {{QStringLiteral("debtRepaid"), amount}}, {});
}

// An empty result means the shift's bookings go straight to its own record.
std::optional<QString> AppState::_heldTakingsOf(qint64 shiftId) const
{
    if (_heldShift && _heldShift->shiftId == shiftId)
        return _heldShift->key;
    return std::nullopt;
}

// Returns false, with nothing changed, for a receipt already refunded. Otherwise it works on the
// list's entry when there is one and copies the result back to the caller's receipt at the end.
bool AppState::refundSale(Receipt& passed, QList<TxItem> expenses)
{
    Receipt* entry = receiptEntry(receipts, passed);
    Receipt& receipt = entry ? *entry : passed;
    // The caller's copy and the list's entry can differ, so a refund recorded on either one is
    // enough to refuse a second.
    if (receipt.status == kRefunded || passed.status == kRefunded)
        return false;
    receipt.status = kRefunded;
    receiptsEditedInMemory = true;
    // Everything the refund takes back is stored together, with its status and its expenses.
    BookingBatch booking(repo());

    const QDateTime nowLocal = now();
    // A receipt without a creation time counts as today's. For an older receipt the day's
    // statistics and the charts stay as they are, while balances, the open shift, the client and
    // stock are still reversed.
    const bool today = !receipt.createdAt || receipt.createdAt->toLocalTime().date() == nowLocal.date();
    const qint64 sum = receipt.sum;
    if (today) {
        todayStats.add(QStringLiteral("revenue"), -sum);
        todayStats.add(QStringLiteral("profit"), -receipt.profit);
        todayStats.add(QStringLiteral("checks"), -1);
        const qint64 checks = todayStats.value(QStringLiteral("checks"));
        // Recomputed after revenue and checks are both lowered: 1500 over 3 checks, less a 500
        // refund, gives 1000 / 2 = 500. With no checks left it is 0, which avoids dividing by
        // zero.
        todayStats.set(QStringLiteral("avgCheck"),
                       checks < 1 ? 0 : roundedQuotient(todayStats.value(QStringLiteral("revenue")), checks));
    }

    const ReceiptMoney money = receiptMoney(receipt);
    const qint64 cash = money.cash;
    const qint64 card = money.card;
    const qint64 bonus = receipt.payBonus.value_or(0);
    const qint64 debt = receipt.payDebt.value_or(0);

    if (cash > 0) {
        paymentSplit.add(QStringLiteral("Наличные"), -cash);
        if (Account* box = _cashBox()) {
            box->balance = saturatingSub(box->balance, cash);
            booking.addToBalance(box->id, -cash);
        }
    }
    if (card > 0) {
        paymentSplit.add(QStringLiteral("Карточка"), -card);
        if (Account* nonCash = _nonCashAccount()) {
            nonCash->balance = saturatingSub(nonCash->balance, card);
            booking.addToBalance(nonCash->id, -card);
        }
    }
    if (bonus > 0)
        paymentSplit.add(QStringLiteral("Бонусы"), -bonus);
    if (debt > 0)
        paymentSplit.add(QStringLiteral("Долг"), -debt);

    for (Employee& employee : employees) {
        // Receipts name the waiter rather than carry an id, so the first employee with that name
        // is adjusted. One without a uid is corrected in memory only.
        if (employee.name == receipt.waiter) {
            employee.revenue -= sum;
            employee.checks -= 1;
            if (employee.uid)
                booking.addToEmployee(*employee.uid, -sum, -1);
            break;
        }
    }

    // ShiftAmounts is filled in the order bonus, card, cash, debt, profit, revenue, which differs
    // from ShiftIncrement just below.
    const ShiftAmounts taken{bonus, card, cash, debt, receipt.profit, sum};
    std::optional<ShiftIncrement> shift;
    // The shift open now is lowered, whichever shift made the sale. With none open, no shift
    // counter moves.
    if (const std::optional<qint64> shiftId = _changeShift(taken, -1)) {
        shift = ShiftIncrement{*shiftId, -sum, -receipt.profit, -cash, -card, -bonus, -debt, -1, _heldTakingsOf(*shiftId)};
        booking.addToShift(*shift);
    }

    if (receipt.clientId) {
        // Bonuses spent come back and bonuses earned are taken away: 100 spent and 25 earned gives
        // +75, while 0 spent and 25 earned gives -25.
        const qint64 bonusChange = bonus - receipt.bonusEarned.value_or(0);
        if (Client* client = _entryById(clients, *receipt.clientId)) {
            client->bonus += bonusChange;
            client->totalSpent -= sum;
            client->debt -= debt;
            booking.addToClient(client->id, bonusChange, -debt, -sum);
        } else {
            // Incrementing a removed client would recreate it as a stub that no reader accepts.
            qWarning().noquote() << "refundSale: client" << *receipt.clientId << "no longer exists, not adjusted";
        }
    }

    // Stock returns by the amounts recorded at the sale, not by today's recipes, so a recipe
    // edited since then does not distort it.
    for (const QVariantMap& used : receipt.stockConsumed.value_or(QList<QVariantMap>())) {
        const qint64 id = used.value(QStringLiteral("id")).toLongLong();
        const double amount = used.value(QStringLiteral("amt")).toDouble();
        if (!std::isfinite(amount))
            continue;
        if (Ingredient* ingredient = _entryById(ingredients, id)) {
            ingredient->stock += amount;
            booking.addToStock(id, amount);
        } else {
            qWarning().noquote() << "refundSale: ingredient" << id << "no longer exists, stock not returned";
        }
    }

    if (today) {
        bool isNumber = false;
        // Takes 14 from "14:35". If the text does not start with a number, the current hour stands
        // in.
        int hour = receipt.time.section(QLatin1Char(':'), 0, 0).toInt(&isNumber);
        if (!isNumber)
            hour = nowLocal.time().hour();
        // The hour indexes the hourly figures directly, so a value outside 0 to 23 is skipped.
        if (hour >= 0 && hour <= 23)
            lowerNotBelowZero(hourlyRevenue[hour], sum);
        const QString weekday = weekdayName(nowLocal.date());
        weekdayRevenue.set(weekday, std::max<qint64>(0, weekdayRevenue.value(weekday) - sum));
        // The day chart has 12 slots starting at 9 o'clock: hour 14 falls in slot 5, anything
        // before 9 in slot 0, and 20 or later in slot 11.
        lowerNotBelowZero(charts[QStringLiteral("day")].values[std::clamp(hour - 9, 0, 11)], sum);
        lowerNotBelowZero(charts[QStringLiteral("week")].values[6], sum);
        lowerNotBelowZero(charts[QStringLiteral("month")].values[29], sum);
    }

    // A receipt without a document id has no stored document to mark.
    if (receipt.docId)
        booking.markReceiptRefunded(*receipt.docId);
    // The caller supplies these expenses. They are only recorded here; the account balances were
    // already lowered above.
    for (TxItem& expense : expenses) {
        booking.addTransaction(expense);
        transactions.prepend(expense);
    }
    _commitBooking(booking, QStringLiteral("refundSale"));
    // Held takings go onto the shift once this register's record of it is confirmed, as a sale's do.
    if (shift && shift->heldIn && _bound())
        repo().moveHeldToShift(*shift->heldIn, shift->shiftId, shiftCounters(taken, -1), {});
    if (&receipt != &passed)
        passed = receipt;
    notifyListeners();
    return true;
}

// Returns the amount actually taken, at most the debt: 500 offered against a debt of 300 takes and
// returns 300. A zero or negative amount, or a client without debt, returns 0 and changes nothing.
qint64 AppState::repayClientDebt(Client& passed, qint64 amount)
{
    Client* entry = _entryById(clients, passed.id);
    Client& client = entry ? *entry : passed;
    if (amount <= 0 || client.debt <= 0)
        return 0;
    const qint64 taken = std::min(amount, client.debt);
    client.debt -= taken;
    // The repayment's counters and its ledger entry are stored together.
    BookingBatch booking(repo());
    const std::optional<qint64> shiftId = _addDebtRepaidInShift(taken);
    // Read once and used twice, for the batch and for the move after it, so both refer to the same
    // held takings.
    const std::optional<QString> heldIn = shiftId ? _heldTakingsOf(*shiftId) : std::nullopt;
    if (shiftId)
        booking.addShiftDebtRepaid(*shiftId, taken, heldIn);
    if (Account* box = _cashBox()) {
        box->balance = saturatingAdd(box->balance, taken);
        // The ledger shows the money that came into the cash box.
        TxItem income;
        income.id = newTxId();
        income.date = shortDateTime(now());
        income.type = QStringLiteral("доход");
        income.category = QStringLiteral("Погашение долга");
        income.comment = QStringLiteral("Погашение долга: ") + client.name;
        income.amount = taken;
        income.account = box->name;
        booking.addToBalance(box->id, taken);
        booking.addTransaction(income);
        transactions.prepend(income);
    }
    // A client missing from the list gets no stored change, since an increment would recreate the
    // removed document.
    if (entry)
        booking.addToClient(client.id, 0, -taken, 0);
    else if (_bound())
        qWarning().noquote() << "repayClientDebt: client" << client.id << "no longer exists, debt not stored";
    _commitBooking(booking, QStringLiteral("repayClientDebt"));
    if (heldIn && _bound())
        repo().moveHeldToShift(*heldIn, *shiftId, {{QStringLiteral("debtRepaid"), taken}}, {});
    if (&client != &passed)
        passed = client;
    notifyListeners();
    return taken;
}

namespace {

// What closing a shift decides; the counters that sales add stay as the store has them.
QVariantMap closingFields(const Shift& shift)
{
    const QVariantMap full = shiftToMap(shift);
    QVariantMap fields;
    for (const char* key : {"closedAt", "closedBy", "countedCash", "expectedCash"})
        fields.insert(QLatin1String(key), full.value(QLatin1String(key)));
    return fields;
}

// The number alone is not enough, because two registers can give the same number to different
// shifts. The opening time and the person tell them apart.
bool sameOpening(const Shift& a, const Shift& b)
{
    return a.id == b.id && a.openedAt == b.openedAt && a.openedBy == b.openedBy;
}

}  // namespace

// If a shift is already open it is returned unchanged and openingCash is ignored.
Shift AppState::openShift(qint64 openingCash)
{
    if (currentShift)
        return *currentShift;
    Shift shift;
    shift.id = newShiftId();
    shift.openedAt = now();
    shift.openedBy = currentUser().name;
    shift.openingCash = openingCash;
    currentShift = shift;
    if (_bound()) {
        // Until the server confirms the record, the takings are held in the store, written in
        // each sale's own batch: a kill, a quit or a restart offline loses none of them.
        const QString cafeId = *repo().cafeId();
        const QString key = repo().newHeldShiftKey();
        // The key is remembered before the held takings are written. A stop between the two leaves
        // an entry that finds nothing and is forgotten on resuming, rather than held takings that
        // no entry points to.
        _setHeldShiftKept(cafeId, key, true);
        repo().holdShift(key, shiftToMap(shift));
        // Set before settling starts, because _settleHeldShift clears it once the record is
        // claimed.
        _heldShift = HeldShift{key, shift.id};
        _settleHeldShift(cafeId, key, shift);
    }
    notifyListeners();
    return shift;
}

namespace {

// Preference with a list of "cafeId/key" entries, one for each set of held takings still to be
// settled.
const QString kHeldShifts = QStringLiteral("shift.heldTakings");

// The shift's record as it is created: the opening, nothing taken, not closed.
QVariantMap openingRecord(Shift shift, qint64 id)
{
    shift.id = id;
    // A shift read back from held takings can already contain sales and a close. Those are moved
    // on afterwards, so leaving them in the created record would count them twice.
    shift.revenue = shift.profit = shift.checks = shift.cash = shift.card = shift.bonus = shift.debt =
        shift.debtRepaid = 0;
    shift.closedAt.reset();
    shift.closedBy.reset();
    shift.countedCash = shift.expectedCash = 0;
    return shiftToMap(shift);
}

}  // namespace

void AppState::_setHeldShiftKept(const QString& cafeId, const QString& key, bool kept)
{
    const auto preferences = _preferences();
    QStringList held = preferences->value(kHeldShifts).toStringList();
    const QString entry = cafeId + QLatin1Char('/') + key;
    // Removing before appending keeps an entry in the list at most once.
    held.removeAll(entry);
    if (kept)
        held.append(entry);
    preferences->setValue(kHeldShifts, held);
    // Written out at once so that the entry survives the program being killed.
    preferences->sync();
}

// Starts settling again for what earlier runs left under this cafe. Keys with a coroutine still
// running are skipped, so no key is settled twice at the same time.
void AppState::_resumeHeldShifts(const QString& cafeId)
{
    _heldShift.reset();
    const QString prefix = cafeId + QLatin1Char('/');
    for (const QString& entry : _preferences()->value(kHeldShifts).toStringList())
        if (entry.startsWith(prefix) && !_settlingHeldShifts.contains(entry.mid(prefix.size())))
            _settleHeldShift(cafeId, entry.mid(prefix.size()), std::nullopt);
}

// Works in stages: on resuming, read the shift back from its held takings; claim a free number for
// its record; move over what is still held; forget the key. Leaving early without forgetting keeps
// the preference entry, so _resumeHeldShifts can try again.
QCoro::Task<void> AppState::_settleHeldShift(QString cafeId, QString key, std::optional<Shift> opened)
{
    QPointer<AppState> self(this);
    _settlingHeldShifts.insert(key);
    // Runs on every way out, including after the AppState is gone, hence the test of self.
    const auto settling = qScopeGuard([self, key] {
        if (self)
            self->_settlingHeldShifts.remove(key);
    });
    // Needed after each wait before members are used: the AppState may be gone or another cafe
    // bound by then. self is tested first because repo() needs a living object.
    const auto stillBound = [&] { return self && repo().cafeId() == cafeId; };
    const auto forget = [&] {
        _setHeldShiftKept(cafeId, key, false);
        if (_heldShift && _heldShift->key == key)
            _heldShift.reset();
    };
    // Held takings are gone (NotFound) once moved; other failures are tried again at the next
    // binding.
    const auto heldTakingsGone = [&](const firestore::Error& error) {
        // Only NotFound drops the key, but any error returns true and ends the coroutine.
        if (error.code == firestore::ErrorCode::NotFound)
            forget();
        return !error.ok();
    };

    if (!opened) {
        // Resumed after a restart: the shift is what its held takings say.
        auto read = repo().readHeldShift(key);
        const auto held = co_await std::move(read);
        if (!stillBound() || !held.ok())
            co_return;
        if (!held.value) {
            forget();
            co_return;
        }
        auto stored = shiftFromMap(*held.value, now());
        if (!stored) {
            qWarning().noquote() << "openShift: held takings" << key << "unreadable: " + stored.error();
            co_return;
        }
        opened = *stored;
        // A shift that was already closed takes no more sales, so it is settled without becoming
        // the held shift. One already held is not replaced.
        if (!_heldShift && !opened->closedAt)
            _heldShift = HeldShift{key, opened->id};
        // Behind every batch queued before it: a create or a move of the earlier run is answered.
        auto touch = repo().touchHeldShift(key);
        const firestore::Error touched = co_await std::move(touch);
        if (!stillBound() || heldTakingsGone(touched))
            co_return;
    }

    qint64 id = opened->id;
    // Tries numbers upwards until one is claimed: if 41 belongs to another register, 42 is next.
    // An existing record may also be this register's own from an earlier run, which isShiftClaimed
    // tells apart.
    for (;; ++id) {
        auto claim = repo().claimShift(key, id, openingRecord(*opened, id));
        const firestore::Error claimed = co_await std::move(claim);
        if (!stillBound())
            co_return;
        if (claimed.ok())
            break;
        if (claimed.code != firestore::ErrorCode::AlreadyExists) {
            qWarning().noquote() << "openShift: shift" << id << "not stored: " + claimed.toString();
            co_return;
        }
        auto check = repo().isShiftClaimed(key, id);
        const auto ours = co_await std::move(check);
        if (!stillBound() || !ours.ok())
            co_return;
        if (ours.value)
            break;  // created by an earlier run
        qWarning().noquote() << "openShift: shift" << id << "was taken by another register, trying" << id + 1;
    }

    // From now on the shift's bookings go straight to its record.
    if (_heldShift && _heldShift->key == key)
        _heldShift.reset();
    const bool renamed = id != opened->id;
    if (renamed) {
        // opened still has its first number, so it matches the copies in memory. The shift may
        // have been closed during the waits, so closedShifts is searched too.
        if (currentShift && sameOpening(*currentShift, *opened))
            currentShift->id = id;
        for (Shift& closed : closedShifts)
            if (sameOpening(closed, *opened))
                closed.id = id;
        notifyListeners();
    }

    // What is still held (moves refused because the id was taken, or never queued) goes on now,
    // after every move queued before has been answered.
    auto touch = repo().touchHeldShift(key);
    const firestore::Error touched = co_await std::move(touch);
    if (!stillBound() || heldTakingsGone(touched))
        co_return;
    auto read = repo().readHeldShift(key);
    const auto rest = co_await std::move(read);
    if (!stillBound() || !rest.ok())
        co_return;
    if (!rest.value) {
        forget();
        co_return;
    }
    QMap<QString, qint64> amounts;
    for (const QString& field : FirestoreRepository::shiftCounterFields())
        amounts.insert(field, rest.value->value(field).toLongLong());
    QVariantMap closing;
    // The closing fields are passed on only if the shift was closed while held; otherwise the
    // record stays open.
    if (!rest.value->value(QStringLiteral("closedAt")).isNull())
        for (const char* field : {"closedAt", "closedBy", "countedCash", "expectedCash"})
            closing.insert(QLatin1String(field), rest.value->value(QLatin1String(field)));
    auto settle = repo().settleHeldShift(key, id, amounts, closing);
    const firestore::Error settled = co_await std::move(settle);
    // The bound cafe no longer matters here, since forget uses the cafeId and key this coroutine
    // was started with.
    if (!self)
        co_return;
    if (settled.ok())
        forget();
    else
        qWarning().noquote() << "openShift: takings held for shift" << id << "not moved yet: " + settled.toString();
}

std::optional<Shift> AppState::closeShift(qint64 countedCash, RefusalReport onDifferenceUnbooked)
{
    if (!currentShift)
        return std::nullopt;
    Shift shift = *currentShift;
    const QDateTime closedAt = now();
    // Read before the difference is booked below, as that booking is made on the cash box account
    // itself.
    shift.expectedCash = cashBoxBalance();
    shift.countedCash = countedCash;
    shift.closedAt = closedAt;
    shift.closedBy = currentUser().name;

    const qint64 difference = shift.countedCash - shift.expectedCash;
    if (difference != 0) {
        TxItem tx;
        tx.id = newTxId();
        tx.date = shortDateTime(closedAt);
        tx.type = difference >= 1 ? QStringLiteral("доход") : QStringLiteral("расход");
        tx.category = QStringLiteral("Кассовые смены");
        tx.comment = QStringLiteral("Расхождение при закрытии смены №%1").arg(shift.id);
        // The amount keeps its sign: 9800 counted against 10000 expected books an expense of -200.
        tx.amount = difference;
        tx.account = QStringLiteral("Денежный ящик");
        // The shift closes whatever happens to the booking; the user hears when it is not made.
        const QString unbooked = QStringLiteral("Смена закрыта, но расхождение %1 не проведено: ").arg(sum(difference));
        RefusalReport report;
        if (onDifferenceUnbooked)
            report = [onDifferenceUnbooked, unbooked](const QString& why) { onDifferenceUnbooked(unbooked + why); };
        if (!_cashBox()) {
            qWarning().noquote() << "closeShift: no cash box account, difference" << difference << "not booked";
            if (report)
                report(QStringLiteral("нет счёта «Денежный ящик»"));
        } else {
            addTransaction(tx, report);
        }
    }

    closedShifts.prepend(shift);
    currentShift.reset();
    // Must come before _heldShift is cleared, since _bookOnShift uses it to send the close to the
    // held takings.
    _bookOnShift(shift.id, {}, closingFields(shift));
    if (_heldShift && _heldShift->shiftId == shift.id)
        _heldShift.reset();  // its close is held with its takings
    notifyListeners();
    return shift;
}
