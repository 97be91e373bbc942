// Speed of the register on a large venue (5,000 products, 2,000 clients, 50,000 receipts) over
// the embedded store:
//  (a) completePayment itself: the sale booked in memory and its batch applied to the local
//      database (goal: under 5 ms);
//  (b) from completePayment until the sale's batch with the receipt is on the disk;
//  (c) recomputeStatsFromReceipts over the 50,000 receipts (goal: under 50 ms);
//  (d) from completePayment returning until the state's receipts list holds the receipt as the
//      receipts listener brought it and the statistics are rebuilt (goal: one frame, 16 ms);
//  (e) the orders archive over the 50,000 receipts: opened until its first rows are painted
//      (goal: 100 ms), and one scroll step until painted (goal: one frame);
//  (f) the desktop catalogue of 5,000 products filtered by a typed search text, per keystroke
//      until painted (goal: one frame);
//  (g) the statistics screen's receipts report over the 50,000 receipts: opened until its first
//      rows are painted (goal: 100 ms).
#include "app/data/serializers.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/desktop_catalog.h"
#include "app/screens/kassa/functions/orders_screen.h"
#include "app/screens/stats/stats_screen.h"
#include "app/state/app_state.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kProducts = 5000;
constexpr int kClients = 2000;
constexpr int kReceipts = 50000;
constexpr int kIngredients = 200;
const QString kVenue = QStringLiteral("cafes/bench");

// The embedded store, noting when each batch that stores a receipt is on the disk.
class TimedStore : public firestore::DocumentStore {
public:
    explicit TimedStore(firestore::DocumentStore& inner) : _inner(inner) {}

    QCoro::Task<firestore::Result<firestore::DocumentSnapshot>> getDocument(QString path) override
    {
        return _inner.getDocument(path);
    }
    QCoro::Task<firestore::Result<firestore::QuerySnapshot>> runQuery(firestore::QuerySpec query) override
    {
        return _inner.runQuery(query);
    }
    QCoro::Task<firestore::Error> commit(QList<firestore::Write> writes) override
    {
        bool receipt = false;
        for (const firestore::Write& write : writes)
            receipt = receipt || write.path.contains(QStringLiteral("/receipts/"));
        auto inner = _inner.commit(std::move(writes));
        return receipt ? noteDurable(std::move(inner)) : std::move(inner);
    }
    firestore::ListenerRegistration listenDocument(QString path, firestore::DocumentCallback callback) override
    {
        return _inner.listenDocument(path, callback);
    }
    firestore::ListenerRegistration listenQuery(firestore::QuerySpec query, firestore::QueryCallback callback) override
    {
        return _inner.listenQuery(query, callback);
    }

    int receiptBatchesDone = 0;

private:
    QCoro::Task<firestore::Error> noteDurable(QCoro::Task<firestore::Error> inner)
    {
        const firestore::Error error = co_await std::move(inner);
        ++receiptBatchesDone;
        co_return error;
    }

    firestore::DocumentStore& _inner;
};

Product benchProduct(qint64 id)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Блюдо %1").arg(id);
    p.categoryId = id % 20 + 1;
    p.price = 10000 + id % 40 * 1000;
    p.cost = 4000 + id % 10 * 300;
    p.photo = QStringLiteral("🍽️");
    p.recipe = QList<RecipeItem>{RecipeItem{id % kIngredients + 1, 120, 100}, RecipeItem{(id + 7) % kIngredients + 1, 2, 2}};
    return p;
}

Receipt benchReceipt(qint64 id)
{
    Receipt r;
    r.id = id;
    r.time = QStringLiteral("%1:%2").arg(9 + id % 12, 2, 10, QLatin1Char('0')).arg(id % 60, 2, 10, QLatin1Char('0'));
    r.waiter = QStringLiteral("Dilnoza");
    r.sum = 20000 + id % 50 * 1000;
    r.payment = id % 3 == 0 ? QStringLiteral("Карта") : QStringLiteral("Наличные");
    r.items = QStringLiteral("Блюдо %1 ×2, Блюдо %2 ×1, Блюдо %3 ×0,5").arg(id % kProducts).arg((id * 7) % kProducts).arg((id * 13) % kProducts);
    r.profit = r.sum / 2;
    r.payCash = id % 3 == 0 ? 0 : r.sum;
    r.payCard = id % 3 == 0 ? r.sum : 0;
    r.payBonus = 0;
    r.payDebt = 0;
    return r;
}

// Sale moments over the last 60 days, a few hundred of them today.
QDateTime receiptMoment(qint64 id, const QDateTime& now)
{
    return now.addSecs(-((id * 7919) % (60 * 24 * 3600)));
}

void commitAll(firestore::Firestore db, const QList<std::pair<QString, QVariantMap>>& docs)
{
    for (qsizetype start = 0; start < docs.size(); start += 500) {
        firestore::WriteBatch batch = db.batch();
        for (qsizetype i = start; i < std::min(docs.size(), start + 500); ++i)
            batch.set(db.document(docs[i].first), docs[i].second);
        auto error = testsupport::runTask(batch.commit(), 60000);
        if (!error || !error->ok())
            qFatal("seeding failed");
    }
}

struct Venue {
    QTemporaryDir dir;
    std::unique_ptr<firestore::EmbeddedStore> store;
    std::unique_ptr<TimedStore> timed;
    std::unique_ptr<AppState> state;
    std::unique_ptr<KassaController> kassa;

    Venue()
    {
        firestore::Error error;
        store = firestore::EmbeddedStore::open(dir.filePath(QStringLiteral("venue.sqlite")), &error);
        if (!store)
            qFatal("cannot open the store: %s", qPrintable(error.toString()));
        seed();
        timed = std::make_unique<TimedStore>(*store);
        PlatformServices services;
        services.documents = timed.get();
        state = std::make_unique<AppState>(services);
        state->repo().setFirstSnapshotTimeout(std::chrono::seconds(120));
        auto bound = testsupport::runTask(state->repo().bootstrap(QStringLiteral("bench")), 180000);
        if (!bound || !bound->ok())
            qFatal("binding failed");
        state->cafeId = QStringLiteral("bench");
        if (state->receipts.size() != kReceipts || state->products.size() != kProducts)
            qFatal("the venue did not load");
        state->currentEmployee = state->employees.first();
        state->openShift(0);
        kassa = std::make_unique<KassaController>(*state, false);
        testsupport::drainEvents(20);
    }

    void seed()
    {
        const firestore::Firestore db(store.get());
        const QDateTime now = QDateTime::currentDateTime();
        QList<std::pair<QString, QVariantMap>> docs;
        docs.append({kVenue, {{"name", "Bench"}, {"code", "654321"}}});
        for (const Account& a : VenueRecords::defaultAccounts())
            docs.append({kVenue + "/accounts/" + QString::number(a.id), accountToMap(a)});
        Employee cashier;
        cashier.id = 1;
        cashier.name = "Dilnoza";
        cashier.uid = QStringLiteral("u1");
        docs.append({kVenue + "/employees/u1", employeeToMap(cashier)});
        for (qint64 id = 1; id <= kIngredients; ++id) {
            Ingredient ing;
            ing.id = id;
            ing.name = QStringLiteral("Продукт %1").arg(id);
            ing.unit = id % 4 == 0 ? QStringLiteral("шт") : QStringLiteral("кг");
            ing.stock = 1e6;
            docs.append({kVenue + "/ingredients/" + QString::number(id), ingredientToMap(ing)});
        }
        for (qint64 id = 1; id <= kProducts; ++id)
            docs.append({kVenue + "/products/" + QString::number(id), productToMap(benchProduct(id))});
        for (qint64 id = 1; id <= kClients; ++id) {
            Client c;
            c.id = id;
            c.name = QStringLiteral("Клиент %1").arg(id);
            c.phone = QStringLiteral("+99890%1").arg(id, 7, 10, QLatin1Char('0'));
            c.group = QStringLiteral("Постоянные");
            c.bonus = 5000;
            docs.append({kVenue + "/clients/" + QString::number(id), clientToMap(c)});
        }
        for (qint64 id = 1; id <= kReceipts; ++id) {
            QVariantMap doc = receiptToMap(benchReceipt(id));
            doc.insert(QStringLiteral("createdAt"), receiptMoment(id, now));
            docs.append({kVenue + "/receipts/r" + QString::number(id), doc});
        }
        commitAll(db, docs);
    }

    // Three lines and a client on the active check.
    void fillCheck(qint64 round)
    {
        for (int i = 0; i < 3; ++i)
            kassa->addProduct(state->products.at((round * 37 + i * 101) % state->products.size()));
        kassa->attachClient(state->clients.at(round % state->clients.size()));
    }

    std::optional<Receipt> pay()
    {
        const CheckDoc& check = kassa->activeCheck();
        const qint64 due = check.dueFor(*state);
        return kassa->completePayment(check.id(), 0, {{"cash", due}}, QStringLiteral("Наличные"), due);
    }
};

// Made at first use, destroyed before the application object.
std::unique_ptr<Venue> g_venue;

Venue& venue()
{
    if (!g_venue)
        g_venue = std::make_unique<Venue>();
    return *g_venue;
}

// (a) The call itself.
void BM_CompletePayment(benchmark::State& bench)
{
    Venue& v = venue();
    qint64 round = 0;
    QElapsedTimer timer;
    for (auto _ : bench) {
        v.fillCheck(++round);
        timer.start();
        const std::optional<Receipt> receipt = v.pay();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!receipt)
            bench.SkipWithError("the sale did not complete");
        // Snapshots, saves and the disk flush of this sale happen before the next one, untimed.
        const int target = v.timed->receiptBatchesDone + 1;
        testsupport::waitUntil([&] { return v.timed->receiptBatchesDone >= target; }, 30000);
        testsupport::drainEvents(20);
    }
}
BENCHMARK(BM_CompletePayment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// (b) From the call until the receipt's batch is on the disk, with every event the register
// handles meanwhile (listener snapshots of the sale included).
void BM_CompletePaymentToStoredReceipt(benchmark::State& bench)
{
    Venue& v = venue();
    qint64 round = 1000;
    QElapsedTimer timer;
    for (auto _ : bench) {
        testsupport::drainEvents(20);
        v.fillCheck(++round);
        const int target = v.timed->receiptBatchesDone + 1;
        timer.start();
        const std::optional<Receipt> receipt = v.pay();
        while (v.timed->receiptBatchesDone < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!receipt)
            bench.SkipWithError("the sale did not complete");
    }
}
BENCHMARK(BM_CompletePaymentToStoredReceipt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// (c) The statistics rebuild over 50,000 receipts of the last 60 days.
void BM_RecomputeStatsFromReceipts(benchmark::State& bench)
{
    AppState state{PlatformServices{}};
    const QDateTime now = QDateTime::currentDateTime();
    for (qint64 id = kReceipts; id >= 1; --id) {
        Receipt r = benchReceipt(id);
        r.createdAt = receiptMoment(id, now);
        state.receipts.append(r);
    }
    for (qint64 id = 1; id <= kProducts; ++id)
        state.products.append(benchProduct(id));
    for (auto _ : bench) {
        state.recomputeStatsFromReceipts();
        benchmark::DoNotOptimize(state.todayStats.value(QStringLiteral("revenue")));
    }
}
BENCHMARK(BM_RecomputeStatsFromReceipts)->Unit(benchmark::kMillisecond);

// (d) The sale until the receipts listener's snapshot is in the state: the list's first receipt
// is then the stored one (its time set by the store), and the statistics were rebuilt with it.
void BM_CompletePaymentToStateReceipts(benchmark::State& bench)
{
    Venue& v = venue();
    qint64 round = 2000;
    QElapsedTimer timer;
    for (auto _ : bench) {
        testsupport::drainEvents(20);
        v.fillCheck(++round);
        const std::optional<Receipt> receipt = v.pay();
        timer.start();
        if (!receipt || !receipt->docId) {
            bench.SkipWithError("the sale did not complete");
            break;
        }
        const auto stored = [&] {
            const Receipt& first = v.state->receipts.first();
            return first.docId == receipt->docId && first.createdAt.has_value();
        };
        while (!stored())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const int target = v.timed->receiptBatchesDone + 1;
        testsupport::waitUntil([&] { return v.timed->receiptBatchesDone >= target; }, 30000);
    }
}
BENCHMARK(BM_CompletePaymentToStateReceipts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// (e) The orders archive: built, laid out and painted with its first rows.
void BM_OpenOrdersArchive(benchmark::State& bench)
{
    Venue& v = venue();
    QElapsedTimer timer;
    for (auto _ : bench) {
        testsupport::drainEvents(20);
        timer.start();
        auto page = std::make_unique<OrdersScreen>(*v.kassa);
        page->resize(1280, 800);
        page->show();
        const QPixmap painted = page->grab();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(painted.width());
    }
}
BENCHMARK(BM_OpenOrdersArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// (e) One step of the scroll wheel in the open archive, until painted.
void BM_ScrollOrdersArchive(benchmark::State& bench)
{
    Venue& v = venue();
    auto page = std::make_unique<OrdersScreen>(*v.kassa);
    page->resize(1280, 800);
    page->show();
    testsupport::drainEvents(20);
    QAbstractScrollArea* list = nullptr;
    for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>())
        if (!list || area->verticalScrollBar()->maximum() > list->verticalScrollBar()->maximum())
            list = area;
    if (!list) {
        bench.SkipWithError("no list");
        return;
    }
    QScrollBar* bar = list->verticalScrollBar();
    QElapsedTimer timer;
    for (auto _ : bench) {
        timer.start();
        bar->setValue(bar->value() + bar->singleStep() * 3 > bar->maximum() ? 0 : bar->value() + bar->singleStep() * 3);
        const QPixmap painted = list->viewport()->grab();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(painted.width());
    }
}
BENCHMARK(BM_ScrollOrdersArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// (f) Typing a search into the desktop catalogue: each keystroke filters the 5,000 products and
// paints the grid.
void BM_CatalogSearchKeystroke(benchmark::State& bench)
{
    Venue& v = venue();
    DesktopCatalog catalog(*v.state, *v.kassa);
    catalog.resize(900, 800);
    catalog.show();
    testsupport::drainEvents(20);
    const QString typed = QStringLiteral("Блюдо 12");
    qsizetype length = 0;
    QElapsedTimer timer;
    for (auto _ : bench) {
        length = length % typed.size() + 1;  // "Б", "Бл", ... "Блюдо 12", then again
        timer.start();
        catalog.setSearch(typed.left(length));
        const QPixmap painted = catalog.grab();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(painted.width());
    }
}
BENCHMARK(BM_CatalogSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);

// (g) The statistics screen opened on its receipts report: every receipt of the venue listed,
// laid out and painted with its first rows.
void BM_OpenStatsReceiptsReport(benchmark::State& bench)
{
    Venue& v = venue();
    QElapsedTimer timer;
    for (auto _ : bench) {
        testsupport::drainEvents(20);
        timer.start();
        auto page = std::make_unique<StatsScreen>(*v.state);
        page->setReport(QStringLiteral("checks"));
        page->resize(1000, 800);
        page->show();
        const QPixmap painted = page->grab();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(painted.width());
    }
}
BENCHMARK(BM_OpenStatsReceiptsReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_venue.reset();
    return 0;
}
