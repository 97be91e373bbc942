#pragma once

// A register over a real embedded store in a temporary folder: the state with a fixed clock, a
// bound venue, and controllers whose open-check save timer the test fires by hand.

#include "app/data/serializers.h"
#include "app/register/kassa_controller.h"
#include "app/state/app_state.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/api/values.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/app/state/state_fixture.h"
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

// The state fixture's folder, clock (a Wednesday), state and document helpers; the store's own
// clock follows the fixture's.
class KassaFixture : public StateFixture {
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
        StateFixture::TearDown();
    }

    std::unique_ptr<firestore::EmbeddedStore> openStore()
    {
        auto opened = StateFixture::openStore();
        if (opened)
            opened->setClock([this] { return firestore::Timestamp::fromDateTime(clock); });
        return opened;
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
        StateFixture::bind(kVenue, &s);
    }

    std::vector<std::unique_ptr<KassaController>> controllers;
    std::vector<ManualTimer*> timers;
};
