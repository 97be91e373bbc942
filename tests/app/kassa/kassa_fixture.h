#pragma once

// A register over a real embedded store in a temporary folder: the state with a fixed clock, a
// bound venue, and controllers whose open-check save timer the test fires by hand.

#include "app/data/serializers.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/state/app_state.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/api/values.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The save timer of a test: start() only records; fire() runs the pending call.
class ManualTimer : public DebounceTimer {
public:
    void start(std::function<void()> onTimeout) override
    {
        _pending = std::move(onTimeout);
        ++starts;
    }
    void stop() override { _pending = nullptr; }
    bool isPending() const override { return bool(_pending); }

    // Runs the pending call; false when none was pending.
    bool fire()
    {
        auto call = std::move(_pending);
        _pending = nullptr;
        if (!call)
            return false;
        call();
        return true;
    }

    int starts = 0;

private:
    std::function<void()> _pending;
};

inline Product makeProduct(qint64 id, const QString& name, qint64 price, qint64 cost = 0)
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    p.cost = cost;
    return p;
}

inline Client makeClient(qint64 id, const QString& name, const QString& group = QString(), qint64 bonus = 0)
{
    Client c;
    c.id = id;
    c.name = name;
    c.group = group;
    c.bonus = bonus;
    return c;
}

class KassaFixture : public ::testing::Test {
public:
    static inline const QString kVenue = QStringLiteral("cafeA");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = openStore();
        ASSERT_TRUE(store);
        state = makeState(store.get());
    }

    void TearDown() override
    {
        controllers.clear();
        state.reset();
        testsupport::drainEvents();
    }

    std::unique_ptr<firestore::EmbeddedStore> openStore()
    {
        firestore::Error error;
        auto opened = firestore::EmbeddedStore::open(dir.filePath(QStringLiteral("venue.sqlite")), &error);
        EXPECT_TRUE(opened) << error.toString().toStdString();
        if (opened)
            opened->setClock([this] { return firestore::Timestamp::fromDateTime(clock); });
        return opened;
    }

    std::unique_ptr<AppState> makeState(firestore::DocumentStore* documents)
    {
        PlatformServices services;
        services.documents = documents;
        auto made = std::make_unique<AppState>(services);
        made->setClock([this] { return clock; });
        made->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(3000));
        return made;
    }

    // A controller of `target` (the fixture's state by default) with a hand-fired save timer.
    KassaController& makeController(bool requirePin = false, AppState* target = nullptr)
    {
        auto timer = std::make_unique<ManualTimer>();
        timers.push_back(timer.get());
        controllers.push_back(std::make_unique<KassaController>(target ? *target : *state, requirePin, std::move(timer)));
        return *controllers.back();
    }
    ManualTimer& timerOf(int index = 0) { return *timers.at(index); }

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
        if (!result || !result->ok() || !result->value.exists)
            return {};
        return result->value.data;
    }

    QVariantMap venueDoc(const QString& rest) { return read("cafes/" + kVenue + "/" + rest); }

    // The stored documents of a collection of the venue, by document id.
    QMap<QString, QVariantMap> venueCollection(const QString& collection)
    {
        auto result = testsupport::runTask(db().collection("cafes/" + kVenue + "/" + collection).get());
        QMap<QString, QVariantMap> out;
        if (result && result->ok())
            for (const auto& doc : result->value.documents)
                out.insert(doc.id(), doc.data);
        return out;
    }

    // Writes the venue document and binds `target` (the fixture's state by default) to it.
    void bind(AppState* target = nullptr)
    {
        AppState& s = target ? *target : *state;
        if (read("cafes/" + kVenue).isEmpty())
            put("cafes/" + kVenue, {{"name", "Kafe"}, {"code", "123456"}});
        auto error = testsupport::runTask(s.repo().bootstrap(kVenue));
        ASSERT_TRUE(error.has_value()) << "bootstrap did not finish";
        ASSERT_TRUE(error->ok()) << error->toString().toStdString();
        s.cafeId = kVenue;
    }

    // Lets queued snapshots arrive.
    void settle() { testsupport::drainEvents(20); }

    QTemporaryDir dir;
    QDateTime clock{QDate(2024, 5, 15), QTime(14, 30)};  // a Wednesday
    std::unique_ptr<firestore::EmbeddedStore> store;
    std::unique_ptr<AppState> state;
    std::vector<std::unique_ptr<KassaController>> controllers;
    std::vector<ManualTimer*> timers;
};
