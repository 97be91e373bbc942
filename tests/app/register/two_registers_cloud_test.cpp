// Two registers of one venue on the Firestore emulator: each has its own cloud store (its own
// cache file and connection), state and controller with the real save timer.
#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "tests/app/register/two_registers_scenario.h"

#include <QCoreApplication>

namespace {

// The fixture's folder, clock and states; the embedded store of the base is not used.
class TwoRegistersOnTheEmulatorTest : public KassaFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST"))
            GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
        ASSERT_TRUE(dir.isValid());
        // A project of this run alone: nothing left by an earlier run is in it.
        projectId = QStringLiteral("demo-kassa-%1-%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
        firstStore = openCloudStore(QStringLiteral("first"));
        secondStore = openCloudStore(QStringLiteral("second"));
        ASSERT_TRUE(firstStore && secondStore);

        const QVariantMap venue{{"name", "Kafe"}, {"code", "123456"}};
        auto written = testsupport::runTask(firestore::Firestore(firstStore.get()).document("cafes/" + kVenue).set(venue), 15000);
        ASSERT_TRUE(written.has_value()) << "the venue document was not acknowledged";
        ASSERT_TRUE(written->ok()) << written->toString().toStdString();
        state = makeState(firstStore.get());
        secondState = makeState(secondStore.get());
        StateFixture::bind(kVenue, state.get());
        StateFixture::bind(kVenue, secondState.get());
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        // The controllers' last saves reach the server before the stores close.
        for (const auto* store : {firstStore.get(), secondStore.get()})
            if (store)
                testsupport::waitUntil([store] { return store->pendingBatchCount() == 0; }, 5000);
        secondState.reset();
        KassaFixture::TearDown();
    }

    std::unique_ptr<firestore::CloudStore> openCloudStore(const QString& name)
    {
        firestore::remote::RemoteSettings settings = firestore::remote::RemoteSettings::fromEnvironment(projectId);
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
        EXPECT_TRUE(opened) << error.toString().toStdString();
        return opened;
    }

    QString projectId;
    std::unique_ptr<firestore::CloudStore> firstStore;
    std::unique_ptr<firestore::CloudStore> secondStore;
    std::unique_ptr<AppState> secondState;
    std::unique_ptr<KassaController> first;
    std::unique_ptr<KassaController> second;
};

TEST_F(TwoRegistersOnTheEmulatorTest, ALineAddedOnOneRegisterAppearsOnTheOtherWithinASecond)
{
    ASSERT_NE(state->deviceId, secondState->deviceId);
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);
    playTwoRegisters(*first, *second, *secondState);
}

}  // namespace
