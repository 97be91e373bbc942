// AppState: defaults, derived values, the venue-settings copy and the id family.
#include "app/state/app_state.h"

#include <QRandomGenerator>
#include <algorithm>
#include <chrono>

namespace {

// The cash box is recognised by its account name, the non-cash account by its type. An account
// named otherwise is not found as the cash box, whatever its type.
const QString kCashBox = QStringLiteral("Денежный ящик");
const QString kNonCash = QStringLiteral("Безналичный счет");

// One more than the largest id in the list, or 1 for an empty list. Gaps are not filled: ids 3, 7,
// 5 give 8. The first entry's own id starts the comparison, so a list holding only negative ids
// also counts up from its largest: -5, -2 give -1.
template <class List>
qint64 nextId(const List& list)
{
    qint64 largest = 0;
    bool any = false;
    for (const auto& entry : list) {
        largest = any ? std::max(largest, entry.id) : entry.id;
        any = true;
    }
    return any ? largest + 1 : 1;
}

// A static object, so that currentUser() can return a reference that outlives the call.
const Employee& guestOwner()
{
    static const Employee owner = [] {
        Employee e;
        e.id = 0;
        e.name = QStringLiteral("Owner");
        e.role = QStringLiteral("Владелец");
        e.active = true;
        return e;
    }();
    return owner;
}

// Stands in for a category id that is not listed, so categoryById() can return a reference in
// every case.
const Category& noCategory()
{
    static const Category none{0, QStringLiteral("Без категории"), 0xFF9C9A92, false};
    return none;
}

}  // namespace

QString shortDateTime(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM HH:mm"));
}

QVariantMap AppState::_defaultCafeInfo()
{
    return {{QStringLiteral("name"), QStringLiteral("Моё заведение")},
            {QStringLiteral("spot"), QString()},
            {QStringLiteral("address"), QString()},
            {QStringLiteral("currency"), QStringLiteral("СУМ")},
            {QStringLiteral("timezone"), QStringLiteral("Asia/Samarkand")}};
}

AppState::AppState(PlatformServices services, QObject* parent) : QObject(parent), _services(services)
{
    cafeInfo = _defaultCafeInfo();
    financeCategories = {QStringLiteral("Продажи"),
                         QStringLiteral("Аренда"),
                         QStringLiteral("Зарплата"),
                         QStringLiteral("Поставки"),
                         QStringLiteral("Коммунальные платежи"),
                         QStringLiteral("Маркетинг"),
                         QStringLiteral("Хозяйственные расходы"),
                         QStringLiteral("Банковские услуги и комиссии"),
                         QStringLiteral("Кассовые смены"),
                         QStringLiteral("Прочие доходы")};
    todayStats = OrderedTotals({QStringLiteral("revenue"), QStringLiteral("profit"), QStringLiteral("checks"),
                                QStringLiteral("visitors"), QStringLiteral("avgCheck")});
    hourlyRevenue = QList<qint64>(24, 0);
    weekdayRevenue = OrderedTotals({QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                    QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                    QStringLiteral("Вс")});
    paymentSplit = OrderedTotals(
        {QStringLiteral("Наличные"), QStringLiteral("Карточка"), QStringLiteral("Бонусы"), QStringLiteral("Долг")});
    // Hours 9 to 20 inclusive make 12 labels, "9:00" to "20:00", one for each of the 12 values of
    // the day chart. Changing the range means changing that count too.
    QStringList dayLabels;
    for (int hour = 9; hour <= 20; ++hour)
        dayLabels.append(QStringLiteral("%1:00").arg(hour));
    charts.insert(QStringLiteral("day"), ChartSeries{QStringLiteral("Сегодня"), dayLabels, QList<qint64>(12, 0)});
    charts.insert(QStringLiteral("week"), ChartSeries{QStringLiteral("За 7 дней"), {}, QList<qint64>(7, 0)});
    charts.insert(QStringLiteral("month"), ChartSeries{QStringLiteral("За 30 дней"), {}, QList<qint64>(30, 0)});

    // Identity of this run: time in base 36, a dash, a random number in base 36.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The time part has only millisecond resolution (its last three decimal digits are zero), so
    // two runs started in the same millisecond differ only by this number.
    const quint32 random = QRandomGenerator::global()->bounded(quint32(0x7fffffff));
    deviceId = QString::number(micros, 36) + QLatin1Char('-') + QString::number(random, 36);

    // No clock has been injected yet, so this is the system date; setClock() takes the date again
    // for its own clock.
    _figuresDate = now().date();
    _dayWatch = new QTimer(this);
    _dayWatch->setInterval(std::chrono::minutes(1));
    connect(_dayWatch, &QTimer::timeout, this, &AppState::rebuildFiguresIfDayChanged);
    _dayWatch->start();
}

AppState::~AppState()
{
    // The repository's listeners write into this object: stop them before the lists go.
    delete _repo;
    // The repository is also a QObject child, but the QObject base deletes its children only after
    // the VenueRecords base is gone. Hence the explicit delete; with the pointer cleared, _bound()
    // answers false from here on.
    _repo = nullptr;
}

FirestoreRepository& AppState::repo()
{
    if (!_repo)
        _repo = new FirestoreRepository(*this, _services, this);
    return *_repo;
}

AuthService& AppState::auth()
{
    if (!_auth)
        _auth = new AuthService(_services.auth, this);
    return *_auth;
}

bool AppState::_bound() const
{
    // Tests the pointer instead of calling repo(), which would create a repository just to answer
    // the question.
    return _repo && _repo->isBound();
}

// Copies of the clients with a positive debt, largest first. Changing an entry does not change the
// client in the state.
QList<Client> AppState::debtors() const
{
    QList<Client> out;
    for (const Client& c : clients)
        if (c.debt > 0)
            out.append(c);
    std::sort(out.begin(), out.end(), [](const Client& a, const Client& b) { return a.debt > b.debt; });
    return out;
}

qint64 AppState::totalDebt() const
{
    qint64 total = 0;
    for (const Client& c : clients)
        total += c.debt;
    return total;
}

// Also 0 when no account has the cash box's name, so 0 does not prove that the box exists.
qint64 AppState::cashBoxBalance() const
{
    for (const Account& a : accounts)
        if (a.name == kCashBox)
            return a.balance;
    return 0;
}

QStringList AppState::storageNames() const
{
    QStringList names;
    for (const QVariantMap& s : storages)
        names.append(s.value(QStringLiteral("name")).toString());
    return names;
}

// The reference points into the category list and must not be kept across a change of that list.
const Category& AppState::categoryById(qint64 id) const
{
    for (const Category& c : categories)
        if (c.id == id)
            return c;
    return noCategory();
}

QList<RestTable> AppState::tablesIn(qint64 hallId) const
{
    QList<RestTable> out;
    for (const RestTable& t : tables)
        if (t.hallId == hallId)
            out.append(t);
    return out;
}

// The signed-in employee, else the first listed one, else the placeholder owner. A result is
// therefore no proof that somebody is signed in; check currentEmployee for that.
const Employee& AppState::currentUser() const
{
    if (currentEmployee)
        return *currentEmployee;
    if (!employees.isEmpty())
        return employees.first();
    return guestOwner();
}

// Independent of setClock(): without a micro clock this reads the system time, even when now() is
// overridden.
qint64 AppState::microsSinceEpoch() const
{
    if (_microClock)
        return _microClock();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool AppState::isFirestore() const
{
    return cafeId.has_value() && _bound();
}

// Overwrites the venue's settings in memory only. It neither stores them nor emits changed(), so
// notifying is left to the caller.
void AppState::applyCafe(const Cafe& cafe)
{
    cafeInfo.insert(QStringLiteral("name"), cafe.name);
    // A missing code is written as an empty string, which replaces the code of a venue bound
    // earlier.
    cafeInfo.insert(QStringLiteral("code"), cafe.code.value_or(QString()));
    // A venue without a spot or address shows and prints none, never the previous venue's.
    cafeInfo.insert(QStringLiteral("spot"), cafe.spot);
    cafeInfo.insert(QStringLiteral("address"), cafe.address);
    cafeInfo.insert(QStringLiteral("currency"), cafe.currency);
    cafeInfo.insert(QStringLiteral("timezone"), cafe.timezone);
    cafeInfo.insert(QStringLiteral("ownerUid"), cafe.ownerUid);
    serviceFeePct = cafe.serviceFeePct;
    earnPct = cafe.earnPct;
    welcome = cafe.welcome;
    maxPayPct = cafe.maxPayPct;
    cashShiftsEnabled = cafe.cashShiftsEnabled;
}

// These ids come from the lists in memory and reserve nothing: two calls without an insertion
// between them return the same id.
qint64 AppState::newSupplyId() const { return nextId(supplies); }
qint64 AppState::newSupplierId() const { return nextId(suppliers); }
qint64 AppState::newTxId() const { return nextId(transactions); }
qint64 AppState::newIngredientId() const { return nextId(ingredients); }
qint64 AppState::newAccountId() const { return nextId(accounts); }
qint64 AppState::newProductId() const { return nextId(products); }
qint64 AppState::newClientId() const { return nextId(clients); }
qint64 AppState::newClientGroupId() const { return nextId(clientGroups); }
qint64 AppState::newCategoryId() const { return nextId(categories); }

// The open shift is kept apart from the closed ones, so it is added to a copy before counting.
// With shifts 1 to 4 closed and 5 open the result is 6; from the closed ones alone it would be 5
// again.
qint64 AppState::newShiftId() const
{
    QList<Shift> all = closedShifts;
    if (currentShift)
        all.append(*currentShift);
    return nextId(all);
}

// The pointer leads into the account list itself, so balances can be changed through it. It is
// valid only until accounts are added or removed, and null when no name matches exactly.
Account* AppState::_accountNamed(const QString& name)
{
    for (Account& a : accounts)
        if (a.name == name)
            return &a;
    return nullptr;
}

Account* AppState::_cashBox()
{
    return _accountNamed(kCashBox);
}

// The first account of the non-cash type, whatever its name; null when there is none.
Account* AppState::_nonCashAccount()
{
    for (Account& a : accounts)
        if (a.type == kNonCash)
            return &a;
    return nullptr;
}
