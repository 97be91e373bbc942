// Completing a payment: the receipt, every figure of the day, and what reaches the store.
#include "tests/app/register/kassa_fixture.h"

namespace {

// Leaves the other tenders out of the map; the sale has to read a missing key as zero, as the
// `payCard` and `payBonus` checks show.
Tenders cash(qint64 amount)
{
    return {{"cash", amount}};
}

// Adds a stocked venue and a dish with a recipe to the register fixture. Tests that call
// `bindVenue` check both memory and the store; those that skip it run unbound, in memory alone.
class SaleTest : public KassaFixture {
protected:
    // A venue with the default accounts, a cashier with PIN 1234, a client, and flour by the kilo.
    void bindVenue()
    {
        // Records are put into the store before `bind`, so that binding finds them there and fills
        // `state`. Account 1 is the cash drawer and account 2 the settlement account that card
        // money goes to.
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        Employee cashier;
        cashier.id = 1;
        cashier.name = "Dilnoza";
        cashier.role = "Официант";
        cashier.uid = QStringLiteral("u1");
        // The PIN is set before the employee is turned into a map, so the stored record carries
        // what `tryLogin("1234")` needs.
        cashier.setPin("1234");
        put("cafes/cafeA/employees/u1", employeeToMap(cashier));
        put("cafes/cafeA/clients/7", clientToMap(makeClient(7, "Aziz", QString(), 1000)));
        Ingredient flour;
        flour.id = 1;
        flour.name = "Мука";
        flour.unit = "кг";
        flour.stock = 10;
        put("cafes/cafeA/ingredients/1", ingredientToMap(flour));
        bind();
        // Checks that binding really loaded the records, since the tests go on to use `first()` on
        // these lists. GoogleTest allows `ASSERT_` macros just in functions returning void, so
        // this helper has to stay void.
        ASSERT_EQ(state->employees.size(), 1);
        ASSERT_EQ(state->clients.size(), 1);
    }

    static Product plov()
    {
        Product p = makeProduct(1, "Плов", 45000, 20000);
        p.photo = "🍛";
        // Ingredient 1 is the flour. The 150 is what stock loses per portion, in thousandths of
        // its kilo unit: two portions take 2 × 150 / 1000 = 0.3. The 140 does not enter that
        // figure.
        p.recipe = QList<RecipeItem>{RecipeItem{1, 150, 140}};
        return p;
    }
};

TEST_F(SaleTest, ACashSaleIsBookedAndStored)
{
    bindVenue();
    // The shift is opened before the sale so that its running totals have something to add to; its
    // id is kept to find the stored record later.
    const Shift shift = state->openShift(0);
    KassaController& kassa = makeController(true);
    ASSERT_EQ(kassa.tryLogin("1234"), std::optional<QString>("Dilnoza"));
    kassa.addProduct(plov());
    kassa.addProduct(plov());
    kassa.attachClient(state->clients.first());
    // Firing the timer by hand saves the open check without waiting. It must be in the store
    // before payment, or the later check that `openChecks` is empty would prove nothing.
    ASSERT_TRUE(timerOf().fire());
    settle();
    ASSERT_EQ(venueCollection("openChecks").size(), 1);
    // Taken before paying, because payment replaces the active check and the id is needed again at
    // the end to retry the same payment.
    const CheckId paid = kassa.activeCheck().id();

    // The guest hands over 100000 for a due of 90000, and the second argument is the change of
    // 10000. What gets booked is the difference, so each cash figure below is 90000 and not
    // 100000.
    const std::optional<Receipt> receipt = kassa.completePayment(paid, 10000, cash(100000), "Наличные", 90000);

    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->id, 1);
    EXPECT_EQ(receipt->time, "14:30");
    EXPECT_EQ(receipt->waiter, "Dilnoza");
    EXPECT_EQ(receipt->sum, 90000);
    EXPECT_EQ(receipt->payment, "Наличные");
    EXPECT_EQ(receipt->items, "Плов ×2");
    // Two portions at 45000 with a cost of 20000: 2 × 25000.
    EXPECT_EQ(receipt->profit, 50000);
    EXPECT_EQ(receipt->status, "Закрыт");
    EXPECT_EQ(receipt->payCash, std::optional<qint64>(90000));
    EXPECT_EQ(receipt->payCard, std::optional<qint64>(0));
    EXPECT_EQ(receipt->payBonus, std::optional<qint64>(0));
    EXPECT_EQ(receipt->payDebt, std::optional<qint64>(0));
    EXPECT_EQ(receipt->clientId, std::optional<qint64>(7));
    // Five percent of the 90000 due. With the 1000 points the client started with, this makes the
    // 5500 expected further down.
    EXPECT_EQ(receipt->bonusEarned, std::optional<qint64>(4500));
    ASSERT_TRUE(receipt->docId.has_value());
    // New receipts go to the front of the list, and the returned copy has to equal the one kept
    // there.
    EXPECT_EQ(state->receipts.first(), *receipt);

    // Memory, before any snapshot rebuilds it.
    EXPECT_EQ(state->todayStats.value("revenue"), 90000);
    EXPECT_EQ(state->todayStats.value("profit"), 50000);
    EXPECT_EQ(state->todayStats.value("checks"), 1);
    EXPECT_EQ(state->todayStats.value("visitors"), 1);
    EXPECT_EQ(state->todayStats.value("avgCheck"), 90000);
    EXPECT_EQ(state->paymentSplit.value("Наличные"), 90000);
    EXPECT_EQ(state->cashBoxBalance(), 90000);
    ASSERT_EQ(state->topItems.size(), 1);
    EXPECT_EQ(state->topItems.first().value("name").toString(), "Плов");
    EXPECT_EQ(state->topItems.first().value("emoji").toString(), "🍛");
    EXPECT_EQ(state->topItems.first().value("count").toLongLong(), 2);
    EXPECT_EQ(state->topItems.first().value("sum").toLongLong(), 90000);
    // Hourly revenue is indexed by the plain hour, 14 for a sale at 14:30. The day chart starts at
    // nine, which puts the same sale in slot 5, while today is the last point of the week and
    // month charts.
    EXPECT_EQ(state->hourlyRevenue.at(14), 90000);
    EXPECT_EQ(state->weekdayRevenue.value("Ср"), 90000);
    EXPECT_EQ(state->charts.value("day").values.at(5), 90000);
    EXPECT_EQ(state->charts.value("week").values.at(6), 90000);
    EXPECT_EQ(state->charts.value("month").values.at(29), 90000);
    ASSERT_TRUE(state->currentShift.has_value());
    EXPECT_EQ(state->currentShift->revenue, 90000);
    EXPECT_EQ(state->currentShift->cash, 90000);
    EXPECT_EQ(state->currentShift->checks, 1);
    // The cashier is held in three places: the controller, the employee list and
    // `currentEmployee`. A sale that updated only one would leave the screens disagreeing until
    // the next snapshot.
    EXPECT_EQ(kassa.cashier()->revenue, 90000);
    EXPECT_EQ(kassa.cashier()->checks, 1);
    EXPECT_EQ(state->employees.first().revenue, 90000);
    EXPECT_EQ(state->currentEmployee->revenue, 90000);
    EXPECT_EQ(state->clients.first().bonus, 5500);
    EXPECT_EQ(state->clients.first().totalSpent, 90000);
    // 10 kg less the 0.3 used by two portions; compared as a double because the subtraction is not
    // exact.
    EXPECT_DOUBLE_EQ(state->ingredients.first().stock, 9.7);
    // Paying the only check leaves a fresh, empty check number 1 in its place, so the register is
    // never without one. The receipt number moves on to 2 independently.
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_EQ(kassa.activeCheck().number, 1);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    EXPECT_EQ(kassa.nextCheckNumber(), 2);
    EXPECT_EQ(kassa.nextOrderNumber(), 2);

    // The store.
    settle();
    // The document id comes from the receipt itself, which ties the record in memory to the one
    // stored. The checks that follow repeat the figures from memory, this time as written to the
    // store.
    const QVariantMap stored = venueDoc("receipts/" + *receipt->docId);
    EXPECT_EQ(stored.value("id").toLongLong(), 1);
    EXPECT_EQ(stored.value("sum").toLongLong(), 90000);
    EXPECT_EQ(stored.value("payCash").toLongLong(), 90000);
    EXPECT_EQ(stored.value("payCard").toLongLong(), 0);
    EXPECT_EQ(stored.value("items").toString(), "Плов ×2");
    EXPECT_EQ(stored.value("status").toString(), "Закрыт");
    EXPECT_EQ(stored.value("waiter").toString(), "Dilnoza");
    EXPECT_EQ(stored.value("clientId").toLongLong(), 7);
    EXPECT_EQ(stored.value("bonusEarned").toLongLong(), 4500);
    const QVariantList consumed = stored.value("stockConsumed").toList();
    ASSERT_EQ(consumed.size(), 1);
    // The receipt keeps the amount of stock it used, in the unit of the ingredient, so it can be
    // read without going back to the recipe.
    EXPECT_DOUBLE_EQ(consumed.first().toMap().value("amt").toDouble(), 0.3);
    EXPECT_TRUE(stored.value("createdAt").isValid());
    EXPECT_EQ(venueDoc("accounts/1").value("balance").toLongLong(), 90000);
    EXPECT_EQ(venueDoc("accounts/2").value("balance").toLongLong(), 0);
    // A sale made before the new shift's record is confirmed is written right after it.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return venueDoc("shifts/" + QString::number(shift.id)).value("checks").toLongLong() == 1; }));
    const QVariantMap storedShift = venueDoc("shifts/" + QString::number(shift.id));
    EXPECT_EQ(storedShift.value("revenue").toLongLong(), 90000);
    EXPECT_EQ(storedShift.value("cash").toLongLong(), 90000);
    EXPECT_EQ(storedShift.value("profit").toLongLong(), 50000);
    EXPECT_EQ(storedShift.value("checks").toLongLong(), 1);
    EXPECT_EQ(venueDoc("employees/u1").value("revenue").toLongLong(), 90000);
    EXPECT_EQ(venueDoc("employees/u1").value("checks").toLongLong(), 1);
    EXPECT_EQ(venueDoc("clients/7").value("bonus").toLongLong(), 5500);
    EXPECT_EQ(venueDoc("clients/7").value("totalSpent").toLongLong(), 90000);
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 9.7);
    EXPECT_TRUE(venueCollection("openChecks").isEmpty());
    const auto transactions = venueCollection("transactions");
    // One sale makes one transaction: the cash went to the drawer, and the empty card part adds no
    // entry of zero.
    ASSERT_EQ(transactions.size(), 1);
    EXPECT_EQ(transactions.first().value("amount").toLongLong(), 90000);
    EXPECT_EQ(transactions.first().value("account").toString(), "Денежный ящик");
    EXPECT_EQ(transactions.first().value("comment").toString(), "Чек №1 · Наличные");

    // The stored state read back by the listeners agrees with memory.
    EXPECT_EQ(state->receipts.size(), 1);
    EXPECT_EQ(state->todayStats.value("revenue"), 90000);
    EXPECT_EQ(state->cashBoxBalance(), 90000);
    EXPECT_EQ(state->clients.first().bonus, 5500);

    // The paid check is gone for good: asking again completes nothing.
    EXPECT_FALSE(kassa.completePayment(paid, 10000, cash(100000), "Наличные", 90000).has_value());
    // Still one receipt, although the sale was added locally, read back from the store and then
    // asked for a second time.
    EXPECT_EQ(state->receipts.size(), 1);
}

TEST_F(SaleTest, BonusIsSpentFirstAndEarnedOnTheWholeDue)
{
    bindVenue();
    state->clients.first().bonus = 10000;
    // The balance is raised in the store as well as in memory; otherwise a snapshot with the old
    // 1000 points could overwrite the value the sale starts from.
    put("cafes/cafeA/clients/7", clientToMap(makeClient(7, "Aziz", QString(), 10000)));
    settle();
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(2, "Шашлык", 60000));
    kassa.attachClient(state->clients.first());
    const std::optional<Receipt> receipt = kassa.completePayment(
        kassa.activeCheck().id(), 0, {{"cash", 55000}, {"bonus", 5000}}, "Наличные + бонусы", 60000);
    ASSERT_TRUE(receipt.has_value());
    // The 5000 points spent come off, then five percent of the full 60000 is added, not of the
    // 55000 paid in cash: 10000 - 5000 + 3000 = 8000.
    EXPECT_EQ(state->clients.first().bonus, 10000 - 5000 + 3000);
    EXPECT_EQ(state->clients.first().totalSpent, 60000);
    EXPECT_EQ(receipt->bonusEarned, std::optional<qint64>(3000));
    EXPECT_EQ(receipt->payBonus, std::optional<qint64>(5000));
    EXPECT_EQ(state->paymentSplit.value("Бонусы"), 5000);
    settle();
    EXPECT_EQ(venueDoc("clients/7").value("bonus").toLongLong(), 8000);
}

TEST_F(SaleTest, CardAndDebtGoToTheirAccountsAndTheClient)
{
    bindVenue();
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(2, "Шашлык", 60000));
    kassa.attachClient(state->clients.first());
    // Card money lands on the second account and leaves the drawer at zero. The 20000 of debt is
    // money not received, so it reaches no account and is added to what the client owes.
    ASSERT_TRUE(kassa.completePayment(kassa.activeCheck().id(), 0, {{"card", 40000}, {"debt", 20000}}, "Карта + долг",
                                      60000));
    EXPECT_EQ(state->accounts[0].balance, 0);
    EXPECT_EQ(state->accounts[1].balance, 40000);
    EXPECT_EQ(state->clients.first().debt, 20000);
    EXPECT_EQ(state->paymentSplit.value("Карточка"), 40000);
    EXPECT_EQ(state->paymentSplit.value("Долг"), 20000);
    EXPECT_EQ(state->transactions.first().account, "Расчетный счет");
    settle();
    EXPECT_EQ(venueDoc("accounts/2").value("balance").toLongLong(), 40000);
    EXPECT_EQ(venueDoc("clients/7").value("debt").toLongLong(), 20000);
}

TEST_F(SaleTest, FractionalQuantitiesAndTableRentInTheItems)
{
    state->hourlyRentEnabled = true;
    RestTable table;
    table.id = 5;
    table.hourlyRate = 25000;
    state->tables = {table};
    KassaController& kassa = makeController();
    // Turning the clock back before `openTable` and forward again afterwards makes the table look
    // 75 minutes old. The calls must keep this order, since the rent is counted from the moment of
    // opening.
    clock = clock.addSecs(-75 * 60);
    kassa.openTable(2, 1, 5);
    clock = clock.addSecs(75 * 60);
    kassa.addProduct(makeProduct(1, "Чай", 5000));
    // `changeQty` takes a difference, not a new quantity: tea goes from 1 to 1.5 and lemon from 1
    // to 0.3.
    kassa.changeQty(kassa.activeCheck().lines[0].lineId, 0.5);
    kassa.addProduct(makeProduct(2, "Лимон", 1000));
    kassa.changeQty(kassa.activeCheck().lines[1].lineId, -0.7);
    const qint64 due = kassa.activeCheck().dueFor(*state);
    // Tea 1.5 × 5000 = 7500, lemon 0.3 × 1000 = 300, and 1.25 hours at 25000 make 31250, charged
    // as 31300.
    EXPECT_EQ(due, 7500 + 300 + 31300);

    const std::optional<Receipt> receipt = kassa.completePayment(kassa.activeCheck().id(), 0, cash(due), "Наличные", due);
    ASSERT_TRUE(receipt.has_value());
    // Quantities are printed from the double at full precision with a comma, so 1 - 0.7 shows its
    // binary remainder. The rent is listed last and has no place among the best sellers, which
    // hold just the two products.
    EXPECT_EQ(receipt->items, "Чай ×1,5, Лимон ×0,30000000000000004, Аренда стола (1 ч 15 мин)");
    ASSERT_EQ(state->topItems.size(), 2);
    EXPECT_EQ(state->topItems[0].value("name").toString(), "Чай");
    EXPECT_EQ(state->topItems[0].value("count").toLongLong(), 2);  // 1,5 rounds away from zero
    EXPECT_EQ(state->topItems[0].value("sum").toLongLong(), 7500);
    // 0.3 rounds to a count of zero, yet the product still gets its entry.
    EXPECT_EQ(state->topItems[1].value("count").toLongLong(), 0);
}

TEST_F(SaleTest, BestSellersAddUpByNameAndStaySortedByCount)
{
    const auto item = [](const char* name, qint64 count, qint64 sum) {
        return QVariantMap{{"name", QString::fromUtf8(name)}, {"emoji", "🍽️"}, {"count", count}, {"sum", sum}};
    };
    // Tea is listed twice on purpose, to show which entry a sale of that name is added to.
    state->topItems = {item("Плов", 5, 0), item("Чай", 1, 0), item("Чай", 1, 0), item("Сомса", 1, 0)};
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    // One added plus four more gives five teas, so the first tea entry rises from 1 to 6 and
    // overtakes the pilaf at 5.
    kassa.changeQty(kassa.activeCheck().lines[0].lineId, 4);
    kassa.addProduct(makeProduct(3, "Лагман", 30000));
    ASSERT_TRUE(kassa.completePayment(kassa.activeCheck().id(), 0, cash(55000), "Наличные", 55000));

    QStringList names;
    QList<qint64> counts;
    for (const QVariantMap& entry : state->topItems) {
        names.append(entry.value("name").toString());
        counts.append(entry.value("count").toLongLong());
    }
    // Entries with equal counts keep their earlier order: the second tea and the somsa stay ahead
    // of the newly added lagman. An unstable sort could shuffle these three.
    EXPECT_EQ(names, (QStringList{"Чай", "Плов", "Чай", "Сомса", "Лагман"}));
    EXPECT_EQ(counts, (QList<qint64>{6, 5, 1, 1, 1}));
    EXPECT_EQ(state->topItems[0].value("sum").toLongLong(), 25000);  // the first entry of the name
    EXPECT_EQ(state->topItems[4].value("sum").toLongLong(), 30000);
    EXPECT_EQ(state->topItems[4].value("emoji").toString(), "📦");  // the product's own picture
}

TEST_F(SaleTest, WithoutACashierTheWaiterIsTheRegister)
{
    Employee someone;
    someone.id = 3;
    someone.name = "Nobody";
    // An employee exists but nobody has logged in. The sale must not be credited to whoever
    // happens to be first in the list, hence the zero revenue and checks below.
    state->employees = {someone};
    KassaController& kassa = makeController(true);
    ASSERT_FALSE(kassa.cashier().has_value());
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    const auto receipt = kassa.completePayment(kassa.activeCheck().id(), 0, cash(45000), "Наличные", 45000);
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->waiter, "Кассир");
    EXPECT_EQ(state->employees.first().revenue, 0);
    EXPECT_EQ(state->employees.first().checks, 0);
    // Unbound: memory only.
    EXPECT_FALSE(receipt->docId.has_value());
    EXPECT_TRUE(state->transactions.isEmpty());
    EXPECT_EQ(state->todayStats.value("revenue"), 45000);
}

struct HourCase {
    int hour;
    int minute;
    int daySlot;
};

// `KassaFixture` is already a GoogleTest fixture, so the parameter comes in through
// `WithParamInterface`; `TestWithParam` would add a second `Test` base.
class SaleHourTest : public KassaFixture, public ::testing::WithParamInterface<HourCase> {};

TEST_P(SaleHourTest, CountsInTheDaySlotOfItsHour)
{
    const HourCase& c = GetParam();
    clock = QDateTime(QDate(2024, 5, 19), QTime(c.hour, c.minute));  // a Sunday
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(kassa.completePayment(kassa.activeCheck().id(), 0, cash(45000), "Наличные", 45000));
    const QList<qint64> day = state->charts.value("day").values;
    // Walking through the whole chart also proves that no other slot received the money.
    for (int slot = 0; slot < day.size(); ++slot)
        EXPECT_EQ(day.at(slot), slot == c.daySlot ? 45000 : 0) << "slot " << slot;
    EXPECT_EQ(state->hourlyRevenue.at(c.hour), 45000);
    EXPECT_EQ(state->weekdayRevenue.value("Вс"), 45000);
    EXPECT_EQ(state->receipts.first().time, QTime(c.hour, c.minute).toString("HH:mm"));
}

// The slot is the hour minus nine, held within 0 to 11. So 13:05 gives 4, while 7:40 and 22:15 are
// early or late sales counted in the first and last slots instead of being lost. The hourly list
// is not clamped and keeps the true hour.
INSTANTIATE_TEST_SUITE_P(Hours, SaleHourTest,
                         ::testing::Values(HourCase{7, 40, 0}, HourCase{9, 0, 0}, HourCase{13, 5, 4},
                                           HourCase{20, 59, 11}, HourCase{22, 15, 11}));

TEST_F(SaleTest, PayingTheOnlyCheckLeavesCheckOneAndNumbersFromTwo)
{
    KassaController& kassa = makeController();
    kassa.newCheck();
    kassa.newCheck();
    // The higher index is closed first, because closing a check shifts those behind it.
    kassa.closeWithoutPay(kassa.checks()[2].id());
    kassa.closeWithoutPay(kassa.checks()[1].id());
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_EQ(kassa.nextCheckNumber(), 4);
    ASSERT_TRUE(kassa.completePayment(kassa.activeCheck().id(), 0, cash(45000), "Наличные", 45000));
    ASSERT_EQ(kassa.checks().size(), 1);
    // Numbering starts over here: before payment the next number was 4, afterwards the remaining
    // check is 1 and the next new one is 2.
    EXPECT_EQ(kassa.activeCheck().number, 1);
    kassa.newCheck();
    EXPECT_EQ(kassa.activeCheck().number, 2);
}

TEST_F(SaleTest, PayingOneOfSeveralChecksActivatesTheFirst)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    kassa.newCheck();
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    // Checks are remembered by id, since their positions change once one of them is paid.
    const CheckId tea = kassa.activeCheck().id();
    const CheckId first = kassa.checks()[0].id();
    ASSERT_TRUE(kassa.completePayment(tea, 0, cash(5000), "Наличные", 5000));
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_EQ(kassa.activeCheck().id(), first);
    EXPECT_EQ(kassa.activeIndex(), 0);
}

TEST_F(SaleTest, ACheckWithoutLinesCompletesNothing)
{
    KassaController& kassa = makeController();
    int notifications = 0;
    QObject::connect(&kassa, &KassaController::changed, [&] { ++notifications; });
    // A refused payment has to leave no trace: no receipt, no revenue, no receipt number used up
    // and no `changed` signal.
    EXPECT_FALSE(kassa.completePayment(kassa.activeCheck().id(), 0, cash(1000), "Наличные", 1000).has_value());
    EXPECT_TRUE(state->receipts.isEmpty());
    EXPECT_EQ(state->todayStats.value("revenue"), 0);
    EXPECT_EQ(kassa.nextOrderNumber(), 1);
    EXPECT_EQ(notifications, 0);
}

// A table whose only charge is its hourly rent is paid like any other check.
TEST_F(SaleTest, ATableCheckWithOnlyItsRentCanBePaid)
{
    state->hourlyRentEnabled = true;
    RestTable table;
    table.id = 5;
    table.hourlyRate = 25000;
    state->tables = {table};
    KassaController& kassa = makeController();
    clock = clock.addSecs(-75 * 60);
    kassa.openTable(2, 1, 5);
    clock = clock.addSecs(75 * 60);
    const CheckDoc& check = kassa.activeCheck();
    ASSERT_TRUE(check.lines.isEmpty());
    const qint64 due = check.dueFor(*state);
    EXPECT_EQ(due, 31300);
    // Payability takes the state as an argument because the rent depends on the tables and the
    // rent setting held there; the lines alone would make this check look empty.
    EXPECT_TRUE(check.isPayableFor(*state));

    const std::optional<Receipt> receipt = kassa.completePayment(check.id(), 0, cash(due), "Наличные", due);
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->sum, 31300);
    EXPECT_EQ(receipt->items, "Аренда стола (1 ч 15 мин)");
    EXPECT_EQ(state->todayStats.value("revenue"), 31300);
}

TEST_F(SaleTest, ReceiptNumbersFollowSalesOfOtherRegisters)
{
    KassaController& kassa = makeController();
    Receipt elsewhere;
    elsewhere.id = 57;  // reached this device after the register opened
    // Added after the controller was created, so a number fixed at start would give 1. The next
    // number has to follow the highest receipt known at the time of sale: 57 + 1 = 58.
    state->receipts.prepend(elsewhere);
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    const auto receipt = kassa.completePayment(kassa.activeCheck().id(), 0, cash(45000), "Наличные", 45000);
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->id, 58);
    EXPECT_EQ(kassa.nextOrderNumber(), 59);
}

TEST_F(SaleTest, ACheckTakenAwayMeanwhileIsNotPaidHereAndNoOtherCheckIs)
{
    bindVenue();
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    kassa.newCheck();
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    // Both checks have to be saved first; the removal below goes by the tea check's key in the
    // store.
    ASSERT_TRUE(timerOf().fire());
    settle();
    // The payment screen opened the tea check; meanwhile another register paid it.
    const CheckId opened = kassa.activeCheck().id();
    remove("cafes/cafeA/openChecks/" + *kassa.activeCheck().key);
    // Waits for the listener to drop the removed check from the register, leaving just the pilaf
    // check.
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa.checks().size() == 1; }));

    // The pilaf check is now the active one. Payment looks up the id it was given and must not
    // fall back to the active check, or the guest's tea money would close someone else's order.
    EXPECT_FALSE(kassa.completePayment(opened, 0, cash(5000), "Наличные", 5000).has_value());
    EXPECT_TRUE(state->receipts.isEmpty());
    EXPECT_EQ(state->cashBoxBalance(), 0);
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines.first().product.name, "Плов");
    settle();
    EXPECT_TRUE(venueCollection("receipts").isEmpty());
    // The pilaf check is still open in the store, so the refused payment did not remove it either.
    EXPECT_EQ(venueCollection("openChecks").size(), 1);

    // Closing without payment follows the same rule: an id that is gone returns false and leaves
    // the other check in place.
    EXPECT_FALSE(kassa.closeWithoutPay(opened));
    EXPECT_EQ(kassa.checks().size(), 1);
}

}  // namespace
