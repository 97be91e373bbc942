// Two registers of one venue on the Firestore emulator: each has its own cloud store (its own
// cache file and connection), state and controller with the real save timer.
#include "tests/app/register/two_registers_scenario.h"
#include "tests/support/emulator_cloud_store.h"

namespace {

// The fixture's folder, clock and states; the embedded store of the base is not used.
class TwoRegistersOnTheEmulatorTest : public KassaFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST"))
            GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
        ASSERT_TRUE(dir.isValid());
        projectId = testsupport::freshEmulatorProject(QStringLiteral("kassa"));
        // The second register reaches the emulator through a relay, so that a test can cut it off.
        relay = testsupport::relayToFirestoreEmulator();
        ASSERT_TRUE(relay);
        relayPort = relay->port();
        firstStore = openCloudStore(QStringLiteral("first"));
        secondStore = openCloudStore(QStringLiteral("second"), QStringLiteral("127.0.0.1:%1").arg(relayPort));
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

    // `host` overrides the emulator's address (a relay in front of it).
    std::unique_ptr<firestore::CloudStore> openCloudStore(const QString& name, const QString& host = {})
    {
        return testsupport::openEmulatorCloudStore(dir.filePath(name + QStringLiteral(".db")), projectId, host);
    }

    // The documents of a collection of the venue as the server has them (read by the first
    // register, which is online), by document id.
    QMap<QString, QVariantMap> serverCollection(const QString& collection)
    {
        auto result = testsupport::runTask(
            firestore::Firestore(firstStore.get()).collection("cafes/" + kVenue + "/" + collection).get(), 15000);
        QMap<QString, QVariantMap> out;
        if (result && result->ok())
            for (const auto& doc : result->value.documents)
                out.insert(doc.id(), doc.data);
        return out;
    }

    // The names of the lines on the open checks of the server, sorted.
    QStringList storedLineNames()
    {
        QStringList out;
        for (const QVariantMap& check : serverCollection("openChecks"))
            for (const QVariant& line : check.value("lines").toList())
                out.append(line.toMap().value("name").toString());
        out.sort();
        return out;
    }

    // The names of the lines on the register's check of table 2, sorted.
    static QStringList lineNamesOfTable2(KassaController& kassa)
    {
        QStringList out;
        for (const CheckDoc& check : kassa.checks())
            if (check.tableId == 2)
                for (const CheckLine& line : check.lines)
                    out.append(line.product.name);
        out.sort();
        return out;
    }

    // Both registers run; the first one puts "Плов" on table 2 and the second one sees it.
    void startBothWithPlovOnTable2(int wait)
    {
        first = std::make_unique<KassaController>(*state, false);
        second = std::make_unique<KassaController>(*secondState, false);
        first->openTable(2, 1, 2);
        first->addProduct(makeProduct(1, "Плов", 45000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return lineNamesOfTable2(*second) == QStringList{"Плов"}; }, wait));
    }

    void putOnServer(const QString& rest, const QVariantMap& data)
    {
        auto written = testsupport::runTask(firestore::Firestore(firstStore.get()).document("cafes/" + kVenue + "/" + rest).set(data), 15000);
        ASSERT_TRUE(written.has_value() && written->ok()) << rest.toStdString();
    }

    std::unique_ptr<TcpForwarder> relay;
    quint16 relayPort = 0;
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

// The second register is offline while it sells, adds a client under the id the first register
// also takes and attaches it to a check, books an expense, and closes the shift; after it
// reconnects the server has every sale once, both clients, the expense with its balance, and the
// shift with both sales and the close, and the check names its client by the id it got.
TEST_F(TwoRegistersOnTheEmulatorTest, AnOfflineRegistersSaleClientAndShiftCloseLandOnceAfterReconnecting)
{
    constexpr int kWait = 20000;
    for (const Account& account : VenueRecords::defaultAccounts())
        putOnServer("accounts/" + QString::number(account.id), accountToMap(account));
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->accounts.size() == 2 && secondState->accounts.size() == 2; }, kWait));
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);
    const Shift opened = state->openShift(10000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState->currentShift && secondState->currentShift->id == opened.id; }, kWait));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->isShiftRecordPending(); }, kWait));

    relay->close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !secondStore->isConnected(); }, kWait));

    const qint64 clientId = secondState->newClientId();
    ASSERT_EQ(state->newClientId(), clientId);
    const auto sell = [](KassaController& kassa) {
        kassa.newCheck();
        kassa.addProduct(makeProduct(1, "Плов", 45000));
        return kassa.completePayment(kassa.activeCheck().id(), 0, {{"cash", 45000}}, "Наличные", 45000).has_value();
    };
    // Offline on the second register.
    ASSERT_TRUE(sell(*second));
    secondState->addClient(makeClient(clientId, "Bobur"));
    second->newCheck();
    second->attachClient(makeClient(clientId, "Bobur"));
    TxItem rent;
    rent.type = "расход";
    rent.category = "Аренда";
    rent.amount = -5000;
    rent.account = "Денежный ящик";
    ASSERT_FALSE(secondState->addTransaction(rent).has_value());
    const qint64 counted = secondState->cashBoxBalance();
    ASSERT_TRUE(secondState->closeShift(counted).has_value());
    // Online on the first one, meanwhile.
    state->addClient(makeClient(clientId, "Aziz"));
    ASSERT_TRUE(sell(*first));
    ASSERT_TRUE(testsupport::waitUntil([&] { return firstStore->pendingBatchCount() == 0; }, kWait));

    ASSERT_TRUE(relay->listen(relayPort));
    ASSERT_TRUE(testsupport::waitUntil([&] { return serverCollection("clients").size() == 2; }, kWait));
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondStore->pendingBatchCount() == 0; }, kWait));

    const auto clients = serverCollection("clients");
    EXPECT_EQ(clients.value(QString::number(clientId)).value("name").toString(), "Aziz");
    EXPECT_EQ(clients.value(QString::number(clientId + 1)).value("name").toString(), "Bobur");
    EXPECT_EQ(serverCollection("receipts").size(), 2);
    EXPECT_EQ(serverCollection("transactions").size(), 3);
    EXPECT_EQ(serverCollection("accounts").value("1").value("balance").toLongLong(), 85000);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const std::optional<Client>& attached = second->activeCheck().client;
        return attached && attached->id == clientId + 1;
    }, kWait));
    EXPECT_EQ(second->activeCheck().client->name, "Bobur");
    const QVariantMap shiftDoc = serverCollection("shifts").value(QString::number(opened.id));
    auto shift = shiftFromMap(shiftDoc);
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->revenue, 90000);
    EXPECT_EQ(shift->cash, 90000);
    EXPECT_EQ(shift->checks, 2);
    EXPECT_EQ(shift->openingCash, 10000);
    EXPECT_TRUE(shift->closedAt.has_value());
    EXPECT_EQ(shift->countedCash, counted);
    EXPECT_EQ(serverCollection("shifts").size(), 1);
}

// Both registers add a line to one open check within the same save window: each write is
// conditioned on the version it changed, so the later one is refused, goes onto the newer check
// and is written again; both lines stay, on both screens and on the server. The same when the
// second register's write waited offline and is refused after it reconnects.
TEST_F(TwoRegistersOnTheEmulatorTest, TwoRegistersAddingToOneCheckAtOnceKeepBothLines)
{
    constexpr int kWait = 20000;
    ASSERT_NO_FATAL_FAILURE(startBothWithPlovOnTable2(kWait));
    const auto names = &TwoRegistersOnTheEmulatorTest::lineNamesOfTable2;
    const auto storedNames = [&] { return storedLineNames(); };

    // At once.
    first->openTable(2, 1, 2);
    second->openTable(2, 1, 2);
    first->addProduct(makeProduct(2, "Чай", 5000));
    second->addProduct(makeProduct(3, "Капучино", 15000));
    const QStringList both{"Капучино", "Плов", "Чай"};
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedNames() == both; }, kWait)) << storedNames().join(", ").toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return names(*first) == both && names(*second) == both; }, kWait))
        << names(*first).join(", ").toStdString() << " / " << names(*second).join(", ").toStdString();

    // The second register offline: its write waits in the queue while the first one writes.
    relay->close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !secondStore->isConnected(); }, kWait));
    second->addProduct(makeProduct(4, "Лагман", 30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondStore->pendingBatchCount() > 0; }, kWait));
    first->addProduct(makeProduct(5, "Сок", 8000));
    const QStringList all{"Капучино", "Лагман", "Плов", "Сок", "Чай"};
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedNames().contains("Сок"); }, kWait));
    ASSERT_TRUE(relay->listen(relayPort));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedNames() == all; }, kWait)) << storedNames().join(", ").toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return names(*first) == all && names(*second) == all; }, kWait))
        << names(*first).join(", ").toStdString() << " / " << names(*second).join(", ").toStdString();
    EXPECT_EQ(serverCollection("openChecks").size(), 1);
}

// The second register adds a line offline and is killed before its write reaches the server;
// the first one adds a line meanwhile. Started again online, the second register's queued write
// is refused (the check changed since), and its line goes onto the newer check: both stay.
TEST_F(TwoRegistersOnTheEmulatorTest, ALineQueuedOfflineBeforeARestartIsNotLostWhenItsWriteIsRefused)
{
    constexpr int kWait = 20000;
    const QString secondPreferences = dir.filePath(QStringLiteral("second.ini"));
    secondState->setPreferencesFile(secondPreferences);
    ASSERT_NO_FATAL_FAILURE(startBothWithPlovOnTable2(kWait));
    const auto names = &TwoRegistersOnTheEmulatorTest::lineNamesOfTable2;
    const auto storedNames = [&] { return storedLineNames(); };

    relay->close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !secondStore->isConnected(); }, kWait));
    second->openTable(2, 1, 2);
    second->addProduct(makeProduct(4, "Лагман", 30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondStore->pendingBatchCount() > 0; }, kWait));
    // Killed: abandoned without any shutdown, its link still cut.
    (void)second.release();
    (void)secondState.release();
    (void)secondStore.release();

    first->addProduct(makeProduct(5, "Сок", 8000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedNames() == QStringList({"Плов", "Сок"}); }, kWait));

    secondStore = openCloudStore(QStringLiteral("second"));
    ASSERT_TRUE(secondStore);
    secondState = makeState(secondStore.get());
    secondState->setPreferencesFile(secondPreferences);
    StateFixture::bind(kVenue, secondState.get());
    // The register screen comes up once the venue is bound, when the refusal may have come already.
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondStore->pendingBatchCount() == 0; }, kWait));
    second = std::make_unique<KassaController>(*secondState, false);
    const QStringList all{"Лагман", "Плов", "Сок"};
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedNames() == all; }, kWait)) << storedNames().join(", ").toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return names(*first) == all && names(*second) == all; }, kWait))
        << names(*first).join(", ").toStdString() << " / " << names(*second).join(", ").toStdString();
    EXPECT_EQ(serverCollection("openChecks").size(), 1);
}

// How the second register's run ends after it opened a shift and sold offline.
enum class RunEnd { Killed, Quit, KeptRunning };

struct HeldShiftCase {
    const char* name;
    RunEnd end;
    bool clash;  // the first register took the same shift id meanwhile
};

class ShiftOpenedOfflineTest : public TwoRegistersOnTheEmulatorTest,
                               public ::testing::WithParamInterface<HeldShiftCase> {};

// Every sale (and refund) of a shift opened offline reaches that shift on the server exactly once, whether
// the register is killed, quits or keeps running, and also when another register created a
// shift under the same id first (this register's shift then takes the next id).
TEST_P(ShiftOpenedOfflineTest, EverySaleReachesTheShiftOnce)
{
    const HeldShiftCase& c = GetParam();
    constexpr int kWait = 20000;
    const QString secondPreferences = dir.filePath(QStringLiteral("second.ini"));
    secondState->setPreferencesFile(secondPreferences);
    for (const Account& account : VenueRecords::defaultAccounts())
        putOnServer("accounts/" + QString::number(account.id), accountToMap(account));
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState->accounts.size() == 2; }, kWait));

    relay->close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !secondStore->isConnected(); }, kWait));
    second = std::make_unique<KassaController>(*secondState, false);
    const Shift opened = secondState->openShift(10000);
    ASSERT_EQ(opened.id, 1);
    for (int i = 0; i < 3; ++i) {
        second->newCheck();
        second->addProduct(makeProduct(1, "Плов", 45000));
        ASSERT_TRUE(second->completePayment(second->activeCheck().id(), 0, {{"cash", 45000}}, "Наличные", 45000));
    }
    // A refund made meanwhile takes its sale back from the same held takings.
    Receipt refunded = secondState->receipts.first();
    ASSERT_TRUE(secondState->refundSale(refunded));
    EXPECT_EQ(secondState->currentShift->revenue, 90000);
    if (c.clash) {
        ASSERT_EQ(state->openShift(5000).id, 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !state->isShiftRecordPending(); }, kWait));
    }

    switch (c.end) {
    case RunEnd::Killed:
        // Abandoned without any shutdown; its link stays cut, so it never sends anything again.
        (void)second.release();
        (void)secondState.release();
        (void)secondStore.release();
        break;
    case RunEnd::Quit:
        second.reset();
        secondState.reset();
        secondStore.reset();
        break;
    case RunEnd::KeptRunning:
        ASSERT_TRUE(relay->listen(relayPort));
        break;
    }
    if (c.end != RunEnd::KeptRunning) {
        // The next start, online, on the same cache file.
        secondStore = openCloudStore(QStringLiteral("second"));
        ASSERT_TRUE(secondStore);
        secondState = makeState(secondStore.get());
        secondState->setPreferencesFile(secondPreferences);
        StateFixture::bind(kVenue, secondState.get());
    }

    const QString ours = QString::number(c.clash ? 2 : 1);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return serverCollection("shifts").value(ours).value("checks").toLongLong() == 2
                && serverCollection("shiftTakings").isEmpty();
        },
        kWait));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return secondStore->pendingBatchCount() == 0 && !secondState->isShiftRecordPending(); }, kWait));

    const auto shifts = serverCollection("shifts");
    EXPECT_EQ(shifts.size(), c.clash ? 2 : 1);
    auto stored = shiftFromMap(shifts.value(ours));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->revenue, 90000);
    EXPECT_EQ(stored->cash, 90000);
    EXPECT_EQ(stored->checks, 2);
    EXPECT_EQ(stored->openingCash, 10000);
    if (c.clash) {
        auto theirs = shiftFromMap(shifts.value("1"));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(theirs->openingCash, 5000);
        EXPECT_EQ(theirs->revenue, 0);
        EXPECT_EQ(theirs->checks, 0);
    }
    EXPECT_EQ(serverCollection("receipts").size(), 3);
    EXPECT_EQ(serverCollection("accounts").value("1").value("balance").toLongLong(), 90000);
    // The register's own shift, the one its Z report counts, holds the takings.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return secondState->currentShift && secondState->currentShift->id == ours.toLongLong(); }, kWait));
    EXPECT_EQ(secondState->currentShift->revenue, 90000);
    EXPECT_EQ(secondState->currentShift->checks, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ShiftOpenedOfflineTest,
    ::testing::Values(HeldShiftCase{"Killed", RunEnd::Killed, false}, HeldShiftCase{"Quit", RunEnd::Quit, false},
                      HeldShiftCase{"KilledAfterAClash", RunEnd::Killed, true},
                      HeldShiftCase{"QuitAfterAClash", RunEnd::Quit, true},
                      HeldShiftCase{"KeptRunningThroughAClash", RunEnd::KeptRunning, true}),
    [](const ::testing::TestParamInfo<HeldShiftCase>& info) { return std::string(info.param.name); });

}  // namespace
