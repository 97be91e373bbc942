// The cloud store against the emulator (FIRESTORE_EMULATOR_HOST), next to the bare gRPC client
// it is built on (the floor):
//  (a) write-to-listener: from a write on one register to the snapshot that shows it on
//      another; through two CloudStores, and through two bare RemoteClients (Commit + Listen);
//  (b) 1,000 sequential single-document writes, each awaited until the server acknowledged it;
//      through CloudStore::commit and through bare Commits;
//  (c) the same with 1,000 sales (a receipt created and a counter incremented in one batch): the
//      store's Commit also creates the batch's marker document, the bare one does not.
// Medians (and totals for (b)) are printed at the end with the ratio store / bare.
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "cloud/firestore/remote/remote_client.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace firestore;
using namespace firestore::remote;

// Both the bare clients and the stores are opened on this one project, so each pair works on the
// same emulator data.
const char* kProject = "demo-cloud-store-bench";
// Commits in one benchmark iteration. They are spread over 50 paths, so each document is written
// 20 times.
constexpr int kSequentialWrites = 1000;

// Microsecond timings by benchmark key, appended while the benchmarks run and read by main
// afterwards. Inserting another key into a std::map leaves references to existing values valid, so
// callers may hold theirs through a whole run.
std::map<std::string, std::vector<double>>& samples()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

QString owner()
{
    return QStringLiteral("owner");
}

// On false the benchmark is already marked as skipped, and the caller must return before touching
// a client or a store.
bool haveEmulator(benchmark::State& state)
{
    if (!qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST"))
        return true;
    state.SkipWithError("FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)");
    return false;
}

std::unique_ptr<RemoteClient> newClient()
{
    auto client = std::make_unique<RemoteClient>(RemoteSettings::fromEnvironment(QString::fromLatin1(kProject)));
    client->setTokenProvider(owner);
    return client;
}

// Returns null on failure, with the reason on stderr, so callers test the result before using it.
// The database file lies inside dir, which therefore has to outlive the store.
std::unique_ptr<CloudStore> newStore(const QTemporaryDir& dir, const QString& name)
{
    Error error;
    auto store = CloudStore::open(dir.filePath(name), RemoteSettings::fromEnvironment(QString::fromLatin1(kProject)), owner, &error);
    if (!store)
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error.toString()));
    return store;
}

// Only n differs between two writes to the same path. The listeners tell by it which write a
// snapshot shows.
Write productWrite(const QString& path, qint64 n)
{
    return Write{WriteKind::Set, path, {{"name", QStringLiteral("Капучино")}, {"price", qint64(18000)}, {"n", n}}};
}

// A sale in miniature: its receipt, create-only, and the counter it adds to.
QList<Write> saleWrites(const QString& counterPath, qint64 n)
{
    // A new document id per sale keeps the create from meeting an existing receipt. The counter is
    // merged with an increment, so n is added to the stored value instead of replacing it: sales
    // of 1 and then 51 on one path raise it by 52.
    return {Write{WriteKind::Create, QStringLiteral("cafes/bench/receipts/") + newDocumentId(), {{"amount", n}}},
            Write{WriteKind::Merge, counterPath, {{"n", increment(n)}}}};
}

// Times one write from its start to the moment `seen` shows it, then waits for its answer.
template <class StartWrite>
void measureWriteToListen(benchmark::State& state, const char* key, qint64& seen, StartWrite startWrite)
{
    auto& times = samples()[key];
    // Starting from the clock times 1000 puts the numbers above those an earlier run left in the
    // document, so the listener's first snapshot cannot pass for a new write. At clock
    // 1,700,000,000,000 the first expected value is 1,700,000,000,000,001.
    qint64 n = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (auto _ : state) {
        const qint64 expected = ++n;
        QElapsedTimer timer;
        timer.start();
        // The task is kept, not awaited here: the listener may show the write before or after the
        // writer gets its answer, and only the former is timed.
        auto running = startWrite(expected);
        // seen refers to the caller's local variable, which its listener callback updates while
        // this waits.
        if (!testsupport::waitUntil([&] { return seen == expected; }, 10000)) {
            state.SkipWithError("the change did not arrive");
            return;
        }
        // The library takes seconds, the samples are kept in microseconds: 2,500,000 ns becomes
        // 0.0025 s and then 2,500 us.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
        testsupport::runTask(std::move(running));  // acknowledged before the next write
    }
}

void BM_BareWriteToListen(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    const QString path = QStringLiteral("cafes/bench/products/bare");
    auto writer = newClient();
    auto reader = newClient();
    // Declared before the registration, so it is destroyed after it; the callback holds a
    // reference to it. The written numbers are positive, so -1 matches none of them.
    qint64 seen = -1;
    auto registration = reader->listenDocument(path, [&](const TargetSnapshot& snapshot, const Error& error) {
        if (error.ok() && !snapshot.documents.isEmpty())
            seen = snapshot.documents[0].data.value("n").toLongLong();
    });
    // Connecting the listener is finished before the first write, which keeps it out of the
    // samples.
    if (!testsupport::waitUntil([&] { return reader->isOnline(); }, 10000)) {
        state.SkipWithError("the listener did not connect");
        return;
    }
    measureWriteToListen(state, "bare-listen", seen, [&](qint64 n) { return writer->commit({productWrite(path, n)}); });
}
// Manual time makes the library report what SetIterationTime was given, leaving out the wait for
// the acknowledgement.
BENCHMARK(BM_BareWriteToListen)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_StoreWriteToListen(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    const QString path = QStringLiteral("cafes/bench/products/store");
    // Declared ahead of the stores so that the directory is removed only after both have been
    // destroyed.
    QTemporaryDir dir;
    // Writer and reader get separate database files, so the reader cannot find the change in the
    // writer's local data.
    auto writer = newStore(dir, QStringLiteral("writer.db"));
    auto reader = newStore(dir, QStringLiteral("reader.db"));
    if (!writer || !reader) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    qint64 seen = -1;
    bool synced = false;
    auto registration = reader->listenDocument(path, [&](const DocumentSnapshot& snapshot, const Error& error) {
        if (error.ok() && snapshot.exists)
            seen = snapshot.data.value("n").toLongLong();
        // Latched: once a snapshot came from beyond the cache, a later cached one does not reset
        // it. The first snapshot may be a cached one, which says nothing about the connection.
        synced = synced || !snapshot.metadata.fromCache;
    });
    if (!testsupport::waitUntil([&] { return synced; }, 10000)) {
        state.SkipWithError("the listener did not connect");
        return;
    }
    measureWriteToListen(state, "store-listen", seen, [&](qint64 n) { return writer->commit({productWrite(path, n)}); });
}
BENCHMARK(BM_StoreWriteToListen)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Runs the commits strictly one after another. The functor must return only when its write is
// answered, and true only for success; otherwise the times would cover just the start of a write.
template <class Commit>
void measureSequential(benchmark::State& state, const char* key, Commit commit)
{
    auto& times = samples()[key];
    qint64 n = 0;
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < kSequentialWrites; ++i) {
            QElapsedTimer one;
            one.start();
            // i % 50 gives paths 0 to 49, so writes to the same document are 50 commits apart,
            // while n keeps rising over all of them.
            if (!commit(QStringLiteral("cafes/bench/sequential/%1").arg(i % 50), ++n)) {
                state.SkipWithError("a write failed");
                return;
            }
            times.push_back(double(one.nsecsElapsed()) / 1e3);
        }
        // The total is measured by its own timer, so it also holds the small cost of building
        // paths and storing samples between the commits.
        state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
    }
}

void BM_BareSequentialCommits(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    auto client = newClient();
    measureSequential(state, "bare-sequential", [&](const QString& path, qint64 n) {
        // An empty result means the task gave no answer and counts as a failure, just like an
        // answer with an error.
        auto result = testsupport::runTask(client->commit({productWrite(path, n)}));
        return result && result->ok();
    });
}
// One iteration is enough, as it already yields 1,000 samples.
BENCHMARK(BM_BareSequentialCommits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreSequentialWrites(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    QTemporaryDir dir;
    auto store = newStore(dir, QStringLiteral("sequential.db"));
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    // The channel is connected before the clock starts, as for the bare client's first call.
    testsupport::runTask(store->getDocument(QStringLiteral("cafes/bench")));
    measureSequential(state, "store-sequential", [&](const QString& path, qint64 n) {
        auto error = testsupport::runTask(store->commit({productWrite(path, n)}));
        return error && error->ok();
    });
}
BENCHMARK(BM_StoreSequentialWrites)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareSequentialSales(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    auto client = newClient();
    // The path serves as the counter document here; the receipt's path is made inside saleWrites.
    measureSequential(state, "bare-sales", [&](const QString& path, qint64 n) {
        auto result = testsupport::runTask(client->commit(saleWrites(path, n)));
        return result && result->ok();
    });
}
BENCHMARK(BM_BareSequentialSales)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreSequentialSales(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    QTemporaryDir dir;
    auto store = newStore(dir, QStringLiteral("sales.db"));
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    // The answer is ignored: this read is only there to connect before the timing starts.
    testsupport::runTask(store->getDocument(QStringLiteral("cafes/bench")));
    measureSequential(state, "store-sales", [&](const QString& path, qint64 n) {
        auto error = testsupport::runTask(store->commit(saleWrites(path, n)));
        return error && error->ok();
    });
}
BENCHMARK(BM_StoreSequentialSales)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Takes a copy, so sorting leaves the samples in their order. The index is cut down, not
// interpolated: for 1,000 values the median is index 499 (from 499.5) and p90 index 899. The list
// must not be empty, as size() - 1 would wrap around.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

double sum(const std::vector<double>& values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv, such as a filter that runs only some
    // benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::pair<const char*, const char*> pairs[] = {
        {"store-listen", "bare-listen"},
        {"store-sequential", "bare-sequential"},
        {"store-sales", "bare-sales"},
    };
    for (const auto& [store, bare] : pairs) {
        // Looking up a key that was never filled creates an empty list, which the next check
        // handles.
        const auto& s = samples()[store];
        const auto& b = samples()[bare];
        // Both sides are needed: percentile cannot take an empty list, and a ratio needs two
        // medians.
        if (s.empty() || b.empty())
            continue;
        // Sums are divided by 1e3 to turn microseconds into milliseconds. Medians of 3,000 and
        // 2,000 us print a ratio of 1.50, meaning the store takes half as long again.
        std::printf("%s: median %.0f us (p90 %.0f, total %.0f ms over %zu) | %s: median %.0f us (p90 %.0f, total %.0f ms over %zu) "
                    "| ratio of medians %.2f\n",
                    store, percentile(s, 0.5), percentile(s, 0.9), sum(s) / 1e3, s.size(), bare, percentile(b, 0.5),
                    percentile(b, 0.9), sum(b) / 1e3, b.size(), percentile(s, 0.5) / percentile(b, 0.5));
    }
    return 0;
}
