// Speed of the embedded document store, in one run on the same machine and disk:
//  (a) one document set through the API, until it is on the disk, against a raw SQLite
//      INSERT OR REPLACE of the same bytes on a file in WAL mode with synchronous=FULL (each
//      commit on the disk when it returns), printed as a ratio;
//  (b) a query with a filter and an order on a collection of 10,000 documents;
//  (c) the time from a set to the delivery of the listener's snapshot, with 20 listeners open
//      on 21 collections (the snapshot does not wait for the disk); median and 90th percentile.
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "cloud/firestore/value_codec.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

using namespace firestore;

// A product document as the register stores it.
Document productDocument(qint64 id)
{
    // The price uses (id % 50) * 500, so it cycles through 50 values from 18000 to 42500: id 3
    // gives categoryId 3 and price 19500, and id 53 gives categoryId 5 with the same price. The
    // content depends on the id alone, so writing the same id again stores the same document.
    return Document{
        {"id", id},
        {"name", QStringLiteral("Капучино %1").arg(id)},
        {"categoryId", id % 12},
        {"price", qint64(18000 + id % 50 * 500)},
        {"cost", qint64(6000)},
        {"type", QStringLiteral("product")},
        {"image", QStringLiteral("☕")},
        {"byWeight", false},
        {"modifications", QVariantList{QVariantMap{{"name", QStringLiteral("Большой")}, {"price", qint64(4000)}}}},
    };
}

// Member order matters here: db is built on the raw pointer held by store, and store keeps its
// file inside dir. Destruction runs in reverse, so the store goes before the directory is removed.
struct Environment {
    QTemporaryDir dir;
    std::unique_ptr<EmbeddedStore> store;
    Firestore db;

    Environment()
    {
        Error error;
        store = EmbeddedStore::open(dir.filePath(QStringLiteral("bench.db")), &error);
        if (!store)
            qFatal("cannot open the store: %s", qPrintable(error.toString()));
        db = Firestore(store.get());
    }
};

Environment& environment()
{
    // Built on first use and then shared by the benchmarks, which keep apart by writing under
    // different venues: c1, c2 and c3.
    static Environment env;
    return env;
}

void BM_ApiSet(benchmark::State& state)
{
    const DocumentReference ref = environment().db.document(QStringLiteral("cafes/c1/products/1"));
    const Document data = productDocument(1);
    for (auto _ : state) {
        const Error error = *testsupport::runTask(ref.set(data));
        if (!error.ok())
            state.SkipWithError(qPrintable(error.toString()));
    }
}
// Wall time is measured because waiting for the disk uses little CPU time. UseRealTime also adds
// "/real_time" to the reported name, which main uses as its lookup key.
BENCHMARK(BM_ApiSet)->UseRealTime();

void BM_RawSqliteInsert(benchmark::State& state)
{
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("raw.db")).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE docs (path TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO docs (path, data) VALUES (?1, ?2)", -1, &insert, nullptr);
    const QByteArray path = QByteArrayLiteral("cafes/c1/products/1");
    // Encoded once, outside the loop, so the timed part holds only SQLite's own work on these
    // bytes.
    const QByteArray bytes = codec::encodeDocument(productDocument(1));
    for (auto _ : state) {
        // A statement that has been stepped must be reset before its parameters can be bound
        // again. SQLITE_STATIC makes SQLite keep the pointers without copying, so path and bytes
        // must stay alive and unchanged while the statement uses them.
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, path.constData(), int(path.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        // No transaction is open, so each step commits by itself; the path is the same every time,
        // so the table stays at one row.
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
    }
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteInsert)->UseRealTime();

void BM_QueryFilterOrder10k(benchmark::State& state)
{
    Environment& env = environment();
    const CollectionReference products = env.db.collection(QStringLiteral("cafes/c2/products"));
    // The library may call this function several times while it settles on an iteration count; the
    // refill reuses the ids 0 to 9999, so the collection doesn't grow.
    WriteBatch batch = env.db.batch();
    for (qint64 id = 0; id < 10000; ++id)
        batch.set(products.doc(QString::number(id)), productDocument(id));
    if (!testsupport::runTask(batch.commit())->ok())
        state.SkipWithError("cannot fill the collection");
    // The filter matches ids 3, 15, 27 and so on, 834 of the 10,000. They share 25 different
    // prices, so the ordering meets many ties.
    const Query query = products.whereEqualTo("categoryId", 3).orderBy("price", Direction::Descending);
    qsizetype found = 0;
    for (auto _ : state) {
        const Result<QuerySnapshot> result = *testsupport::runTask(query.get());
        found = result.value.documents.size();
    }
    state.counters["documents"] = double(found);
}
BENCHMARK(BM_QueryFilterOrder10k)->UseRealTime()->Unit(benchmark::kMillisecond);

// Microseconds per round of the latest latency run, kept for the percentiles that main prints.
std::vector<double> g_latencies;

void BM_SetToSnapshotLatency(benchmark::State& state)
{
    Environment& env = environment();
    const QString venue = QStringLiteral("cafes/c3/");
    // 21 collections of 50 documents; listeners on 20 of them, as a bound venue has.
    WriteBatch batch = env.db.batch();
    for (int c = 0; c < 21; ++c) {
        for (int d = 0; d < 50; ++d)
            batch.set(env.db.document(venue + QStringLiteral("col%1/%2").arg(c).arg(d)), productDocument(d));
    }
    testsupport::runTask(batch.commit());
    int delivered = 0;
    std::vector<ListenerRegistration> listeners;
    for (int c = 0; c < 20; ++c) {
        listeners.push_back(env.db.collection(venue + QStringLiteral("col%1").arg(c)).addSnapshotListener([&](const QuerySnapshot&, const Error&) { ++delivered; }));
    }
    // Each listener's first snapshot must be in before timing starts; a late one would raise the
    // counter and end a round before its own write was delivered.
    testsupport::waitUntil([&] { return delivered == 20; });

    g_latencies.clear();
    qint64 round = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const int before = delivered;
        ++round;
        // The modulo 20 keeps the write on col0 to col19, the collections with a listener; col20
        // has none. Round 53, for example, writes col13/3.
        const DocumentReference ref = env.db.document(venue + QStringLiteral("col%1/%2").arg(round % 20).arg(round % 50));
        timer.start();
        // The task is kept instead of awaited, so the clock can stop at the snapshot and not at
        // the end of the write.
        QCoro::Task<Error> write = ref.set({{"price", round}}, SetMode::Merge);
        while (delivered == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // The library expects seconds: 1,500,000 ns becomes 0.0015 here and 1500 in g_latencies.
        state.SetIterationTime(seconds);
        g_latencies.push_back(seconds * 1e6);
        testsupport::runTask(std::move(write));  // on the disk before the next round, untimed
    }
}
BENCHMARK(BM_SetToSnapshotLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Keeps the mean time of every benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanosPerIteration;

    void ReportRuns(const std::vector<Run>& reports) override
    {
        // The adjusted time comes in the run's own unit, so it is scaled to nanoseconds: 2.5 ms is
        // stored as 2,500,000. A later run with the same name replaces the earlier value.
        for (const Run& run : reports)
            nanosPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
        ConsoleReporter::ReportRuns(reports);
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1;
    }
};

// Takes a copy, so sorting leaves the caller's order alone. p must lie between 0 and 1. The index
// is cut down to a whole number without interpolation: with 10 values, 0.9 gives 8.1 and picks the
// ninth smallest, and 0.5 picks the fifth.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, because they process Qt events while waiting for
    // snapshots.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& t = reporter.nanosPerIteration;
    std::printf("\nSummary\n");
    // A command-line filter can leave benchmarks out, and at() throws on a missing key, so the
    // ratio is printed only when both times are there.
    if (t.count("BM_ApiSet/real_time") && t.count("BM_RawSqliteInsert/real_time")) {
        const double api = t.at("BM_ApiSet/real_time");
        const double raw = t.at("BM_RawSqliteInsert/real_time");
        std::printf("(a) set through the API %.1f us, raw INSERT OR REPLACE %.1f us: ratio %.2fx (goal <= 3x)\n", api / 1e3, raw / 1e3, api / raw);
    }
    if (t.count("BM_QueryFilterOrder10k/real_time"))
        std::printf("(b) filter + orderBy on 10,000 documents: %.2f ms\n", t.at("BM_QueryFilterOrder10k/real_time") / 1e6);
    if (!g_latencies.empty())
        std::printf("(c) set -> snapshot with 20 listeners on 21 collections: median %.0f us, p90 %.0f us over %zu sets (goal: median < 2000 us)\n",
                    percentile(g_latencies, 0.5), percentile(g_latencies, 0.9), g_latencies.size());
    benchmark::Shutdown();
    return 0;
}
