// Two registers of one venue on the Firestore emulator: each has its own cloud store (its own
// cache file and connection), state and controller with the real save timer.
#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "kassa_fixture.h"

#include <QCoreApplication>

namespace {

// The stores and states live for the whole test, while the controllers are made by the test body
// itself. Both stores use the same project but separate cache files, so whatever one register sees
// of the other has passed through the server.
class TwoRegistersOnTheEmulatorTest : public ::testing::Test {
protected:
    static inline const QString kVenue = QStringLiteral("cafeA");

    void SetUp() override
    {
        // The skip returns from SetUp with every store and state still null. GoogleTest runs
        // TearDown even then, which is why the loop there checks each store before waiting on it.
        if (qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST"))
            GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
        ASSERT_TRUE(dir.isValid());
        // A project of this run alone: nothing left by an earlier run is in it.
        projectId = QStringLiteral("demo-kassa-%1-%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
        firstStore = openStore(QStringLiteral("first"));
        secondStore = openStore(QStringLiteral("second"));
        ASSERT_TRUE(firstStore && secondStore);

        const QVariantMap venue{{"name", "Kafe"}, {"code", "123456"}};
        // The result has two layers: no value when the task did not finish in 15000 ms, otherwise
        // the store's own error. The write is acknowledged before either state bootstraps, because
        // the second store can learn of the venue only from the server.
        auto written = testsupport::runTask(firestore::Firestore(firstStore.get()).document("cafes/" + kVenue).set(venue), 15000);
        ASSERT_TRUE(written.has_value()) << "the venue document was not acknowledged";
        ASSERT_TRUE(written->ok()) << written->toString().toStdString();
        firstState = makeState(firstStore.get());
        secondState = makeState(secondStore.get());
        bind(*firstState);
        bind(*secondState);
    }

    void TearDown() override
    {
        // Controllers go first because they were built on references to the states. The states
        // follow before the stores, whose raw pointers they were given.
        first.reset();
        second.reset();
        // The controllers' last saves reach the server before the stores close.
        for (const auto* store : {firstStore.get(), secondStore.get()})
            if (store)
                testsupport::waitUntil([store] { return store->pendingBatchCount() == 0; }, 5000);
        firstState.reset();
        secondState.reset();
        testsupport::drainEvents();
    }

    std::unique_ptr<firestore::CloudStore> openStore(const QString& name)
    {
        // Both calls pass the same projectId, which is what puts the two registers on the same
        // data.
        firestore::remote::RemoteSettings settings = firestore::remote::RemoteSettings::fromEnvironment(projectId);
        // The reconnect pauses are set well below the 1000 ms in which the test expects a change
        // to cross.
        settings.initialReconnectBackoffMs = 100;
        settings.maxReconnectBackoffMs = 300;
        settings.callTimeoutMs = 10000;
        firestore::CloudStore::Options options;
        options.retryInitialMs = 50;
        options.retryMaxMs = 300;
        options.connectCheckMs = 20;
        firestore::Error error;
        // The emulator lets the token "owner" do everything.
        auto opened = firestore::CloudStore::open(dir.filePath(name + QStringLiteral(".db")), settings,
                                                  [] { return QStringLiteral("owner"); }, options, &error);
        // A fatal assertion cannot be used in a function that returns a value, so a failed open is
        // recorded here and SetUp stops on the null pointer.
        EXPECT_TRUE(opened) << error.toString().toStdString();
        return opened;
    }

    std::unique_ptr<AppState> makeState(firestore::DocumentStore* documents)
    {
        PlatformServices services;
        services.documents = documents;
        auto made = std::make_unique<AppState>(services);
        made->setClock([this] { return clock; });
        // This is shorter than the 20000 ms that bind() waits for the whole bootstrap.
        made->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(10000));
        return made;
    }

    // A fatal assertion here leaves only this helper, so SetUp carries on with its next line, but
    // GoogleTest then skips the test body.
    static void bind(AppState& state)
    {
        auto error = testsupport::runTask(state.repo().bootstrap(kVenue), 20000);
        ASSERT_TRUE(error.has_value()) << "bootstrap did not finish";
        ASSERT_TRUE(error->ok()) << error->toString().toStdString();
        state.cafeId = kVenue;
    }

    // Declared before the stores, so it is destroyed after them and their cache files are closed
    // before the folder is removed.
    QTemporaryDir dir;
    QString projectId;
    QDateTime clock{QDate(2024, 5, 15), QTime(14, 30)};
    std::unique_ptr<firestore::CloudStore> firstStore;
    std::unique_ptr<firestore::CloudStore> secondStore;
    std::unique_ptr<AppState> firstState;
    std::unique_ptr<AppState> secondState;
    std::unique_ptr<KassaController> first;
    std::unique_ptr<KassaController> second;
};

TEST_F(TwoRegistersOnTheEmulatorTest, ALineAddedOnOneRegisterAppearsOnTheOtherWithinASecond)
{
    ASSERT_NE(firstState->deviceId, secondState->deviceId);
    first = std::make_unique<KassaController>(*firstState, false);
    second = std::make_unique<KassaController>(*secondState, false);

    first->openTable(2, 1, 5);
    first->addProduct(makeProduct(1, "Плов", 45000));
    // Kept to show later that the line travels and survives the other register's edit under the
    // same id.
    const QString lineId = first->activeCheck().lines.first().lineId;

    // Looks the check up afresh on each call, since the second register's list changes between
    // polls; null means it has no check for table 5.
    const auto tableOnSecond = [&]() -> const CheckDoc* {
        for (const CheckDoc& check : second->checks())
            if (check.tableId == 5)
                return &check;
        return nullptr;
    };
    // The save waits 400 ms after the last edit; the other register has the line within a second.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tableOnSecond() && tableOnSecond()->lines.size() == 1; }, 1000));
    EXPECT_EQ(tableOnSecond()->lines.first().product.name, "Плов");
    EXPECT_EQ(tableOnSecond()->lines.first().lineId, lineId);
    EXPECT_TRUE(second->isTableOccupied(5));

    // The same table arguments lead to the check that came from the first register, so the first
    // one ends up with two lines in it.
    second->openTable(2, 1, 5);
    second->addProduct(makeProduct(2, "Чай", 5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->activeCheck().lines.size() == 2; }, 1000));
    EXPECT_EQ(first->activeCheck().lines.first().lineId, lineId);

    // Paid on the first register: it leaves the second one, and the receipt reaches the server.
    ASSERT_TRUE(first->completePayment(first->activeCheck().id(), 0, {{"cash", 50000}}, "Наличные", 50000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tableOnSecond(); }, 1000));
    // Only the check of table 5 is gone; the second register still holds one other.
    EXPECT_EQ(second->checks().size(), 1);
    // Read from the second state, so the receipt has come back from the server: 45000 + 5000 =
    // 50000.
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState->receipts.size() == 1; }, 5000));
    EXPECT_EQ(secondState->receipts.first().sum, 50000);
}

}  // namespace
