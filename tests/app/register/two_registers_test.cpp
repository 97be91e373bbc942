// Two registers of one venue: two stores opened on one database file, two states, two
// controllers with their real save timers.
#include "app/register/orders_archive.h"
#include "tests/app/register/two_registers_scenario.h"

#include <algorithm>

namespace {

class TwoRegistersTest : public KassaFixture {
protected:
    void SetUp() override
    {
        KassaFixture::SetUp();
        bind();
        secondStore = openStore();
        ASSERT_TRUE(secondStore);
        secondState = makeState(secondStore.get());
        bind(secondState.get());
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        secondState.reset();
        KassaFixture::TearDown();
    }

    std::unique_ptr<firestore::EmbeddedStore> secondStore;
    std::unique_ptr<AppState> secondState;
    std::unique_ptr<KassaController> first;
    std::unique_ptr<KassaController> second;

    void seedAccounts()
    {
        for (const Account& account : VenueRecords::defaultAccounts())
            put("cafes/" + kVenue + "/accounts/" + QString::number(account.id), accountToMap(account));
        ASSERT_TRUE(testsupport::waitUntil([&] { return state->accounts.size() == 2 && secondState->accounts.size() == 2; }));
    }

    // Sells one "Плов" of 45 000 in cash on that register.
    static void sellOne(KassaController& kassa)
    {
        kassa.newCheck();
        kassa.addProduct(makeProduct(1, "Плов", 45000));
        ASSERT_TRUE(kassa.completePayment(kassa.activeCheck().id(), 0, {{"cash", 45000}}, "Наличные", 45000));
    }

    std::optional<Shift> storedShift(qint64 id)
    {
        auto shift = shiftFromMap(venueDoc("shifts/" + QString::number(id)));
        return shift ? std::optional<Shift>(*shift) : std::nullopt;
    }
};

TEST_F(TwoRegistersTest, ALineAddedOnOneRegisterAppearsOnTheOtherWithinASecond)
{
    ASSERT_NE(state->deviceId, secondState->deviceId);
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);
    playTwoRegisters(*first, *second, *secondState);
}

// The closing register's copy of the running totals is never written: sales of the other register
// that it has not seen yet stay counted.
TEST_F(TwoRegistersTest, ClosingAShiftKeepsTheSalesOfTheOtherRegister)
{
    seedAccounts();
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);
    const Shift opened = state->openShift(10000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState->currentShift && secondState->currentShift->id == opened.id; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->isShiftRecordPending(); }));
    sellOne(*second);
    sellOne(*second);
    // The first register has not heard of those sales yet.
    state->currentShift->revenue = 0;
    state->currentShift->cash = 0;
    state->currentShift->checks = 0;
    ASSERT_TRUE(state->closeShift(55000).has_value());
    settle();
    const std::optional<Shift> stored = storedShift(opened.id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->closedAt.has_value());
    EXPECT_EQ(stored->countedCash, 55000);
    EXPECT_EQ(stored->revenue, 90000);
    EXPECT_EQ(stored->cash, 90000);
    EXPECT_EQ(stored->checks, 2);
    EXPECT_EQ(stored->openingCash, 10000);
}

// A register that did not see the open shift (an empty cache) opens a new shift of its own: the
// other register's shift keeps its sales, and this register's sales go to the new one.
TEST_F(TwoRegistersTest, OpeningAShiftNeverTakesOverTheOtherRegistersShift)
{
    seedAccounts();
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);
    const Shift opened = state->openShift(10000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->isShiftRecordPending(); }));
    sellOne(*first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState->currentShift.has_value(); }));
    secondState->currentShift.reset();
    secondState->closedShifts.clear();
    const Shift other = secondState->openShift(0);
    ASSERT_EQ(other.id, opened.id) << "the id that the other register took";
    sellOne(*second);  // before the store has answered: held for the new shift
    ASSERT_TRUE(testsupport::waitUntil([&] { return !secondState->isShiftRecordPending(); }));
    settle();

    const std::optional<Shift> kept = storedShift(opened.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->openingCash, 10000);
    EXPECT_EQ(kept->revenue, 45000);
    EXPECT_EQ(kept->checks, 1);
    const std::optional<Shift> added = storedShift(opened.id + 1);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->openingCash, 0);
    EXPECT_EQ(added->revenue, 45000);
    EXPECT_EQ(added->checks, 1);
    EXPECT_FALSE(added->closedAt.has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState->currentShift && secondState->currentShift->id == opened.id + 1; }));
}

// A register that quits right after opening a shift and selling keeps nothing of the takings in
// memory only: the next start puts every one of them on the shift, once.
TEST_F(TwoRegistersTest, SalesRightAfterOpeningAShiftReachItThroughAQuit)
{
    seedAccounts();
    second = std::make_unique<KassaController>(*secondState, false);
    const Shift opened = secondState->openShift(0);
    for (int i = 0; i < 5; ++i)
        sellOne(*second);
    // Quit at once: nothing is waited for.
    second.reset();
    secondState.reset();
    secondStore.reset();

    secondStore = openStore();
    ASSERT_TRUE(secondStore);
    secondState = makeState(secondStore.get());
    bind(secondState.get());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !secondState->isShiftRecordPending(); }));
    settle();
    const std::optional<Shift> stored = storedShift(opened.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->revenue, 5 * 45000);
    EXPECT_EQ(stored->cash, 5 * 45000);
    EXPECT_EQ(stored->checks, 5);
    EXPECT_EQ(venueCollection("receipts").size(), 5);
    EXPECT_TRUE(venueCollection("shiftTakings").isEmpty());
    EXPECT_EQ(venueCollection("shifts").size(), 1);
    ASSERT_TRUE(secondState->currentShift.has_value());
    EXPECT_EQ(secondState->currentShift->revenue, 5 * 45000);
}

// A sale is one batch: the receipt, the shift's increments and the ledger entries are all there
// together, or (a refused batch) none of the counters and entries are.
TEST_F(TwoRegistersTest, ASaleIsStoredWholeOrItsCountersNotAtAll)
{
    seedAccounts();
    first = std::make_unique<KassaController>(*state, false);
    const Shift opened = state->openShift(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->isShiftRecordPending(); }));
    first->addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(first->completePayment(first->activeCheck().id(), 0, {{"cash", 30000}, {"card", 15000}}, "Смешанная", 45000));
    // No waiting: the batch applied as one write.
    EXPECT_EQ(venueCollection("receipts").size(), 1);
    EXPECT_EQ(venueCollection("transactions").size(), 2);
    EXPECT_EQ(storedShift(opened.id)->revenue, 45000);

    // A batch the store refuses (a cashier id that names no document) writes none of them.
    Employee broken;
    broken.name = "Kassir";
    broken.uid = QStringLiteral("bad/uid");
    state->employees.append(broken);
    state->currentEmployee = broken;
    first->addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(first->completePayment(first->activeCheck().id(), 0, {{"cash", 45000}}, "Наличные", 45000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->saleSyncFailed; }));
    settle();
    EXPECT_EQ(venueCollection("transactions").size(), 2);
    EXPECT_EQ(storedShift(opened.id)->revenue, 45000);
    EXPECT_EQ(storedShift(opened.id)->checks, 1);
    EXPECT_EQ(venueDoc("accounts/1").value("balance").toLongLong(), 30000);
}

// Both registers add a record under the same "largest id + 1": the second one moves to the next
// free id and both records are kept.
TEST_F(TwoRegistersTest, NewRecordsOfTwoRegistersUnderOneIdAreBothKept)
{
    const qint64 clientId = state->newClientId();
    const qint64 categoryId = state->newCategoryId();
    ASSERT_EQ(secondState->newClientId(), clientId);
    state->addClient(makeClient(clientId, "Aziz"));
    Client bobur = makeClient(clientId, "Bobur");
    bobur.card = QString::number(clientId + 1000);
    secondState->addClient(bobur);
    state->addCategory(Category{categoryId, "Ichimlik", 0, false});
    secondState->addCategory(Category{categoryId, "Salat", 0, false});
    state->addHall("Zal");
    secondState->addHall("Terassa");
    settle();
    EXPECT_EQ(venueDoc("clients/" + QString::number(clientId)).value("name").toString(), "Aziz");
    const QVariantMap moved = venueDoc("clients/" + QString::number(clientId + 1));
    EXPECT_EQ(moved.value("name").toString(), "Bobur");
    EXPECT_EQ(moved.value("id").toLongLong(), clientId + 1);
    EXPECT_EQ(moved.value("card").toString(), QString::number(clientId + 1 + 1000)) << "the card made from the id follows it";
    EXPECT_EQ(venueDoc("categories/" + QString::number(categoryId + 1)).value("name").toString(), "Salat");
    EXPECT_EQ(venueCollection("halls").size(), 2);
    // The register that moved shows the final record.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::any_of(secondState->clients.begin(), secondState->clients.end(),
                           [&](const Client& c) { return c.id == clientId + 1 && c.name == "Bobur"; });
    }));
}

// A client created at the register under an id that the other register took first: the check
// follows the id the client was really stored under, so the sale's bonus, spending and debt go
// to that client and not to the other register's one.
TEST_F(TwoRegistersTest, ACheckFollowsItsNewClientToTheIdItWasStoredUnder)
{
    second = std::make_unique<KassaController>(*secondState, false);
    const qint64 clientId = secondState->newClientId();
    state->addClient(makeClient(clientId, "Aziz"));
    Client bobur = makeClient(clientId, "Bobur");
    bobur.card = QString::number(clientId + 1000);
    secondState->addClient(bobur);
    second->attachClient(bobur);  // as the client form's save does at the register
    second->addProduct(makeProduct(1, "Плов", 45000));
    const qint64 storedId = clientId + 1;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::any_of(secondState->clients.begin(), secondState->clients.end(),
                           [&](const Client& c) { return c.id == clientId && c.name == "Aziz"; });
    }));
    settle();
    const CheckDoc& check = second->activeCheck();
    ASSERT_TRUE(check.client.has_value());
    EXPECT_EQ(check.client->name, "Bobur");
    EXPECT_EQ(check.client->id, storedId);
    EXPECT_EQ(check.client->card, QString::number(storedId + 1000));
    EXPECT_EQ(check.clientId, std::optional<qint64>(storedId));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QMap<QString, QVariantMap> open = venueCollection("openChecks");
        return open.size() == 1 && open.first().value("clientId").toLongLong() == storedId;
    })) << "the stored open check names the client by its stored id";

    ASSERT_TRUE(second->completePayment(second->activeCheck().id(), 0, {{"cash", 45000}}, "Наличные", 45000));
    settle();
    EXPECT_EQ(venueDoc("clients/" + QString::number(storedId)).value("totalSpent").toLongLong(), 45000);
    EXPECT_EQ(venueDoc("clients/" + QString::number(clientId)).value("totalSpent").toLongLong(), 0);
}

// A table or hall that an open check still names keeps its id: a new one takes a higher id.
TEST_F(TwoRegistersTest, AnIdThatAnOpenCheckNamesIsNotGivenToANewTableOrHall)
{
    put("cafes/" + kVenue + "/halls/1", hallToMap(Hall{1, "Zal"}));
    put("cafes/" + kVenue + "/openChecks/c1", {{"hallId", qint64(3)}, {"tableId", qint64(9)}, {"number", qint64(1)}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->openChecks.size() == 1 && state->halls.size() == 1; }));
    state->addHall("Terassa");
    state->addTable(1, "Stol", 4);
    settle();
    EXPECT_TRUE(exists("cafes/" + kVenue + "/halls/4"));
    EXPECT_TRUE(exists("cafes/" + kVenue + "/tables/10"));
}

// An edit writes only the edited fields: counters that the other register's sale changed stay,
// and a record removed on the other register is not brought back.
TEST_F(TwoRegistersTest, EditsKeepTheOtherRegistersCountersAndDoNotRecreateRemovedRecords)
{
    put("cafes/" + kVenue + "/clients/7", clientToMap(makeClient(7, "Mijoz", QString(), 1000)));
    Ingredient flour;
    flour.id = 1;
    flour.name = "Un";
    flour.unit = "кг";
    flour.stock = 10;
    put("cafes/" + kVenue + "/ingredients/1", ingredientToMap(flour));
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->clients.size() == 1 && state->ingredients.size() == 1; }));

    // The other register's sale, as its batch writes it.
    ASSERT_TRUE(testsupport::runTask(secondState->repo().adjustClient(7, 500, 0, 20000))->ok());
    ASSERT_TRUE(testsupport::runTask(secondState->repo().adjustIngredientStock(1, -2))->ok());
    Client edited = state->clients.first();
    edited.name = "Mijoz aka";
    edited.bonus = 0;  // a stale copy
    state->saveClientProfile(edited);
    Ingredient renamed = state->ingredients.first();
    renamed.name = "Un (oliy)";
    renamed.stock = 10;
    state->saveIngredient(renamed);
    settle();
    const QVariantMap client = venueDoc("clients/7");
    EXPECT_EQ(client.value("name").toString(), "Mijoz aka");
    EXPECT_EQ(client.value("bonus").toLongLong(), 1500);
    EXPECT_EQ(client.value("totalSpent").toLongLong(), 20000);
    const QVariantMap ingredient = venueDoc("ingredients/1");
    EXPECT_EQ(ingredient.value("name").toString(), "Un (oliy)");
    EXPECT_DOUBLE_EQ(ingredient.value("stock").toDouble(), 8);

    // Removed on the other register; this one still lists it and edits it.
    ASSERT_TRUE(testsupport::runTask(secondState->repo().deleteClient(7))->ok());
    Client late = edited;
    late.phone = "+998";
    state->saveClientProfile(late);
    settle();
    EXPECT_FALSE(exists("cafes/" + kVenue + "/clients/7"));
}

// Two registers can print the same receipt number: the archive takes back the receipt by its
// document, never the other one of that number.
TEST_F(TwoRegistersTest, TheArchiveRefundsTheReceiptByItsDocumentNotItsNumber)
{
    seedAccounts();
    Receipt one;
    one.id = 12;
    one.sum = 10000;
    one.payment = "Наличные";
    one.payCash = 10000;
    one.status = "Закрыт";
    Receipt other = one;
    other.sum = 30000;
    other.payCash = 30000;
    put("cafes/" + kVenue + "/receipts/rA", receiptToMap(one));
    put("cafes/" + kVenue + "/receipts/rB", receiptToMap(other));
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->receipts.size() == 2; }));
    const auto booked = refundReceipt(*state, QStringLiteral("rB"));
    ASSERT_TRUE(booked.has_value());
    ASSERT_EQ(booked->size(), 1);
    EXPECT_EQ(booked->first().amount, -30000);
    settle();
    EXPECT_EQ(venueDoc("receipts/rB").value("status").toString(), "Возврат");
    EXPECT_EQ(venueDoc("receipts/rA").value("status").toString(), "Закрыт");
    EXPECT_EQ(venueDoc("accounts/1").value("balance").toLongLong(), -30000);
}

}  // namespace
