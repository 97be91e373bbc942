// Latency of the Cloud Firestore gRPC client against the emulator (FIRESTORE_EMULATOR_HOST):
//  (a) a bare Commit of one small document, until the server acknowledged it;
//  (b) Commit-to-Listen: from the start of a Commit by one client to the delivery, on the UI
//      thread, of the snapshot that shows it to a document listener of another client.
// Both are the floor for the cloud store built on this client. Median and 90th percentile.
#include "cloud/firestore/remote/remote_client.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace firestore;
using namespace firestore::remote;

const char* kProject = "demo-remote-bench";

// Filled by the benchmarks under "commit" and "listen", in microseconds, and printed by main once
// they have finished.
std::map<std::string, std::vector<double>>& samples()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// Each call builds a separate client, so the writer and the reader of the listen benchmark do not
// share one.
std::unique_ptr<RemoteClient> newClient()
{
    auto client = std::make_unique<RemoteClient>(RemoteSettings::fromEnvironment(QString::fromLatin1(kProject)));
    client->setTokenProvider([] { return QStringLiteral("owner"); });
    return client;
}

// Also marks the benchmark as skipped when it returns false, so the caller has nothing left to do
// but return.
bool haveEmulator(benchmark::State& state)
{
    if (!qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST"))
        return true;
    state.SkipWithError("FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)");
    return false;
}

// The path is fixed, so both benchmarks overwrite the same document and only n changes.
Write productWrite(qint64 n)
{
    return Write{WriteKind::Set, QStringLiteral("cafes/bench/products/1"),
                 {{"name", QStringLiteral("Капучино")}, {"price", qint64(18000)}, {"n", n}}};
}

void BM_Commit(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    auto client = newClient();
    // The library may call this function several times with growing iteration counts until it has
    // run long enough. Samples from all those calls gather in this one list, so the printed count
    // can exceed the iterations the library reports.
    auto& times = samples()["commit"];
    qint64 n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto result = testsupport::runTask(client->commit({productWrite(++n)}));
        // Read before the result is checked, so the check is not timed. A failed commit ends the
        // run without adding a sample.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!result || !result->ok()) {
            state.SkipWithError("commit failed");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
    }
}
BENCHMARK(BM_Commit)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CommitToListen(benchmark::State& state)
{
    if (!haveEmulator(state))
        return;
    auto writer = newClient();
    auto reader = newClient();
    // Outlives the registration declared below it, whose callback writes to it by reference.
    qint64 seen = -1;
    auto registration = reader->listenDocument(QStringLiteral("cafes/bench/products/1"),
                                               [&](const TargetSnapshot& snapshot, const Error& error) {
                                                   // Errors and snapshots without a document leave the
                                                   // last seen number as it was.
                                                   if (error.ok() && !snapshot.documents.isEmpty())
                                                       seen = snapshot.documents[0].data.value("n").toLongLong();
                                               });
    // Without this wait the first sample would also contain the time the listener needs to
    // connect.
    if (!testsupport::waitUntil([&] { return reader->isOnline(); }, 10000)) {
        state.SkipWithError("the listener did not connect");
        return;
    }
    auto& times = samples()["listen"];
    qint64 n = 1000000;
    for (auto _ : state) {
        const qint64 expected = ++n;
        QElapsedTimer timer;
        timer.start();
        // Only started here. The task is held until the snapshot has arrived and the time is
        // taken, so waiting for the acknowledgement adds nothing to the sample.
        auto running = writer->commit({productWrite(expected)});
        if (!testsupport::waitUntil([&] { return seen == expected; }, 10000)) {
            state.SkipWithError("the change did not arrive");
            return;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
        testsupport::runTask(std::move(running));  // acknowledged before the next write
    }
}
// No iteration count is fixed, so the library chooses it from the manual times.
BENCHMARK(BM_CommitToListen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Sorts its own copy and picks an existing sample, rounding the index down: with 10 values the
// median is index 4 (from 4.5) and p90 index 8 (from 8.1). Callers must pass at least one value.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before any client, since Qt's event loop needs an application object and the waits
    // depend on events being delivered.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::pair<const char*, const char*> reports[] = {
        {"commit", "(a) bare Commit"},
        {"listen", "(b) Commit -> Listen snapshot on another client"},
    };
    for (const auto& [key, label] : reports) {
        // A benchmark that was filtered out or skipped at its start has an empty list here and
        // gets no line in the report.
        const auto& values = samples()[key];
        if (!values.empty())
            std::printf("%s: median %.0f us, p90 %.0f us over %zu samples\n", label, percentile(values, 0.5),
                        percentile(values, 0.9), values.size());
    }
    return 0;
}
