/*
 * Gives each test its own SQLite-backed store and an AppState working on it, with both clocks
 * under the test's control. The helpers reach the store through their own Firestore handle instead
 * of the repository, so they show what was really stored. They block until their task ends, which
 * lets tests read as plain sequences: seed with put(), bind(), act, then read(). Changes that
 * arrive through listeners need settle() before the state is examined.
 */
#pragma once

// A state over a real embedded store in a temporary folder, with helpers to seed documents and
// read them back.

#include "app/state/app_state.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class StateFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so tests may use the store and
        // state without null checks.
        ASSERT_TRUE(dir.isValid());
        store = openStore();
        ASSERT_TRUE(store);
        state = makeState(store.get());
    }

    void TearDown() override
    {
        // The state holds a plain pointer to the store, so it goes first. Events still queued are
        // then run while the store is open.
        state.reset();
        testsupport::drainEvents();
    }

    // Each call opens the same file, so a second store sees the data of the first. EXPECT is used
    // because ASSERT cannot leave a function that returns a value; the caller checks for null.
    std::unique_ptr<firestore::EmbeddedStore> openStore()
    {
        firestore::Error error;
        auto opened = firestore::EmbeddedStore::open(dir.filePath(QStringLiteral("venue.sqlite")), &error);
        EXPECT_TRUE(opened) << error.toString().toStdString();
        return opened;
    }

    // The store stays owned by the caller and must outlive the state. The clocks read the
    // fixture's fields at each call, so a test moves time by assigning to them.
    std::unique_ptr<AppState> makeState(firestore::DocumentStore* documents)
    {
        PlatformServices services;
        services.documents = documents;
        auto made = std::make_unique<AppState>(services);
        made->setClock([this] { return clock; });
        made->setMicroClock([this] { return micros; });
        // The device preferences of the test, never the user's.
        made->setPreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
        made->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(3000));
        return made;
    }

    firestore::Firestore db() const { return firestore::Firestore(store.get()); }

    void put(const QString& path, const QVariantMap& data)
    {
        auto error = testsupport::runTask(db().document(path).set(data));
        ASSERT_TRUE(error.has_value() && error->ok()) << path.toStdString();
    }

    void remove(const QString& path)
    {
        auto error = testsupport::runTask(db().document(path).remove());
        ASSERT_TRUE(error.has_value() && error->ok()) << path.toStdString();
    }

    // The stored document, or an empty map when it does not exist.
    QVariantMap read(const QString& path)
    {
        auto result = testsupport::runTask(db().document(path).get());
        EXPECT_TRUE(result.has_value() && result->ok()) << path.toStdString();
        // A missing document gives an empty map quietly, while a failed read also fails the test.
        if (!result || !result->ok() || !result->value.exists)
            return {};
        return result->value.data;
    }

    bool exists(const QString& path)
    {
        // A failed read gives false as well, without failing the test.
        auto result = testsupport::runTask(db().document(path).get());
        return result && result->ok() && result->value.exists;
    }

    QStringList documentIds(const QString& collectionPath)
    {
        auto result = testsupport::runTask(db().collection(collectionPath).get());
        QStringList ids;
        if (result && result->ok())
            for (const auto& doc : result->value.documents)
                ids.append(doc.id());
        return ids;
    }

    // Binds the venue and waits for the binding to finish.
    void bind(const QString& cafeId, AppState* target = nullptr)
    {
        // A test with a second state passes it here; otherwise the fixture's own is bound. The
        // cafeId is set after success, so a failed binding leaves it unchanged.
        AppState& s = target ? *target : *state;
        auto error = testsupport::runTask(s.repo().bootstrap(cafeId));
        ASSERT_TRUE(error.has_value()) << "bootstrap did not finish";
        ASSERT_TRUE(error->ok()) << error->toString().toStdString();
        s.cafeId = cafeId;
    }

    // Runs a task without a result to its end.
    static void runToEnd(QCoro::Task<void> task)
    {
        // runTask() reports completion through a value, so the task is wrapped in one that returns
        // true. It is passed as a parameter, not captured, so that it lives in the coroutine's own
        // frame.
        auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        };
        ASSERT_TRUE(testsupport::runTask(wrapped(std::move(task))).has_value());
    }

    // Lets queued snapshots arrive.
    void settle() { testsupport::drainEvents(20); }

    QTemporaryDir dir;
    QDateTime clock{QDate(2024, 5, 15), QTime(14, 30)};
    // Computed once from clock, which must be declared above it. Moving clock later does not move
    // this.
    qint64 micros = clock.toMSecsSinceEpoch() * 1000 + 321;
    // Declared after the folder and before the state, so destruction runs state, store, folder.
    std::unique_ptr<firestore::EmbeddedStore> store;
    std::unique_ptr<AppState> state;
};
