// Operations on the catalogue, stock, halls and tables, clients, money and venue settings.
// Each changes memory, writes through the repository only while a venue is bound (without
// waiting), and notifies once.
#include "app/state/app_state.h"

#include "app/data/serializers.h"
#include "app/utils/exact_math.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace {

// Takes out every entry with that id, not just the first; when none matches, the list stays as it
// is.
template <class T>
void removeById(QList<T>& list, qint64 id)
{
    list.removeIf([id](const T& entry) { return entry.id == id; });
}

// Stores a record the caller edited into the list entry of the same id, so that an edited copy
// and the list agree.
template <class T>
void storeInto(QList<T>& list, const T& record)
{
    // Stops at the first entry with the id. When none matches, nothing is added, so this never
    // brings back an entry that has left the list.
    for (T& entry : list) {
        if (entry.id == record.id) {
            // The caller may pass a reference to the very entry in the list; assigning it to
            // itself would be pointless.
            if (&entry != &record)
                entry = record;
            return;
        }
    }
}

// The next id over maps keyed "id"; a map without a number there counts as 0.
qint64 nextMapId(const QList<QVariantMap>& maps)
{
    // Starting at 0 means maps without a usable id lead to 1: ids 3 and 7 give 8, while a list
    // holding one map without an id gives 0 + 1 = 1.
    qint64 largest = 0;
    for (const QVariantMap& m : maps)
        largest = std::max(largest, m.value(QStringLiteral("id")).toLongLong());
    return maps.isEmpty() ? 1 : largest + 1;
}

// A record's document map under another id.
template <class T, class ToMap>
std::function<QVariantMap(qint64)> numbered(T record, ToMap toMap)
{
    // Record and converter are captured by value because the function is called later, when the
    // caller's record may be gone. Each call numbers a fresh copy, so it can be asked again for a
    // different id.
    return [record, toMap](qint64 id) {
        T copy = record;
        copy.id = id;
        return toMap(copy);
    };
}

// The largest integer under `key` in the open checks (a table or hall they still refer to).
qint64 largestReferenced(const QList<QVariantMap>& openChecks, const QString& key)
{
    // Gives 0 when no check carries the key, so the callers' "+ 1" yields 1 and does not raise the
    // id they have already found.
    qint64 largest = 0;
    for (const QVariantMap& check : openChecks)
        largest = std::max(largest, check.value(key).toLongLong());
    return largest;
}

QString normalisedAccountName(QString name)
{
    return name.replace(QStringLiteral("ё"), QStringLiteral("е")).toLower();
}

}  // namespace

// --- Catalogue ---------------------------------------------------------------------------------

void AppState::_createRecord(const QString& collection, qint64 id, std::function<QVariantMap(qint64)> dataFor,
                             std::function<void(qint64)> onStored)
{
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine and outlive this function, whereas captures would die with the lambda object at
    // the end of the call. Only the repository comes in by reference, hence the guard below.
    auto write = [](FirestoreRepository& repository, QString collection, qint64 id,
                    std::function<QVariantMap(qint64)> dataFor, std::function<void(qint64)> onStored) -> QCoro::Task<void> {
        // Must be taken before the wait. Afterwards the reference may point to a destroyed
        // repository, and only the QPointer can tell.
        QPointer<FirestoreRepository> alive(&repository);
        auto create = repository.createNumbered(collection, id, std::move(dataFor));
        const auto stored = co_await std::move(create);
        // With the repository gone, nothing is logged and onStored is not called.
        if (!alive)
            co_return;
        // Three outcomes: refused, stored under another id, or stored as asked. If id 12 was asked
        // for and 15 came back, the second branch logs it and onStored receives 15.
        if (!stored.ok())
            qWarning().noquote() << "new record in" << collection << "not stored: " + stored.error.toString();
        else if (stored.value != id)
            qWarning().noquote() << "new record in" << collection << "took id" << stored.value << "instead of" << id;
        // A record that was not stored keeps the id it has here.
        if (onStored)
            onStored(stored.ok() ? stored.value : id);
    };
    // The returned task is dropped on purpose: a QCoro task starts running at once and carries on
    // without its handle, so the caller does not wait for the store.
    write(repo(), collection, id, std::move(dataFor), std::move(onStored));
}

void AppState::_updateChanged(const QString& collection, const QString& docId, const QVariantMap& before,
                              const QVariantMap& after, const QStringList& counters)
{
    // Collects the keys of `after` that are new or differ from `before`, leaving out those in
    // `counters` even if they changed. With name A to B, stock 5 to 7 and "stock" as a counter,
    // only name is sent. A key present only in `before` is not removed from the document.
    QVariantMap changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!counters.contains(it.key()) && (!before.contains(it.key()) || before.value(it.key()) != it.value()))
            changed.insert(it.key(), it.value());
    repo().updateFields(collection, docId, changed);
}

void AppState::addCategory(const Category& category)
{
    // The entry is listed at once under the id the caller chose. The store may settle on another
    // id; _createRecord then logs it, and this entry is not renumbered here.
    categories.append(category);
    if (_bound())
        _createRecord(QStringLiteral("categories"), category.id, numbered(category, categoryToMap));
    notifyListeners();
}

void AppState::saveCategory(const Category& category)
{
    // Replaces the list entry and hands over the whole record, unlike saveIngredient, which sends
    // only the fields that differ.
    storeInto(categories, category);
    if (_bound())
        repo().saveCategory(category);
    notifyListeners();
}

void AppState::removeCategory(qint64 id)
{
    // Only the category itself goes; products are not touched here.
    removeById(categories, id);
    if (_bound())
        repo().deleteCategory(id);
    notifyListeners();
}

void AppState::addProduct(const Product& product)
{
    products.append(product);
    if (_bound())
        _createRecord(QStringLiteral("products"), product.id, numbered(product, productToMap));
    notifyListeners();
}

void AppState::saveProduct(const Product& product)
{
    storeInto(products, product);
    if (_bound())
        repo().saveProduct(product);
    notifyListeners();
}

void AppState::removeProduct(qint64 id)
{
    removeById(products, id);
    if (_bound())
        repo().deleteProduct(id);
    notifyListeners();
}

// --- Stock -------------------------------------------------------------------------------------

void AppState::addIngredient(const Ingredient& ingredient)
{
    ingredients.append(ingredient);
    if (_bound())
        _createRecord(QStringLiteral("ingredients"), ingredient.id, numbered(ingredient, ingredientToMap));
    notifyListeners();
}

void AppState::saveIngredient(const Ingredient& ingredient)
{
    // Looked up first because the old values are needed for the comparison, and because a missing
    // entry must end the edit before anything is written.
    Ingredient* listed = _entryById(ingredients, ingredient.id);
    if (!listed) {
        // Removed meanwhile (here or on another register): an edit does not bring it back.
        qWarning().noquote() << "saveIngredient: ingredient" << ingredient.id << "no longer exists, not saved";
        return;
    }
    // Has to be taken before storeInto, which overwrites the entry `listed` points to; afterwards
    // there would be no difference left to find.
    const QVariantMap before = ingredientToMap(*listed);
    storeInto(ingredients, ingredient);
    // Stock is held back from the write because bookings change it by increments. Sending the
    // figure from an edit form would wipe out movements booked since the form was opened.
    if (_bound())
        _updateChanged(QStringLiteral("ingredients"), QString::number(ingredient.id), before,
                       ingredientToMap(ingredient), {QStringLiteral("stock")});
    notifyListeners();
}

bool AppState::updateIngredientDetails(const Ingredient& edited)
{
    // Copies just the four descriptive fields onto the listed entry, so its stock stays as it is
    // even if `edited` carries an older figure. False means the ingredient is no longer listed,
    // and then nothing is written or notified.
    Ingredient* entry = _entryById(ingredients, edited.id);
    if (!entry)
        return false;
    entry->name = edited.name;
    entry->unit = edited.unit;
    entry->costPerUnit = edited.costPerUnit;
    entry->limit = edited.limit;
    // Passes the merged entry rather than `edited`, so the remaining fields are the ones currently
    // listed.
    if (_bound())
        repo().updateIngredientDetails(*entry);
    notifyListeners();
    return true;
}

void AppState::removeIngredient(qint64 id)
{
    removeById(ingredients, id);
    if (_bound())
        repo().deleteIngredient(id);
    notifyListeners();
}

void AppState::addSupplier(const Supplier& supplier)
{
    suppliers.append(supplier);
    if (_bound())
        _createRecord(QStringLiteral("suppliers"), supplier.id, numbered(supplier, supplierToMap));
    notifyListeners();
}

void AppState::addSupplyRaw(const Supply& supply)
{
    // Records the supply alone, newest first. Stock, account balances and supplier debt do not
    // move; addSupply is the call that books those.
    supplies.prepend(supply);
    if (_bound())
        repo().saveSupply(supply);
    notifyListeners();
}

void AppState::addSupply(const Supply& supply, const QList<IngredientQty>& items, const QList<SupplyPayment>& payments)
{
    // Memory is changed first, while the changes are collected in `received` and `changes`; the
    // batch is then filled from these, so both sides book the same amounts.
    supplies.prepend(supply);

    QList<std::pair<qint64, double>> received;  // ingredient id, quantity, for the cloud
    for (const IngredientQty& item : items) {
        // One NaN or infinity added to a stock figure would stick, since later sums could not
        // bring it back to a number.
        if (!std::isfinite(item.qty))
            continue;
        Ingredient* ingredient = _entryById(ingredients, item.ing.id);
        if (!ingredient) {
            // Incrementing a removed ingredient would recreate it as a stub without its record.
            qWarning().noquote() << "addSupply: ingredient" << item.ing.id << "no longer exists, stock not changed";
            continue;
        }
        ingredient->stock += item.qty;
        // An ingredient that appears on two lines gets two entries here, and both increments go
        // into the batch.
        received.append({ingredient->id, item.qty});
    }

    QList<std::pair<qint64, qint64>> changes;  // account id, total change, in first-touch order
    // Lowers the balance and merges the change per account. Payments of 300 and 200 from an
    // account holding 1000 leave 500, and `changes` has one entry that goes from -300 to -500.
    const auto charge = [&changes](Account& account, qint64 amount) {
        account.balance = saturatingSub(account.balance, amount);
        auto found = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == account.id; });
        if (found == changes.end())
            changes.append({account.id, saturatingSub(0, amount)});
        else
            found->second = saturatingSub(found->second, amount);
    };
    // Listed payments decide alone what is charged; the supply's sum is then not used.
    if (!payments.isEmpty()) {
        for (const SupplyPayment& payment : payments) {
            const QString wanted = normalisedAccountName(payment.account);
            for (Account& account : accounts) {
                // Names are compared in normalised form, so case does not matter. The break keeps
                // a payment from being charged twice when two accounts have matching names.
                if (normalisedAccountName(account.name) == wanted) {
                    charge(account, payment.amount);
                    break;
                }
            }
        }
    } else if (supply.debt == 0) {
        // No payments and no debt means the supply is paid in full, so the whole sum is charged to
        // the non-cash account, or to the first account when there is none. With a debt and no
        // payments, no account is charged.
        Account* account = _nonCashAccount();
        if (!account && !accounts.isEmpty())
            account = &accounts.first();
        if (account)
            charge(*account, supply.sum);
    }

    // The supply, its stock, its payments and the supplier's debt are stored together.
    BookingBatch booking(repo());
    // The supplier is found by exact name, since the supply holds a name and not an id; the first
    // match takes the debt. The same amount goes to memory and, as an increment, to the batch.
    if (supply.debt > 0) {
        for (Supplier& supplier : suppliers) {
            if (supplier.name == supply.supplier) {
                supplier.debt = saturatingAdd(supplier.debt, supply.debt);
                booking.addToSupplierDebt(supplier.id, supply.debt);
                break;
            }
        }
    }

    booking.setSupply(supply);
    for (const auto& [id, qty] : received)
        booking.addToStock(id, qty);
    for (const auto& [id, change] : changes)
        booking.addToBalance(id, change);
    _commitBooking(booking, QStringLiteral("addSupply"));
    notifyListeners();
}

void AppState::addStorage(const QString& name)
{
    // The first storage gets id 1, later ones the largest id plus one. The zero is a qint64 so
    // that the sum is held as the same integer type as the id.
    const QVariantMap storage{{QStringLiteral("id"), nextMapId(storages)},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("sum"), qint64(0)}};
    storages.append(storage);
    if (_bound())
        repo().saveStorageRaw(storage);
    notifyListeners();
}

void AppState::addInventoryCheck(const QVariantMap& inventory, const QList<IngredientQty>& counted)
{
    BookingBatch booking(repo());
    // A count replaces the stock figure, but the batch receives the difference. If an ingredient
    // is counted twice, the last count wins: from 5, counts of 3 and 4 book -2 and +1, which ends
    // at 4.
    for (const IngredientQty& item : counted) {
        Ingredient* ingredient = _entryById(ingredients, item.ing.id);
        if (!ingredient || !std::isfinite(item.qty))
            continue;
        // The old figure must be read before the next line overwrites it. Stock 5 counted as 3.5
        // books -1.5; a count of -2 is taken as 0 and books -5.
        const double old = ingredient->stock;
        ingredient->stock = std::max(0.0, item.qty);
        booking.addToStock(ingredient->id, ingredient->stock - old);
    }
    const QVariant id = inventory.value(QStringLiteral("id"));
    // Saving an inventory whose id is already listed replaces that entry in its place, so the list
    // does not show it twice; a new one goes to the front.
    auto same = std::find_if(inventories.begin(), inventories.end(),
                             [&id](const QVariantMap& entry) { return entry.value(QStringLiteral("id")).toLongLong() == id.toLongLong(); });
    if (same != inventories.end())
        *same = inventory;
    else
        inventories.prepend(inventory);
    booking.setInventory(inventory);
    _commitBooking(booking, QStringLiteral("addInventoryCheck"));
    notifyListeners();
}

bool AppState::updateSupplierContact(qint64 id, const QString& name, const QString& phone)
{
    Supplier* supplier = _entryById(suppliers, id);
    if (!supplier)
        return false;
    // Only the contact fields change, in memory and in the write, so the supplier's debt is left
    // to the bookings.
    supplier->name = name;
    supplier->phone = phone;
    if (_bound())
        repo().updateSupplierContact(id, name, phone);
    notifyListeners();
    return true;
}

void AppState::addProcessing(const QString& date, const Ingredient& source, const Ingredient& target, double sourceQty,
                             double outputQty)
{
    // One unusable quantity stops the whole operation: no stock moves and no entry is made, so the
    // two sides cannot drift apart.
    if (!std::isfinite(sourceQty) || !std::isfinite(outputQty))
        return;
    Ingredient* from = _entryById(ingredients, source.id);
    Ingredient* to = _entryById(ingredients, target.id);
    // Stays 0 when the source is no longer listed.
    double sourceChange = 0;
    if (from) {
        const double old = from->stock;
        // Stock does not go below zero, so the booked change can be smaller than asked: 3 taken
        // from 2 leaves 0 and books -2. Booking -3 would leave the store at -1 while memory shows
        // 0.
        from->stock = std::max(0.0, old - sourceQty);
        sourceChange = from->stock - old;
    }
    // Comes after the source is lowered, which matters when both are the same ingredient: stock 2,
    // minus 3, plus 1 gives 0 and then 1, and the batch's -2 and +1 add up to the same.
    if (to)
        to->stock += outputQty;

    // Quantities are kept as entered, not as clamped: in the case of 3 asked from 2, fromQty is 3.
    // Names and units are copied in, so the entry can be read without looking up the ingredients.
    const QVariantMap entry{{QStringLiteral("date"), date},
                            {QStringLiteral("from"), source.name},
                            {QStringLiteral("fromQty"), sourceQty},
                            {QStringLiteral("fromUnit"), source.unit},
                            {QStringLiteral("to"), target.name},
                            {QStringLiteral("toQty"), outputQty},
                            {QStringLiteral("toUnit"), target.unit}};
    processings.prepend(entry);

    // Both stock changes and the entry are stored together.
    BookingBatch booking(repo());
    // A missing ingredient is only logged. The other side's stock and the entry are still booked.
    if (from)
        booking.addToStock(from->id, sourceChange);
    else
        qWarning().noquote() << "addProcessing: ingredient" << source.id << "no longer exists, stock not changed";
    if (to)
        booking.addToStock(to->id, outputQty);
    else
        qWarning().noquote() << "addProcessing: ingredient" << target.id << "no longer exists, stock not changed";
    booking.addProcessing(entry);
    _commitBooking(booking, QStringLiteral("addProcessing"));
    notifyListeners();
}

void AppState::writeOff(const QList<IngredientQty>& items, const std::optional<QVariantMap>& record)
{
    BookingBatch booking(repo());
    // Each line works on the stock the previous one left, so repeated ingredients add up and the
    // floor at zero applies to their total.
    for (const IngredientQty& item : items) {
        if (!std::isfinite(item.qty))
            continue;
        Ingredient* ingredient = _entryById(ingredients, item.ing.id);
        if (!ingredient) {
            qWarning().noquote() << "writeOff: ingredient" << item.ing.id << "no longer exists, stock not changed";
            continue;
        }
        // Stock 4 with 6 written off leaves 0 and books -4, so the store's figure moves exactly as
        // far as the one here.
        const double old = ingredient->stock;
        ingredient->stock = std::max(0.0, old - item.qty);
        booking.addToStock(ingredient->id, ingredient->stock - old);  // 0: nothing written
    }
    // Without a record the stock is still lowered, but no waste entry appears in the list or in
    // the batch.
    if (record) {
        wastes.prepend(*record);
        booking.addWaste(*record);
    }
    _commitBooking(booking, QStringLiteral("writeOff"));
    notifyListeners();
}

// --- Halls and tables --------------------------------------------------------------------------

void AppState::addHall(const QString& name)
{
    // Takes the first id above both the listed halls and those named in open checks: halls 1 and 2
    // with an open check on hall 5 give 6. Otherwise that check would seem to belong to the new
    // hall.
    qint64 id = 1;
    for (const Hall& h : halls)
        id = std::max(id, h.id + 1);
    // An id that an open check still refers to stays with that check's hall.
    id = std::max(id, largestReferenced(openChecks, QStringLiteral("hallId")) + 1);
    const Hall hall{id, name};
    halls.append(hall);
    if (_bound())
        _createRecord(QStringLiteral("halls"), hall.id, numbered(hall, hallToMap));
    notifyListeners();
}

void AppState::renameHall(const Hall& hall, const QString& name)
{
    // Works on a copy because `hall` is const; apart from the name, the fields are those the
    // caller passed, not those in the list.
    Hall renamed = hall;
    renamed.name = name;
    storeInto(halls, renamed);
    if (_bound())
        repo().saveHall(renamed);
    notifyListeners();
}

void AppState::removeHall(qint64 id)
{
    removeById(halls, id);
    // The ids are gathered before the tables are removed, because the repository is told to delete
    // each table separately and the list no longer knows them by then.
    QList<qint64> removedTables;
    for (const RestTable& t : tables)
        if (t.hallId == id)
            removedTables.append(t.id);
    tables.removeIf([id](const RestTable& t) { return t.hallId == id; });
    if (_bound()) {
        repo().deleteHall(id);
        for (qint64 tableId : removedTables)
            repo().deleteTable(tableId);
    }
    notifyListeners();
}

void AppState::addTable(qint64 hallId, const QString& name, qint64 seats, qint64 hourlyRate)
{
    // Numbered like a hall, this time against the tableId of open checks, so that a check left
    // from a removed table does not attach itself to the new one.
    qint64 id = 1;
    for (const RestTable& t : tables)
        id = std::max(id, t.id + 1);
    id = std::max(id, largestReferenced(openChecks, QStringLiteral("tableId")) + 1);
    const RestTable table{id, hallId, name, seats, hourlyRate};
    tables.append(table);
    if (_bound())
        _createRecord(QStringLiteral("tables"), table.id, numbered(table, tableToMap));
    notifyListeners();
}

void AppState::updateTable(const RestTable& table, qint64 hallId, std::optional<QString> name, qint64 seats,
                           std::optional<qint64> hourlyRate)
{
    // An absent name or rate keeps the value in `table`. Being optional, they let a caller set a
    // rate of 0 or an empty name and still tell that apart from "leave as is".
    RestTable updated = table;
    updated.hallId = hallId;
    updated.seats = seats;
    if (name)
        updated.name = *name;
    if (hourlyRate)
        updated.hourlyRate = *hourlyRate;
    storeInto(tables, updated);
    if (_bound())
        repo().saveTable(updated);
    notifyListeners();
}

void AppState::removeTable(qint64 id)
{
    removeById(tables, id);
    if (_bound())
        repo().deleteTable(id);
    notifyListeners();
}

// --- Clients and loyalty -----------------------------------------------------------------------

void AppState::addClient(const Client& client)
{
    Client added = client;
    // A bonus the caller has already set wins over the welcome bonus; the two are not added.
    if (welcome > 0 && added.bonus == 0)
        added.bonus = welcome;
    clients.append(added);
    if (_bound()) {
        // A card number made from the id follows the id when the record moves.
        const bool cardFromId = added.card == QString::number(added.id + 1000);
        // Has to come before _createRecord: the task starts at once, and if it finished without
        // waiting, its callback would remove the client before it was inserted, leaving it marked
        // as waiting.
        _clientsAwaitingStore.insert(added.id, added);
        // The answer may come after this object is gone, so the callback holds a guarded pointer
        // instead of a bare `this`.
        QPointer<AppState> self(this);
        const qint64 localId = added.id;
        _createRecord(
            QStringLiteral("clients"), added.id,
            [added, cardFromId](qint64 id) {
                // Does the work of numbered() and also moves the card: a client with id 12 and
                // card 1012 that is stored as 15 gets card 1015. A card number entered by hand
                // stays.
                Client numbered = added;
                numbered.id = id;
                if (cardFromId)
                    numbered.card = QString::number(id + 1000);
                return clientToMap(numbered);
            },
            [self, localId](qint64 storedId) {
                if (!self)
                    return;
                // Removed under the local id, the key it was inserted with. This also happens
                // after a refusal, since _createRecord then calls back with the local id;
                // clientStored carries two equal ids in that case.
                self->_clientsAwaitingStore.remove(localId);
                emit self->clientStored(localId, storedId);
            });
    }
    notifyListeners();
}

bool AppState::isClientAwaitingStore(const Client& client) const
{
    // Id and name must both match, so a different client listed under the same id is not taken for
    // the one waiting.
    const auto found = _clientsAwaitingStore.constFind(client.id);
    return found != _clientsAwaitingStore.cend() && found->name == client.name;
}

void AppState::saveClientProfile(const Client& client)
{
    Client* listed = _entryById(clients, client.id);
    if (!listed) {
        // Removed meanwhile (here or on another register): an edit does not bring it back.
        qWarning().noquote() << "saveClientProfile: client" << client.id << "no longer exists, not saved";
        return;
    }
    // Taken before storeInto overwrites the entry, as the comparison in _updateChanged needs the
    // old values.
    const QVariantMap before = clientToMap(*listed);
    // Counters are the store's: the edit keeps the listed values and writes only the profile.
    Client edited = client;
    // If the form was opened at a bonus of 30 and a sale has raised it to 50 since, the edit keeps
    // 50. The same three keys are also left out of the write below.
    edited.bonus = listed->bonus;
    edited.debt = listed->debt;
    edited.totalSpent = listed->totalSpent;
    storeInto(clients, edited);
    if (_bound())
        _updateChanged(QStringLiteral("clients"), QString::number(client.id), before, clientToMap(edited),
                       {QStringLiteral("id"), QStringLiteral("bonus"), QStringLiteral("debt"), QStringLiteral("totalSpent")});
    notifyListeners();
}

void AppState::removeClient(qint64 id)
{
    removeById(clients, id);
    if (_bound())
        repo().deleteClient(id);
    notifyListeners();
}

void AppState::addClientGroup(const ClientGroup& group)
{
    clientGroups.append(group);
    if (_bound())
        _createRecord(QStringLiteral("clientGroups"), group.id, numbered(group, clientGroupToMap));
    notifyListeners();
}

bool AppState::updateClientGroup(const ClientGroup& group)
{
    for (ClientGroup& stored : clientGroups) {
        if (stored.id != group.id)
            continue;
        // The old fields must be read before the next line replaces them. An unknown id falls
        // through to false, with no write and no notification.
        const QVariantMap before = clientGroupToMap(stored);
        stored = group;
        // An update, not a whole write: a group deleted on another register whose removal has not
        // reached this list yet stays deleted.
        if (_bound())
            _updateChanged(QStringLiteral("clientGroups"), QString::number(group.id), before, clientGroupToMap(group),
                           {QStringLiteral("id")});
        notifyListeners();
        return true;
    }
    return false;
}

void AppState::setLoyalty(std::optional<qint64> earn, std::optional<qint64> maxPay, std::optional<qint64> welcomeBonus)
{
    if (earn)
        earnPct = *earn;
    if (maxPay)
        maxPayPct = *maxPay;
    if (welcomeBonus)
        welcome = *welcomeBonus;
    // Sends all three values whichever one changed, so the nested loyalty map is complete in each
    // write.
    if (_bound())
        repo().updateCafe({{QStringLiteral("loyalty"), QVariantMap{{QStringLiteral("earnPct"), earnPct},
                                                                  {QStringLiteral("welcome"), welcome},
                                                                  {QStringLiteral("maxPayPct"), maxPayPct}}}});
    notifyListeners();
}

void AppState::addPromotion(const QVariantMap& promotion)
{
    QVariantMap added = promotion;
    // Replaces any id the caller's map brought along, so a copied promotion does not take over the
    // original's id.
    added.insert(QStringLiteral("id"), nextMapId(promotions));
    promotions.append(added);
    if (_bound())
        repo().savePromotionRaw(added);
    notifyListeners();
}

void AppState::updatePromotionAt(int index, const QVariantMap& promotion)
{
    if (index < 0 || index >= promotions.size())
        return;
    QVariantMap updated = promotion;
    // Copied before the entry is replaced; the id in the caller's map is not used.
    const QVariant oldId = promotions.at(index).value(QStringLiteral("id"));
    // The type is checked because toLongLong() turns a missing id into 0, which would look like a
    // real one. An id held as text counts as not numeric too.
    const bool hasNumericId = oldId.typeId() == QMetaType::LongLong || oldId.typeId() == QMetaType::Int
        || oldId.typeId() == QMetaType::Double;
    // With ids 1 and 4 beside an entry without one, editing that entry gives it 5. A numeric id is
    // kept, so the update reaches the same document.
    updated.insert(QStringLiteral("id"), hasNumericId ? oldId.toLongLong() : nextMapId(promotions));
    promotions[index] = updated;
    if (_bound()) {
        if (hasNumericId) {
            // An update of its document: one deleted on another register meanwhile is not made again.
            QVariantMap fields = updated;
            // Only the copy being written gets the server timestamp; the entry in `promotions`
            // does not.
            fields.insert(QStringLiteral("createdAt"), firestore::serverTimestamp());
            repo().updateFields(QStringLiteral("promotions"), QString::number(oldId.toLongLong()), fields);
        } else {
            // An entry without an id had no document of its own: it is stored under its new id.
            repo().savePromotionRaw(updated);
        }
    }
    notifyListeners();
}

// --- Money and settings ------------------------------------------------------------------------

void AppState::addAccount(const Account& account)
{
    accounts.append(account);
    if (_bound())
        _createRecord(QStringLiteral("accounts"), account.id, numbered(account, accountToMap));
    notifyListeners();
}

std::optional<QString> AppState::addTransaction(const TxItem& tx, RefusalReport onRefused)
{
    // A missing account ends the call with a message for the user, before any change. nullopt
    // means booked here with the commit still under way; a refusal by the store arrives later
    // through onRefused.
    Account* account = _accountNamed(tx.account);
    if (!account) {
        qWarning().noquote() << "addTransaction: account" << tx.account << "no longer exists, not booked";
        return QStringLiteral("Счёт «%1» не найден: операция не проведена").arg(tx.account);
    }
    TxItem booked = tx;
    // The amount is added with its sign, so a negative one lowers the balance. The batch gets the
    // same signed amount.
    account->balance = saturatingAdd(account->balance, tx.amount);
    BookingBatch booking(repo());
    booking.addTransaction(booked);  // the record keeps its generated document id
    booking.addToBalance(account->id, tx.amount);
    // Listed after the batch has handled `booked`, so that the entry here and the stored record
    // share one document id.
    transactions.prepend(booked);
    _commitBooking(booking, QStringLiteral("addTransaction"), std::move(onRefused));
    notifyListeners();
    return std::nullopt;
}

std::optional<QString> AppState::addTransfer(const QString& from, const QString& to, qint64 amount,
                                             const QString& comment)
{
    // Both accounts are looked up and checked before either balance moves; otherwise a missing
    // destination would leave the source already charged.
    Account* source = _accountNamed(from);
    Account* destination = _accountNamed(to);
    // Removed or renamed elsewhere since the sheet opened: nothing moves.
    for (const auto& [account, name] : {std::pair{source, from}, std::pair{destination, to}})
        if (!account)
            return QStringLiteral("Счёт «%1» не найден: перевод не выполнен").arg(name);
    source->balance = saturatingSub(source->balance, amount);
    destination->balance = saturatingAdd(destination->balance, amount);
    TxItem tx;
    tx.id = newTxId();
    tx.date = shortDateTime(now());
    tx.type = QStringLiteral("перевод");
    tx.category = QStringLiteral("Перевод");
    // Without a comment, the text names both accounts, because the record's account field holds
    // only the source.
    tx.comment = comment.isEmpty() ? from + QStringLiteral(" → ") + to : comment;
    tx.amount = amount;
    tx.account = from;
    BookingBatch booking(repo());
    booking.addTransaction(tx);
    // Negating through saturatingSub avoids a plain minus, which overflows for the smallest
    // qint64.
    booking.addToBalance(source->id, saturatingSub(0, amount));
    booking.addToBalance(destination->id, amount);
    transactions.prepend(tx);
    _commitBooking(booking, QStringLiteral("addTransfer"));
    notifyListeners();
    return std::nullopt;
}

bool AppState::setServiceFeePct(qint64 percent)
{
    // 0 and 100 are both allowed; anything outside leaves the setting unchanged, with no write or
    // notification.
    if (percent < 0 || percent > 100)
        return false;
    serviceFeePct = percent;
    if (_bound())
        repo().updateCafe({{QStringLiteral("serviceFeePct"), percent}});
    notifyListeners();
    return true;
}

void AppState::setCashShifts(bool on)
{
    cashShiftsEnabled = on;
    if (_bound())
        repo().updateCafe({{QStringLiteral("cashShiftsEnabled"), on}});
    notifyListeners();
}

void AppState::setCompany(const QString& name, const QString& address)
{
    // A blank name is ignored and the old one stays, while a blank address does clear the address.
    if (!name.trimmed().isEmpty())
        cafeInfo.insert(QStringLiteral("name"), name.trimmed());
    cafeInfo.insert(QStringLiteral("address"), address.trimmed());
    // Reads the values back from cafeInfo, so when the name was left blank the write carries the
    // kept one.
    if (_bound())
        repo().updateCafe({{QStringLiteral("name"), cafeInfo.value(QStringLiteral("name"))},
                           {QStringLiteral("address"), cafeInfo.value(QStringLiteral("address"))}});
    notifyListeners();
}

void AppState::saveUiSettings(const QVariantMap& settings)
{
    // Merges key by key: settings not mentioned keep their value, and the write sends the merged
    // map. Passing a map without a key therefore does not delete it.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        uiSettings.insert(it.key(), it.value());
    if (_bound())
        repo().updateCafe({{QStringLiteral("uiSettings"), uiSettings}});
    notifyListeners();
}

// --- Staff accounts ----------------------------------------------------------------------------

QCoro::Task<firestore::Error> AppState::createEmployee(QString login, QString name, QString password, QString phone,
                                                       QString pin, QString role)
{
    // Hands the repository's task to the caller, who awaits it for the result. The employees list
    // is not changed here.
    return repo().createEmployee(login, name, password, phone, pin, role);
}

QCoro::Task<firestore::Error> AppState::deleteEmployee(QString uid)
{
    // Concerns the repository only; the entry in the list is taken out separately through
    // removeEmployeeLocally.
    return repo().deleteEmployee(uid);
}

namespace {

// The listed record that stands for `wanted`: same uid, or same id among records without one.
qsizetype employeeIndex(const QList<Employee>& employees, const Employee& wanted)
{
    // An empty uid counts as none.
    const bool byUid = wanted.uid && !wanted.uid->isEmpty();
    for (qsizetype i = 0; i < employees.size(); ++i) {
        const Employee& e = employees[i];
        const bool hasUid = e.uid && !e.uid->isEmpty();
        // The two ways of matching do not mix: a search without a uid for id 3 passes over a
        // listed employee with id 3 who has one, since that is a different record.
        if (byUid ? (hasUid && *e.uid == *wanted.uid) : (!hasUid && e.id == wanted.id))
            return i;
    }
    return -1;
}

QVariant textOrNull(const std::optional<QString>& text)
{
    // An absent text becomes an invalid QVariant, which stays distinct from an empty string.
    return text ? QVariant(*text) : QVariant();
}

}  // namespace

bool AppState::updateEmployeeProfile(const Employee& edited)
{
    const qsizetype index = employeeIndex(employees, edited);
    if (index < 0)
        return false;
    Employee& record = employees[index];
    // Differences are gathered before the record is overwritten further down; reversing the order
    // would leave nothing to write.
    QVariantMap changed;
    if (record.name != edited.name)
        changed.insert(QStringLiteral("name"), edited.name);
    if (record.phone != edited.phone)
        changed.insert(QStringLiteral("phone"), edited.phone);
    if (record.role != edited.role)
        changed.insert(QStringLiteral("role"), edited.role);
    // PIN, salt and hash belong together: if one differs, all three are written, so a new hash is
    // not stored beside an old salt.
    if (record.pin != edited.pin || record.pinSalt != edited.pinSalt || record.pinHash != edited.pinHash) {
        changed.insert(QStringLiteral("pin"), edited.pin);
        changed.insert(QStringLiteral("pinSalt"), textOrNull(edited.pinSalt));
        changed.insert(QStringLiteral("pinHash"), textOrNull(edited.pinHash));
    }
    record.name = edited.name;
    record.phone = edited.phone;
    record.role = edited.role;
    record.pin = edited.pin;
    record.pinSalt = edited.pinSalt;
    record.pinHash = edited.pinHash;
    // The uid names the document to update, so a record without one is changed in memory only. An
    // edit without differences causes no write but still notifies.
    if (_bound() && record.uid && !changed.isEmpty())
        repo().updateEmployeeFields(*record.uid, changed);
    notifyListeners();
    return true;
}

void AppState::removeEmployeeLocally(const Employee& employee)
{
    // Changes this list only and writes nothing. An employee who is not listed causes no
    // notification.
    const qsizetype index = employeeIndex(employees, employee);
    if (index < 0)
        return;
    employees.removeAt(index);
    notifyListeners();
}
