// Catalogue, stock, hall, client, money and settings operations: memory, the stored documents,
// and one notification each.
#include "state_fixture.h"
#include "test_records.h"

#include "app/data/serializers.h"

using testsupport::waitUntil;

// Cases change the state, check memory at once, and call settle() before they read the stored
// documents. Checking in that order shows that memory changes within the call itself, without
// waiting for the store to answer.
class StateOpsTest : public StateFixture {
protected:
    // The counter is connected after bind(), so signals sent while binding are not counted.
    // Signals caused by later seeding are, so a test that expects an exact number sets the counter
    // to 0 just before the operation it measures.
    void bindVenue()
    {
        put(QStringLiteral("cafes/cafeA"), {{"name", "Kafe"}, {"code", "123456"}});
        bind(QStringLiteral("cafeA"));
        QObject::connect(state.get(), &AppState::changed, [this] { ++notifications; });
    }

    // Stores records directly, then waits until the listeners brought them into the state.
    void seedIngredient(const Ingredient& ingredient)
    {
        put("cafes/cafeA/ingredients/" + QString::number(ingredient.id), ingredientToMap(ingredient));
        // Only the id is compared, so an ingredient already listed under it ends the wait at once,
        // whatever its stock. A failed assertion here returns from this helper only, not from the
        // calling test.
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(state->ingredients.begin(), state->ingredients.end(),
                               [&](const Ingredient& i) { return i.id == ingredient.id; });
        }));
    }

    // A field that is absent reads as 0, because an invalid QVariant converts to 0. Cases that
    // depend on the document itself use exists() or documentIds() instead.
    double storedStock(qint64 id) { return read("cafes/cafeA/ingredients/" + QString::number(id)).value("stock").toDouble(); }
    qint64 storedBalance(qint64 id) { return read("cafes/cafeA/accounts/" + QString::number(id)).value("balance").toLongLong(); }
    // The reference points into the state's list, so use it before anything replaces or reorders
    // that list. An unknown id gives a shared default Ingredient, which keeps the reference valid
    // without a match.
    const Ingredient& ingredient(qint64 id)
    {
        for (const Ingredient& i : state->ingredients)
            if (i.id == id)
                return i;
        static Ingredient none;
        return none;
    }

    int notifications = 0;
};

// --- Supplies ------------------------------------------------------------------------------

struct SupplyCase {
    // Becomes the last part of the test's name through the generator below the table, so it must
    // be unique and hold only letters, digits and underscores.
    const char* name;
    qint64 sum;
    // The part of the sum left owing to the supplier. It is added to the debt already there: 1000
    // seeded plus 30000 gives the 31000 expected in the table.
    qint64 debt;
    QString supplier;
    QList<SupplyPayment> payments;
    qint64 cashBox;       // balance afterwards, in memory and stored as a change
    qint64 nonCash;
    qint64 supplierDebt;  // of the supplier "Agro"
};

// Every row of the table runs on a fixture of its own, so balances and debts start from the seeded
// values each time.
class AddSupplyTest : public StateOpsTest, public ::testing::WithParamInterface<SupplyCase> {};

// The same four results, stock, both accounts and the supplier's debt, are checked twice: in
// memory right after the call, then in the store.
TEST_P(AddSupplyTest, BooksStockMoneyAndDebt)
{
    const SupplyCase& c = GetParam();
    bindVenue();
    put("cafes/cafeA/accounts/1", accountToMap(Account{1, "Денежный ящик", "Наличные", 0}));
    put("cafes/cafeA/accounts/2", accountToMap(Account{2, "Расчётный счёт", "Безналичный счет", 0}));
    put("cafes/cafeA/suppliers/3", supplierToMap(Supplier{3, "Agro", "", 0, 0, 1000}));
    seedIngredient(makeIngredient(1, "Un", "кг", 2));
    ASSERT_TRUE(waitUntil([&] { return state->accounts.size() == 2 && state->suppliers.size() == 1; }));
    // Seeding may have raised signals through the listeners. From here on, exactly one must come
    // from addSupply, however many records it touches.
    notifications = 0;

    Supply supply{state->newSupplyId(), "15.05", c.supplier, "Основной склад", "Un", c.sum, c.debt, ""};
    // The ingredient passed in serves to name the record by id. The new stock is counted from the
    // listed one: 2 seeded + 2.5 supplied = 4.5.
    state->addSupply(supply, {IngredientQty{makeIngredient(1, "Un"), 2.5}}, c.payments);
    EXPECT_EQ(notifications, 1);
    // New supplies go to the front of the list. Their id is also the document name: the first one
    // in an empty venue is read back as supplies/1.
    EXPECT_EQ(state->supplies.first().id, supply.id);
    EXPECT_DOUBLE_EQ(ingredient(1).stock, 4.5);
    EXPECT_EQ(state->accounts.at(0).balance, c.cashBox);
    EXPECT_EQ(state->accounts.at(1).balance, c.nonCash);
    EXPECT_EQ(state->suppliers.first().debt, c.supplierDebt);

    settle();
    EXPECT_DOUBLE_EQ(storedStock(1), 4.5);
    EXPECT_EQ(storedBalance(1), c.cashBox);
    EXPECT_EQ(storedBalance(2), c.nonCash);
    EXPECT_EQ(read("cafes/cafeA/suppliers/3").value("debt").toLongLong(), c.supplierDebt);
    EXPECT_EQ(read("cafes/cafeA/supplies/1").value("sum").toLongLong(), c.sum);
}

// With payments, each one is taken from the account it names. Without payments, the outcome
// depends on the debt: at 0 the whole 80000 leaves the non-cash account, at 30000 no account moves
// and only the supplier's debt grows. In the last row the 9 for "Сейф" matches no account and is
// dropped, while the 50000 for the cash box is still booked. "Nobody" matches no supplier either,
// so Agro stays at 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, AddSupplyTest,
    ::testing::Values(
        // Names match ignoring case, with "ё" read as "е".
        SupplyCase{"two_payments_by_normalised_name", 150000, 0, "Agro",
                   {SupplyPayment{"Денежный ящик", 100000}, SupplyPayment{"расчетный счет", 50000}}, -100000, -50000,
                   1000},
        SupplyCase{"no_payment_no_debt_takes_the_non_cash_account", 80000, 0, "Agro", {}, 0, -80000, 1000},
        SupplyCase{"no_payment_with_debt_books_only_the_debt", 80000, 30000, "Agro", {}, 0, 0, 31000},
        SupplyCase{"payment_and_debt_both_booked", 80000, 30000, "Agro", {SupplyPayment{"Денежный ящик", 50000}},
                   -50000, 0, 31000},
        SupplyCase{"unknown_supplier_still_books_stock_and_payments", 80000, 30000, "Nobody",
                   {SupplyPayment{"Денежный ящик", 50000}, SupplyPayment{"Сейф", 9}}, -50000, 0, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the source is floored. Asking for 5 of the 3 in stock takes 3 and leaves 0, while the
// product still gains its full yield: 1 + 4 = 5.
TEST_F(StateOpsTest, ProcessingNeverTakesStockBelowZero)
{
    bindVenue();
    seedIngredient(makeIngredient(1, "Un", "кг", 3));
    seedIngredient(makeIngredient(2, "Xamir", "кг", 1));
    state->addProcessing("15.05", ingredient(1), ingredient(2), 5, 4);
    EXPECT_DOUBLE_EQ(ingredient(1).stock, 0);
    EXPECT_DOUBLE_EQ(ingredient(2).stock, 5);
    ASSERT_FALSE(state->processings.isEmpty());
    // The processing record carries the unit of the source ingredient, although the call passes no
    // unit of its own.
    EXPECT_EQ(state->processings.first().value("fromUnit").toString(), "кг");
    settle();
    EXPECT_DOUBLE_EQ(storedStock(1), 0);  // a change of −3, not −5
    EXPECT_DOUBLE_EQ(storedStock(2), 5);
    ASSERT_EQ(documentIds("cafes/cafeA/processings").size(), 1);
}

TEST_F(StateOpsTest, WriteOffFloorsAtZeroAndAWriteOffOfNothingWritesNothing)
{
    bindVenue();
    seedIngredient(makeIngredient(1, "Un", "кг", 4));
    remove("cafes/cafeA/ingredients/1");  // gone from the store; memory keeps it until the snapshot
    // Puts the ingredient back in memory in case the listener has already dropped it. The
    // write-off then finds a listed ingredient that has no document, and a stored change could
    // show up as a new document.
    state->ingredients = {makeIngredient(1, "Un", "кг", 4)};
    state->writeOff({IngredientQty{makeIngredient(1, "Un"), 0}});
    settle();
    EXPECT_FALSE(exists("cafes/cafeA/ingredients/1"));

    // Stores the document again for the second half, where 10 is written off from a stock of 4 and
    // the result stops at 0 instead of −6.
    seedIngredient(makeIngredient(1, "Un", "кг", 4));
    notifications = 0;
    state->writeOff({IngredientQty{ingredient(1), 10}});
    EXPECT_EQ(notifications, 1);
    EXPECT_DOUBLE_EQ(ingredient(1).stock, 0);
    settle();
    EXPECT_DOUBLE_EQ(storedStock(1), 0);
}

// Ids are handed out in order of adding: halls 1 and 2, tables 1 to 4. Hall 1 owns tables 1, 2 and
// 4, on both sides of hall 2's table 3, so the removal has to go by hall and not by position.
TEST_F(StateOpsTest, RemovingAHallRemovesItsTables)
{
    bindVenue();
    state->addHall("Zal");
    state->addHall("Terrasa");
    state->addTable(1, "Stol 1", 4);
    state->addTable(1, "Stol 2", 2);
    // The one table given an hourly rate, which lets the check on the remaining table's rate tell
    // that it is this one.
    state->addTable(2, "Stol 3", 6, 20000);
    state->addTable(1, "Stol 4", 4);
    settle();
    ASSERT_EQ(documentIds("cafes/cafeA/tables").size(), 4);
    notifications = 0;
    state->removeHall(1);
    // The hall and its three tables go in one operation, so listeners of the state hear of it once
    // and not once per table.
    EXPECT_EQ(notifications, 1);
    ASSERT_EQ(state->tables.size(), 1);
    EXPECT_EQ(state->tables.first().hourlyRate, 20000);
    settle();
    EXPECT_EQ(documentIds("cafes/cafeA/halls"), QStringList({"2"}));
    EXPECT_EQ(documentIds("cafes/cafeA/tables"), QStringList({"3"}));
}

TEST_F(StateOpsTest, WelcomeBonusOnlyForClientsWithoutBonus)
{
    bindVenue();
    // An empty optional leaves that setting as it is. All three values are still stored, which is
    // why earnPct 5 and maxPayPct 50 can be read back below without having been passed.
    state->setLoyalty(std::nullopt, std::nullopt, 10000);
    state->addClient(makeClient(1, "Aziz"));
    // The third argument is the debt and the fourth the bonus. A bonus of 500 is kept as given,
    // neither replaced by the welcome 10000 nor added to it.
    state->addClient(makeClient(2, "Bobur", 0, 500));
    EXPECT_EQ(state->clients.at(0).bonus, 10000);
    EXPECT_EQ(state->clients.at(1).bonus, 500);
    settle();
    EXPECT_EQ(read("cafes/cafeA/clients/1").value("bonus").toLongLong(), 10000);
    EXPECT_EQ(read("cafes/cafeA/clients/2").value("bonus").toLongLong(), 500);
    const QVariantMap loyalty = read("cafes/cafeA").value("loyalty").toMap();
    EXPECT_EQ(loyalty.value("welcome").toLongLong(), 10000);
    EXPECT_EQ(loyalty.value("earnPct").toLongLong(), 5);
    EXPECT_EQ(loyalty.value("maxPayPct").toLongLong(), 50);
}

// A profile save must write the profile fields alone. Counters such as the debt are moved by other
// registers too, and writing this register's copy would undo their changes.
TEST_F(StateOpsTest, ClientProfileSaveLeavesCountersAlone)
{
    bindVenue();
    state->addClient(makeClient(1, "Aziz", 7000, 300));
    settle();
    put("cafes/cafeA/clients/1", clientToMap(makeClient(1, "Aziz", 9000, 300)));  // another register's sale
    // Still holds the old debt of 7000. Had the save written the whole client, the 2000 added by
    // the other register would be lost and the last check would read 7000.
    Client edited = makeClient(1, "Aziz aka", 7000, 300);
    edited.phone = "+998";
    state->saveClientProfile(edited);
    settle();
    const QVariantMap stored = read("cafes/cafeA/clients/1");
    EXPECT_EQ(stored.value("name").toString(), "Aziz aka");
    EXPECT_EQ(stored.value("phone").toString(), "+998");
    EXPECT_EQ(stored.value("debt").toLongLong(), 9000);
}

// Both values are trimmed first. A name of spaces becomes blank and falls back to "Kafe", while "
// Navoiy 5 " is stored without its outer spaces.
TEST_F(StateOpsTest, BlankCompanyNameKeepsTheNameAndStillWritesBoth)
{
    bindVenue();
    state->setCompany("   ", "  Navoiy 5 ");
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Kafe");
    EXPECT_EQ(state->cafeInfo.value("address").toString(), "Navoiy 5");
    settle();
    const QVariantMap venue = read("cafes/cafeA");
    EXPECT_EQ(venue.value("name").toString(), "Kafe");
    EXPECT_EQ(venue.value("address").toString(), "Navoiy 5");
    EXPECT_EQ(venue.value("code").toString(), "123456");  // merged, not overwritten
}

TEST_F(StateOpsTest, AServiceFeeOutsideZeroToAHundredIsRefused)
{
    bindVenue();
    QObject::connect(state.get(), &AppState::changed, [this] { ++notifications; });
    // 12 is the value the refused calls must leave in place. A refusal returns false and raises no
    // signal, so the caller has to look at the result to learn of it.
    ASSERT_TRUE(state->setServiceFeePct(12));
    notifications = 0;
    for (const qint64 refused : {-1LL, 101LL, 1000LL})
        EXPECT_FALSE(state->setServiceFeePct(refused)) << refused;
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(state->serviceFeePct, 12);
    // Both ends of the range are allowed. 0 is set last, so it is the value that ends up in the
    // store.
    EXPECT_TRUE(state->setServiceFeePct(100));
    EXPECT_TRUE(state->setServiceFeePct(0));
    settle();
    EXPECT_EQ(read("cafes/cafeA").value("serviceFeePct").toLongLong(), 0);
}

TEST_F(StateOpsTest, PromotionsGetTheNextIdAndAnEntryWithoutOneGetsItOnUpdate)
{
    bindVenue();
    // Promotion 4 needs a real document, because an edit does not bring back a promotion whose
    // document is gone.
    put("cafes/cafeA/promotions/4", {{"id", 4}, {"name", "four"}});
    settle();
    state->promotions = {QVariantMap{{"name", "old, without id"}}, QVariantMap{{"id", 4}, {"name", "four"}}};
    // The id in the passed map is ignored. The highest id listed is 4, so the new entry gets 5 and
    // not 99.
    state->addPromotion({{"name", "new"}, {"id", 99}});
    EXPECT_EQ(state->promotions.last().value("id").toLongLong(), 5);
    // The entry at index 0 has no id, so the update assigns the next one, 6, after the 5 just
    // given out. An entry that has an id keeps it, as index 1 does with 4, even though the new map
    // names none.
    state->updatePromotionAt(0, {{"name", "renamed"}});
    EXPECT_EQ(state->promotions.first().value("id").toLongLong(), 6);
    state->updatePromotionAt(1, {{"name", "four again"}});
    EXPECT_EQ(state->promotions.at(1).value("id").toLongLong(), 4);
    notifications = 0;
    // An index past the end or below zero is ignored without a signal and without a write, so no
    // further document appears among the ids below.
    state->updatePromotionAt(7, {{"name", "nowhere"}});
    state->updatePromotionAt(-1, {{"name", "nowhere"}});
    EXPECT_EQ(notifications, 0);
    settle();
    QStringList ids = documentIds("cafes/cafeA/promotions");
    // Sorted as text, which matches numeric order here because all the ids have one digit.
    ids.sort();
    EXPECT_EQ(ids, QStringList({"4", "5", "6"}));
    EXPECT_TRUE(read("cafes/cafeA/promotions/6").value("createdAt").canConvert<firestore::Timestamp>());
}

// Another register deleted the record; its removal has not reached this register's list yet.
TEST_F(StateOpsTest, APromotionOrGroupDeletedElsewhereIsNotRecreatedByAnEdit)
{
    bindVenue();
    state->addPromotion({{"name", "Счастливые часы"}, {"active", true}});
    state->addClientGroup({7, "Гости", "скидочная", 5});
    settle();
    ASSERT_TRUE(exists("cafes/cafeA/promotions/1"));
    ASSERT_TRUE(exists("cafes/cafeA/clientGroups/7"));
    // Copied while both records are still listed. The copies go back into the state after the
    // removal, which rebuilds the list of a register that has not heard of it yet.
    const QList<QVariantMap> promotions = state->promotions;
    const QList<ClientGroup> groups = state->clientGroups;
    remove("cafes/cafeA/promotions/1");
    remove("cafes/cafeA/clientGroups/7");
    settle();
    state->promotions = promotions;
    state->clientGroups = groups;

    state->updatePromotionAt(0, {{"name", "Счастливые часы 2"}, {"active", false}});
    // The result is true although the document is gone: the listed group is enough for the call to
    // succeed, and the store still refuses to create it anew.
    EXPECT_TRUE(state->updateClientGroup({7, "Гости кухни", "бонусная", 8}));
    settle();
    EXPECT_FALSE(exists("cafes/cafeA/promotions/1"));
    EXPECT_FALSE(exists("cafes/cafeA/clientGroups/7"));

    // A listed, stored record takes the edit, and only its edited fields.
    state->addClientGroup({8, "VIP+", "скидочная", 10});
    settle();
    // Adds a field that the edit below does not carry. It survives only if the update writes
    // single fields and does not replace the document.
    put("cafes/cafeA/clientGroups/8", {{"id", 8}, {"name", "VIP+"}, {"type", "скидочная"}, {"percent", 10}, {"note", "kept"}});
    settle();
    EXPECT_TRUE(state->updateClientGroup({8, "VIP+", "скидочная", 12}));
    settle();
    EXPECT_EQ(read("cafes/cafeA/clientGroups/8").value("percent").toLongLong(), 12);
    EXPECT_EQ(read("cafes/cafeA/clientGroups/8").value("note").toString(), "kept");
}

TEST_F(StateOpsTest, TransactionMovesItsAccountAndOneOnAMissingAccountIsRefused)
{
    bindVenue();
    put("cafes/cafeA/accounts/1", accountToMap(Account{1, "Денежный ящик", "Наличные", 0}));
    put("cafes/cafeA/accounts/2", accountToMap(Account{2, "Расчетный счет", "Безналичный счет", 0}));
    ASSERT_TRUE(waitUntil([&] { return state->accounts.size() == 2; }));
    // The result is empty on success and holds the message for the user on refusal, so
    // EXPECT_FALSE here means that the transaction was booked.
    EXPECT_FALSE(state->addTransaction(TxItem{1, "15.05 10:00", "расход", "Аренда", "", -5000, "Расчетный счет", std::nullopt, std::nullopt}));
    const std::optional<QString> refused =
        state->addTransaction(TxItem{2, "15.05 10:01", "доход", "Прочие доходы", "", 700, "Нет такого", std::nullopt, std::nullopt});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, QStringLiteral("Счёт «Нет такого» не найден: операция не проведена"));
    EXPECT_EQ(state->accounts.at(1).balance, -5000);
    EXPECT_EQ(state->accounts.at(0).balance, 0);
    // The refused transaction leaves no trace: not in the list, not on a balance and, after
    // settling, not in the store.
    ASSERT_EQ(state->transactions.size(), 1);
    ASSERT_TRUE(state->transactions.first().docId.has_value());
    settle();
    EXPECT_EQ(storedBalance(2), -5000);
    EXPECT_EQ(storedBalance(1), 0);
    EXPECT_EQ(documentIds("cafes/cafeA/transactions").size(), 1);
}

// Without bind() there is no venue to write to, yet each operation must still work in memory. The
// counter is connected here because bindVenue() is not called.
TEST_F(StateOpsTest, UnboundOperationsChangeMemoryAndNotifyButWriteNothing)
{
    QObject::connect(state.get(), &AppState::changed, [this] { ++notifications; });
    state->addCategory(Category{1, "Ichimlik", 0, false});
    state->addProduct(makeProduct(1, "Choy", 3000));
    state->addIngredient(makeIngredient(1, "Choy bargi", "кг", 1));
    state->addSupply(Supply{1, "15.05", "", "", "", 1000, 0, ""}, {IngredientQty{makeIngredient(1, ""), 1}}, {});
    state->addHall("Zal");
    state->addTable(1, "Stol", 4);
    state->addClient(makeClient(1, "Aziz"));
    state->addStorage("Bar");
    state->setServiceFeePct(10);
    state->setCashShifts(false);
    state->saveUiSettings({{"theme", "dark"}});
    state->addTransaction(TxItem{1, "", "расход", "Аренда", "", -100, "Денежный ящик", std::nullopt, std::nullopt});
    // One signal for each of the twelve calls above, including the supply and the transaction,
    // which change several records at once.
    EXPECT_EQ(notifications, 12);
    EXPECT_EQ(state->categories.size(), 1);
    EXPECT_DOUBLE_EQ(ingredient(1).stock, 2);
    // The supply has neither payments nor debt, so its 1000 came off the non-cash account. Both
    // accounts exist here without having been seeded.
    EXPECT_EQ(state->accounts.at(1).balance, -1000);
    EXPECT_EQ(state->accounts.at(0).balance, -100);
    EXPECT_EQ(state->storageNames(), QStringList({"Основной склад", "Bar"}));
    // The main storage is listed from the start, so the first one added gets id 2.
    EXPECT_EQ(state->storages.last().value("id").toLongLong(), 2);
    EXPECT_EQ(state->serviceFeePct, 10);
    // A transaction gets its docId only when it is booked for a bound venue.
    EXPECT_FALSE(state->transactions.first().docId.has_value());
    settle();
    EXPECT_TRUE(documentIds("cafes").isEmpty());
}
