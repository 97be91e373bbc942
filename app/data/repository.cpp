// Binding a venue: resolving the signed-in user, the venue document and its staff code, the
// live listeners that keep the host's lists equal to the database, and unbinding.
#include "app/data/repository.h"

#include "app/data/receipt_snapshot_cache.h"
#include "app/data/repository_first_snapshots.h"
#include "app/data/serializers.h"

#include <QDebug>
#include <QRegularExpression>
#include <qcoro/qcorosignal.h>

using firestore::Direction;
using firestore::Error;
using firestore::ErrorCode;
using firestore::Result;

namespace {

// The answer of a coroutine that finds its repository gone after a wait. The Cancelled code lets
// _claimCafeCodeLater tell this from a real failure and stay silent.
Error cancelledError()
{
    return Error{ErrorCode::Cancelled, QStringLiteral("repository destroyed")};
}

// Gives nothing both for an absent key and for a value of another type: a stored number 5 is not
// turned into the text "5".
std::optional<QString> textField(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// The employee record of a user in any venue (at most one).
firestore::Query staffRecordOf(const Db& db, const QString& uid)
{
    // A collection group query looks through the employees collections of all venues at once. It
    // matches the uid field, not the document id, so a record without that field is not found.
    return db.client().collectionGroup(QStringLiteral("employees")).whereEqualTo(QStringLiteral("uid"), uid).limit(1);
}

// A venue that the user owns (at most one).
firestore::Query venueOwnedBy(const Db& db, const QString& uid)
{
    return db.cafes().whereEqualTo(QStringLiteral("ownerUid"), uid).limit(1);
}

// The raw lists hold records without the server's timestamp. The argument is a copy, so the
// snapshot's own data keeps the field.
QVariantMap withoutCreatedAt(QVariantMap data)
{
    data.remove(QStringLiteral("createdAt"));
    return data;
}

}  // namespace

// Binds no venue: until bootstrap sets _cafeId, methods that depend on it, such as touchLastLogin,
// write nothing.
FirestoreRepository::FirestoreRepository(RepositoryHost& host, PlatformServices services, QObject* parent)
    : QObject(parent), _host(host), _services(services), _db(firestore::Firestore(services.documents))
{
}

FirestoreRepository::~FirestoreRepository() = default;

// Finds the venue and the employee record of a signed-in user. An error means a lookup failed;
// success with no value means the user has no usable venue. The owner document is tried first and
// employee records only when it is absent. The arguments are taken by value because the coroutine
// uses them after suspending, when a caller's references could be gone.
QCoro::Task<Result<std::optional<UserContext>>> FirestoreRepository::resolveContext(QString uid,
                                                                                     std::optional<QString> email)
{
    using Out = Result<std::optional<UserContext>>;
    // The repository may be destroyed while a request is pending. QPointer then turns null, so
    // self is tested after a wait before any member is touched; db is a local copy for the same
    // reason.
    QPointer<FirestoreRepository> self(this);
    const Db db = _db;

    auto owner = co_await db.owner(uid).get();
    if (!self)
        co_return Out{{}, cancelledError()};
    if (!owner.ok())
        co_return Out{{}, owner.error};

    if (!owner.value.exists) {
        // Not an owner: look for an employee record of this user in any venue.
        auto staff = co_await staffRecordOf(db, uid).get();
        if (!self)
            co_return Out{{}, cancelledError()};
        if (!staff.ok())
            co_return Out{{}, staff.error};
        // No employee record either: a success without a value, which the caller can tell from a
        // failed lookup.
        if (staff.value.documents.isEmpty())
            co_return Out{};
        const auto& doc = staff.value.documents.first();
        auto employee = employeeFromMap(doc.data);
        if (!employee) {
            _reportBadDocument(doc.path, employee.error());
            co_return Out{};
        }
        // The signed-in id is put into the record whatever the conversion gave, because
        // _listenEmployees later finds the user's own record by uid.
        employee->uid = uid;
        // A deactivated employee gets the same empty answer as a user who is unknown.
        if (!employee->active)
            co_return Out{};
        // The venue id is the last part of the parent document's path: for cafes/abc/employees/u1
        // the parent is cafes/abc and the id is abc.
        const QString venueId = doc.parentDocumentPath().section(QLatin1Char('/'), -1);
        co_return Out{UserContext{false, venueId, *employee}, {}};
    }

    const QVariantMap ownerData = owner.value.data;
    // An absent link, a link that is not text and an empty text all become an empty id, so one
    // test below sends them to the search by ownerUid.
    QString venueId = textField(ownerData, QStringLiteral("cafeId")).value_or(QString());
    if (venueId.isEmpty()) {
        auto owned = co_await venueOwnedBy(db, uid).get();
        if (!self)
            co_return Out{{}, cancelledError()};
        if (!owned.ok())
            co_return Out{{}, owned.error};
        if (owned.value.documents.isEmpty())
            co_return Out{};
        venueId = owned.value.documents.first().id();
        // Remember the venue in the owner document; a failure only costs this lookup next time.
        // Not waited for: offline, the write reaches the server when the connection returns.
        const QVariantMap link{{QStringLiteral("cafeId"), venueId}};
        db.owner(uid).set(link, firestore::SetMode::Merge);
    }

    std::optional<Employee> record;
    // Unlike the lookups above, a failure here does not end the call: an owner whose employee
    // record cannot be read, is absent or does not convert still gets in with the record built
    // below.
    auto stored = co_await db.employees(venueId).doc(uid).get();
    if (!self)
        co_return Out{{}, cancelledError()};
    if (stored.ok() && stored.value.exists) {
        auto employee = employeeFromMap(stored.value.data);
        if (employee) {
            employee->uid = uid;
            record = *employee;
        } else {
            _reportBadDocument(stored.value.path, employee.error());
        }
    }
    if (!record) {
        Employee built;
        built.id = 0;
        built.name = textField(ownerData, QStringLiteral("name")).value_or(QStringLiteral("Owner"));
        built.role = QStringLiteral("Владелец");
        built.login = email ? email : textField(ownerData, QStringLiteral("email"));
        built.uid = uid;
        built.active = true;
        record = built;
    }
    co_return Out{UserContext{true, venueId, *record}, {}};
}

// True in three cases: the user has neither an owner document nor an employee record, the owner
// document has no link and no venue names the user as owner, or the link leads to a venue that
// does not exist. An inactive or unreadable employee record still counts as a record here and
// gives false, although resolveContext gives no context for it.
QCoro::Task<Result<bool>> FirestoreRepository::isOwnerWithoutVenue(QString uid)
{
    QPointer<FirestoreRepository> self(this);
    const Db db = _db;
    // Wraps an error with a default value, so a caller must look at ok() before trusting the bool:
    // a failed lookup also carries false.
    const auto failed = [](Error error) { return Result<bool>{{}, std::move(error)}; };
    auto owner = co_await db.owner(uid).get();
    if (!self)
        co_return failed(cancelledError());
    if (!owner.ok())
        co_return failed(owner.error);
    if (!owner.value.exists) {
        auto staff = co_await staffRecordOf(db, uid).get();
        if (!self)
            co_return failed(cancelledError());
        if (!staff.ok())
            co_return failed(staff.error);
        co_return Result<bool>{staff.value.documents.isEmpty(), {}};
    }
    const QString venueId = textField(owner.value.data, QStringLiteral("cafeId")).value_or(QString());
    if (venueId.isEmpty()) {
        auto owned = co_await venueOwnedBy(db, uid).get();
        if (!self)
            co_return failed(cancelledError());
        if (!owned.ok())
            co_return failed(owned.error);
        co_return Result<bool>{owned.value.documents.isEmpty(), {}};
    }
    // A link alone does not prove that the venue exists, so the document it names is read as well.
    auto venue = co_await db.cafe(venueId).get();
    if (!self)
        co_return failed(cancelledError());
    if (!venue.ok())
        co_return failed(venue.error);
    co_return Result<bool>{!venue.value.exists, {}};
}

// Binds the repository to a venue in a fixed order: the venue document, then the listeners, then a
// bounded wait for their first answers, and last the host's notice that the lists are loaded. Only
// a failed read of the venue document or the destruction of the repository gives an error.
QCoro::Task<Error> FirestoreRepository::bootstrap(QString cafeId)
{
    QPointer<FirestoreRepository> self(this);
    _cafeId = cafeId;  // writes issued during the binding already reach the venue

    const Error loaded = co_await _loadCafeConfig(cafeId);
    if (!self)
        co_return cancelledError();
    if (!loaded.ok())
        co_return loaded;
    // dispose() clears _cafeId and another bootstrap replaces it. Either way this call is outdated
    // and must not start listeners that would fill the host's lists from the old venue.
    if (_cafeId != cafeId)  // disposed meanwhile
        co_return Error{};

    // As a child of the repository the gate dies with it, which is why self is tested below before
    // the gate is used again.
    auto* gate = new FirstSnapshotGate(this);
    _startListeners(cafeId, gate);
    // Listeners may answer while they are being registered. The signal would then already have
    // been sent, and waiting for it would last until the timeout, so done() is asked first. The
    // timeout keeps a silent collection from blocking the binding; its list is filled when its
    // snapshot comes.
    if (!gate->done())
        co_await qCoro(gate, &FirstSnapshotGate::allAnswered, _firstSnapshotTimeout);
    if (!self)
        co_return cancelledError();
    gate->deleteLater();
    _host.venueListsLoaded(cafeId);
    _host.notifyListeners();
    co_return Error{};
}

// Only a failed read stops the binding. A venue that does not exist or cannot be converted returns
// success, so bootstrap goes on to the lists, but without applying a venue to the host or
// listening to its document.
QCoro::Task<Error> FirestoreRepository::_loadCafeConfig(QString cafeId)
{
    QPointer<FirestoreRepository> self(this);
    const Db db = _db;
    auto venue = co_await db.cafe(cafeId).get();
    if (!self)
        co_return cancelledError();
    if (!venue.ok())
        co_return venue.error;
    if (!venue.value.exists)
        co_return Error{};

    auto cafe = cafeFromMap(cafeId, venue.value.data);
    if (!cafe) {
        _reportBadDocument(venue.value.path, cafe.error());
        co_return Error{};
    }
    // The claim of a staff code needs the server (a create-only write), so binding does not wait
    // for it: offline the venue binds now, and the venue listener shows the code once written.
    if (!cafe->code || cafe->code->isEmpty())
        _claimCafeCodeLater(cafeId);
    _host.applyCafe(*cafe);
    // Anything but a map, including an absent field, becomes an empty map, so settings of an
    // earlier venue do not remain. They are read here at binding; the listener below does not
    // refresh them.
    const QVariant ui = venue.value.data.value(QStringLiteral("uiSettings"));
    _host.records().uiSettings = ui.typeId() == QMetaType::QVariantMap ? ui.toMap() : QVariantMap();

    // Keeps the host's venue data current after the first read. On an error, a deleted document or
    // unreadable data the host keeps the last venue that was applied.
    _subs.push_back(db.cafe(cafeId).addSnapshotListener(
        [this, cafeId](const firestore::DocumentSnapshot& snapshot, const Error& error) {
            if (!error.ok() || !snapshot.exists)
                return;
            auto changed = cafeFromMap(cafeId, snapshot.data);
            if (!changed) {
                _reportBadDocument(snapshot.path, changed.error());
                return;
            }
            _host.applyCafe(*changed);
            _host.notifyListeners();
        }));
    co_return Error{};
}

// Called without being awaited: a QCoro task starts at once and runs on after its Task object is
// dropped. No member is used after the wait, so no QPointer is needed here, and a failure is only
// logged because nobody receives it.
QCoro::Task<void> FirestoreRepository::_claimCafeCodeLater(QString cafeId)
{
    const Result<QString> code = co_await _assignCafeCode(cafeId);
    if (!code.ok() && code.error.code != ErrorCode::Cancelled)
        qWarning().noquote() << "staff code not assigned:" << code.error.toString();
}

// Claims a free staff code for the venue and returns it. The cafeCodes document is created before
// the code is written to the venue, so the venue does not show a code that another venue holds.
QCoro::Task<Result<QString>> FirestoreRepository::_assignCafeCode(QString cafeId)
{
    QPointer<FirestoreRepository> self(this);
    const Db db = _db;
    for (qint64 attempt = 0; attempt < 8; ++attempt) {
        const qint64 micros = _host.microsSinceEpoch();
        // The remainder is 0 to 899999, so the code runs from 100000 to 999999 and has the six
        // digits that cafeIdByCode demands. With a clock of 1700000000000000 the remainder is
        // 800000 and the first code is 900000; a second attempt at the same reading adds 7919 and
        // gives 907919, so a stuck clock does not repeat a taken code.
        const QString code = QString::number((micros + attempt * 7919) % 900000 + 100000);
        // Claimed only if no venue holds it yet, in one step, so two venues never share a code.
        const QVariantMap claim{{QStringLiteral("cafeId"), cafeId}};
        const Error claimed = co_await db.client().document(QStringLiteral("cafeCodes/") + code).create(claim);
        if (!self)
            co_return Result<QString>{{}, cancelledError()};
        // Only a taken code is worth another attempt; any other error, such as a refused write,
        // ends the search at once.
        if (claimed.code == ErrorCode::AlreadyExists)
            continue;
        if (!claimed.ok())
            co_return Result<QString>{{}, claimed};
        const QVariantMap venueCode{{QStringLiteral("code"), code}};
        const Error written = co_await db.cafe(cafeId).set(venueCode, firestore::SetMode::Merge);
        if (!self)
            co_return Result<QString>{{}, cancelledError()};
        if (!written.ok())
            co_return Result<QString>{{}, written};
        co_return Result<QString>{code, {}};
    }
    // Reached when all eight candidates were already taken.
    co_return Result<QString>{{}, Error{ErrorCode::FailedPrecondition, QStringLiteral("cafe code topilmadi")}};
}

// A listener's snapshot brings its whole collection again, so one unreadable document would be
// logged at each change. The set of paths limits it to one line per document until dispose()
// clears the set.
void FirestoreRepository::_reportBadDocument(const QString& path, const QString& error)
{
    if (_reportedBadDocuments.contains(path))
        return;
    _reportedBadDocuments.insert(path);
    qWarning().noquote() << "document skipped:" << path << error;
}

// Keeps one typed list of the host equal to a query. convert turns a stored map into a record or
// an error, target names the list inside VenueRecords, setId may copy the document id into the
// record, and afterRefill, if given, runs once the list is filled but before the host is notified.
template <class T, class Convert, class SetId>
void FirestoreRepository::_listen(const firestore::Query& query, Convert convert, QList<T> VenueRecords::*target,
                                  SetId setId, FirstSnapshotGate* gate,
                                  std::function<void(const firestore::SnapshotMetadata&)> afterRefill)
{
    // The expected answer is counted before the listener exists, since a callback may come during
    // registration. The callback shares ownership of the FirstAnswer, which therefore lives as
    // long as the callback does.
    gate->expectOne();
    auto answer = std::make_shared<FirstAnswer>(gate);
    _subs.push_back(query.addSnapshotListener(
        [this, convert, target, setId, answer, afterRefill](const firestore::QuerySnapshot& snapshot,
                                                             const Error& error) {
            // A refused or broken listener still answers the gate, so the binding does not wait
            // out the timeout for it. The list keeps what it held.
            if (!error.ok()) {
                answer->fulfil();
                return;
            }
            // Convert the whole snapshot first: a document that cannot be read is left out, and
            // never empties or cuts the list.
            QList<T> converted;
            converted.reserve(snapshot.documents.size());
            for (const auto& doc : snapshot.documents) {
                auto record = convert(doc.data);
                if (!record) {
                    _reportBadDocument(doc.path, record.error());
                    continue;
                }
                setId(*record, doc.id());
                converted.append(std::move(*record));
            }
            // The list is looked up at each snapshot and refilled in place, so the host's list
            // object stays the same while its elements are replaced; references to elements do not
            // survive this.
            QList<T>& list = _host.records().*target;
            list.clear();
            list.append(std::move(converted));
            if (afterRefill)
                afterRefill(snapshot.metadata);
            _host.notifyListeners();
            // Answered last, so that this list is already filled when the answer lets bootstrap
            // continue.
            answer->fulfil();
        }));
}

// Keeps a list of plain maps equal to a collection, for records that are used as stored. With no
// conversion step there is no unreadable document to skip.
void FirestoreRepository::_listenRawList(const firestore::CollectionReference& collection,
                                         QList<QVariantMap> VenueRecords::*target, FirstSnapshotGate* gate,
                                         const QString& orderField, bool descending)
{
    gate->expectOne();
    auto answer = std::make_shared<FirstAnswer>(gate);
    // In Firestore ordering also filters: a document that lacks orderField is not in the result
    // and so never reaches the list.
    const auto query = collection.orderBy(orderField, descending ? Direction::Descending : Direction::Ascending);
    _subs.push_back(query.addSnapshotListener(
        [this, target, answer](const firestore::QuerySnapshot& snapshot, const Error& error) {
            if (!error.ok()) {
                answer->fulfil();
                return;
            }
            QList<QVariantMap>& list = _host.records().*target;
            list.clear();
            for (const auto& doc : snapshot.documents)
                list.append(withoutCreatedAt(doc.data));
            _host.notifyListeners();
            answer->fulfil();
        }));
}

// Refills the open checks as raw maps and adds keys beginning with an underscore, which describe
// the stored document and are not read from its fields.
void FirestoreRepository::_listenOpenChecks(const QString& cafeId, FirstSnapshotGate* gate)
{
    gate->expectOne();
    auto answer = std::make_shared<FirstAnswer>(gate);
    _subs.push_back(_db.openChecks(cafeId).addSnapshotListener(
        [this, answer](const firestore::QuerySnapshot& snapshot, const Error& error) {
            if (!error.ok()) {
                answer->fulfil();
                return;
            }
            VenueRecords& records = _host.records();
            records.openChecks.clear();
            for (const auto& doc : snapshot.documents) {
                QVariantMap check = doc.data;
                check.insert(QStringLiteral("_docId"), doc.id());
                // The stored version this copy is based on, and whether it holds this register's
                // writes not yet acknowledged: a save is conditioned on the version it changed.
                check.insert(QStringLiteral("_updateTime"), doc.updateTime.micros);
                // The key is present only while writes are pending, so its absence means that the
                // server has acknowledged this copy.
                if (doc.metadata.hasPendingWrites)
                    check.insert(QStringLiteral("_pending"), true);
                records.openChecks.append(check);
            }
            // Set by the first successful snapshot, even an empty one, which tells "no open
            // checks" from "not known yet". The revision grows at each refill, so a reader can
            // notice that the list was replaced.
            records.openChecksLoaded = true;
            ++records.openChecksRev;
            _host.notifyListeners();
            answer->fulfil();
        }));
}

// Splits one query into the closed shifts and the current one. Both come from the same snapshot,
// so a shift that closes moves from one to the other in a single step.
void FirestoreRepository::_listenShifts(const QString& cafeId, FirstSnapshotGate* gate)
{
    gate->expectOne();
    auto answer = std::make_shared<FirstAnswer>(gate);
    const auto query = _db.shifts(cafeId).orderBy(QStringLiteral("id"), Direction::Descending);
    _subs.push_back(query.addSnapshotListener(
        [this, answer](const firestore::QuerySnapshot& snapshot, const Error& error) {
            if (!error.ok()) {
                answer->fulfil();
                return;
            }
            QList<Shift> shifts;
            // The clock is read once, so all shifts of a snapshot are converted against the same
            // moment.
            const QDateTime now = _host.now();
            for (const auto& doc : snapshot.documents) {
                auto shift = shiftFromMap(doc.data, now);
                if (!shift) {
                    _reportBadDocument(doc.path, shift.error());
                    continue;
                }
                shifts.append(std::move(*shift));
            }
            VenueRecords& records = _host.records();
            records.closedShifts.clear();
            // Cleared before the loop, so that no shift stays current once the snapshot holds no
            // open one.
            records.currentShift.reset();
            // The query's descending order decides the result: with 12 closed, 11 open and 10
            // closed, the closed list becomes 12, 10 and the current shift 11. Another open shift
            // with a lower id would be passed over.
            for (const Shift& shift : shifts) {
                if (shift.closedAt)
                    records.closedShifts.append(shift);
                else if (!records.currentShift)
                    records.currentShift = shift;  // the open shift with the highest id
            }
            _host.notifyListeners();
            answer->fulfil();
        }));
}

void FirestoreRepository::_listenStorages(const QString& cafeId, FirstSnapshotGate* gate)
{
    gate->expectOne();
    auto answer = std::make_shared<FirstAnswer>(gate);
    const auto query = _db.storages(cafeId).orderBy(QStringLiteral("id"));
    _subs.push_back(query.addSnapshotListener(
        [this, answer](const firestore::QuerySnapshot& snapshot, const Error& error) {
            // Answered before the test, because an error and an empty collection both leave the
            // callback early and must still count for the gate.
            answer->fulfil();
            // A venue without stored warehouses keeps the built-in default one.
            if (!error.ok() || snapshot.documents.isEmpty())
                return;
            QList<QVariantMap>& list = _host.records().storages;
            list.clear();
            for (const auto& doc : snapshot.documents)
                list.append(doc.data);
            _host.notifyListeners();
        }));
}

void FirestoreRepository::_listenEmployees(const QString& cafeId, FirstSnapshotGate* gate)
{
    // An employee's document id is the authentication user id, so uid is taken from the document
    // and not from its fields.
    _listen<Employee>(
        _db.employees(cafeId), [](const QVariantMap& m) { return employeeFromMap(m); }, &VenueRecords::employees,
        [](Employee& e, const QString& id) { e.uid = id; }, gate,
        [this](const firestore::SnapshotMetadata& metadata) {
            // Runs after the refill and before the host is notified, so listeners of the host see
            // the signed-in user's record and the list agree.
            VenueRecords& records = _host.records();
            // Edits made on other devices reach the signed-in user's own record.
            if (records.currentEmployee && records.currentEmployee->uid) {
                for (const Employee& e : records.employees) {
                    if (e.uid == records.currentEmployee->uid) {
                        records.currentEmployee = e;
                        break;
                    }
                }
            }
            // An empty list opens the register without a PIN: an empty cache on a device that has not
            // reached the server yet proves nothing, only the server's answer (or a record) does.
            if (!metadata.fromCache || !records.employees.isEmpty())
                records.employeesLoaded = true;
        });
}

void FirestoreRepository::_listenReceipts(const QString& cafeId, FirstSnapshotGate* gate)
{
    gate->expectOne();
    auto answer = std::make_shared<FirstAnswer>(gate);
    // Every sale brings a snapshot of all the venue's receipts: the cache converts only the
    // documents that are new or changed and moves only those in the state's list. It lives as
    // long as this listener.
    auto cache = std::make_shared<ReceiptSnapshotCache>();
    // Newest first, which matches a sale's habit of putting its receipt in front; the cache relies
    // on that place to recognise receipts added since the last snapshot.
    const auto query = _db.receipts(cafeId).orderBy(QStringLiteral("id"), Direction::Descending);
    _subs.push_back(query.addSnapshotListener(
        [this, answer, cache](const firestore::QuerySnapshot& snapshot, const Error& error) {
            if (!error.ok()) {
                answer->fulfil();
                return;
            }
            // As every list: a document that cannot be read is left out and never empties or
            // cuts the list.
            const auto bad = [this](const QString& path, const QString& problem) { _reportBadDocument(path, problem); };
            VenueRecords& records = _host.records();
            cache->update(snapshot, records.receipts, bad, records.receiptsEditedInMemory);
            // Cleared only after update has used it: the list now equals the snapshot, so the next
            // one need not be compared in full unless another edit is made in memory.
            records.receiptsEditedInMemory = false;
            records.largestReceiptId = cache->largestId();
            // The statistics derive from the receipts, so they are recomputed after the list
            // changes and before anyone is notified.
            _host.recomputeStatsFromReceipts();
            _host.notifyListeners();
            answer->fulfil();
        }));
}

// Registers the listeners of the venue's collections on one gate, which bootstrap then waits on.
// The order of a list is that of its query: transactions, supplies, receipts and shifts come with
// the highest id first, while the plain typed collections set no order of their own.
void FirestoreRepository::_startListeners(const QString& cafeId, FirstSnapshotGate* gate)
{
    // For records that take nothing from the document id; the conversion of the stored fields is
    // all they need.
    const auto noId = [](auto&, const QString&) {};
    const auto desc = [](const firestore::CollectionReference& c) {
        return c.orderBy(QStringLiteral("id"), Direction::Descending);
    };
    _listen<Category>(_db.categories(cafeId), [](const QVariantMap& m) { return categoryFromMap(m); },
                      &VenueRecords::categories, noId, gate);
    _listen<Product>(_db.products(cafeId), [](const QVariantMap& m) { return productFromMap(m); },
                     &VenueRecords::products, noId, gate);
    _listen<Ingredient>(_db.ingredients(cafeId), [](const QVariantMap& m) { return ingredientFromMap(m); },
                        &VenueRecords::ingredients, noId, gate);
    _listen<Supplier>(_db.suppliers(cafeId), [](const QVariantMap& m) { return supplierFromMap(m); },
                      &VenueRecords::suppliers, noId, gate);
    _listen<ClientGroup>(_db.clientGroups(cafeId), [](const QVariantMap& m) { return clientGroupFromMap(m); },
                         &VenueRecords::clientGroups, noId, gate);
    _listen<Client>(_db.clients(cafeId), [](const QVariantMap& m) { return clientFromMap(m); },
                    &VenueRecords::clients, noId, gate);
    _listen<Account>(_db.accounts(cafeId), [](const QVariantMap& m) { return accountFromMap(m); },
                     &VenueRecords::accounts, noId, gate);
    // A new transaction gets a generated document id, so it is kept in docId;
    // BookingBatch::addTransaction uses it to write to the same document again.
    _listen<TxItem>(desc(_db.transactions(cafeId)), [](const QVariantMap& m) { return txFromMap(m); },
                    &VenueRecords::transactions, [](TxItem& t, const QString& id) { t.docId = id; }, gate);
    _listenReceipts(cafeId, gate);
    _listen<Supply>(desc(_db.supplies(cafeId)), [](const QVariantMap& m) { return supplyFromMap(m); },
                    &VenueRecords::supplies, noId, gate);
    _listen<Hall>(_db.halls(cafeId), [](const QVariantMap& m) { return hallFromMap(m); }, &VenueRecords::halls,
                  noId, gate);
    _listen<RestTable>(_db.tables(cafeId), [](const QVariantMap& m) { return tableFromMap(m); },
                       &VenueRecords::tables, noId, gate);
    _listenEmployees(cafeId, gate);
    _listenStorages(cafeId, gate);
    _listenShifts(cafeId, gate);
    _listenOpenChecks(cafeId, gate);
    _listenRawList(_db.wastes(cafeId), &VenueRecords::wastes, gate);
    _listenRawList(_db.processings(cafeId), &VenueRecords::processings, gate);
    _listenRawList(_db.inventories(cafeId), &VenueRecords::inventories, gate, QStringLiteral("id"));
    // Promotions are the one raw list in ascending order.
    _listenRawList(_db.promotions(cafeId), &VenueRecords::promotions, gate, QStringLiteral("id"), false);
}

// Unbinds the venue. The listeners go first, so that no later snapshot refills the lists emptied
// below.
void FirestoreRepository::dispose()
{
    for (auto& sub : _subs)
        sub.remove();
    _subs.clear();
    // A bootstrap still loading the venue document sees the changed id and stops before it starts
    // listeners.
    _cafeId.reset();
    _reportedBadDocuments.clear();
    // Nothing of this venue stays behind: a later save of a whole record must not be able to
    // carry it into the next venue.
    _host.records().resetVenueLists();
    // With the receipts gone, the statistics are computed again so that no figures of the old
    // venue remain.
    _host.recomputeStatsFromReceipts();
}

// Finds the venue of a typed staff code. Text that is not a code, an unknown code and a code
// document without a text cafeId all give success with no value; an error means the lookup itself
// failed.
QCoro::Task<Result<std::optional<QString>>> FirestoreRepository::cafeIdByCode(QString code)
{
    using Out = Result<std::optional<QString>>;
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    // Spaces around the code are forgiven: " 123456 " is looked up as 123456, while "12-456" is
    // answered without a request.
    const QString trimmed = code.trimmed();
    // Typed text becomes a path segment only when it is a code.
    if (!sixDigits.match(trimmed).hasMatch())
        co_return Out{};
    QPointer<FirestoreRepository> self(this);
    auto doc = co_await _db.client().document(QStringLiteral("cafeCodes/") + trimmed).get();
    if (!self)
        co_return Out{{}, cancelledError()};
    if (!doc.ok())
        co_return Out{{}, doc.error};
    if (!doc.value.exists)
        co_return Out{};
    co_return Out{textField(doc.value.data, QStringLiteral("cafeId")), {}};
}

// A plain function that passes on the task of the write. The merge changes lastLogin alone and
// leaves the rest of the employee's record as stored.
QCoro::Task<Error> FirestoreRepository::touchLastLogin(QString uid, QString text)
{
    if (!_cafeId)
        return _skipped();
    return _db.employees(*_cafeId).doc(uid).set({{QStringLiteral("lastLogin"), text}}, firestore::SetMode::Merge);
}
