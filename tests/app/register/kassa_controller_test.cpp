// The register's operations on checks, lines and the cashier (no venue bound).
#include "tests/app/register/kassa_fixture.h"

namespace {

// Drives KassaController through its public calls and reads the outcome back from its checks, its
// cashier and the AppState behind it. KassaFixture owns the controllers, so a test fills the state
// with employees, receipts or lock flags first and then calls makeController(), because
// construction already decides who is logged in and which numbers come next. Tests about signals
// connect after their setup steps, so the counts cover just the calls under test. Expectations are
// read straight after the calls, without waiting, since no stored document takes part. The
// parameterised suite makes construction itself the subject.
Employee makeEmployee(qint64 id, const QString& name, const QString& pin, bool active = true)
{
    Employee e;
    e.id = id;
    e.name = name;
    // Derived from the id, so id 2 gives "u2" and employees with different ids get different uids.
    e.uid = "u" + QString::number(id);
    e.active = active;
    // The PIN goes in through setPin() instead of a plain assignment, so the record holds whatever
    // form that method produces for tryLogin() to check.
    e.setPin(pin);
    return e;
}

class ControllerTest : public KassaFixture {
protected:
    // Counts changed signals from this call on, which keeps earlier setup steps out of the number.
    // The lambda holds a bare this with no context object; that works because
    // KassaFixture::TearDown() destroys its controllers while the fixture still exists.
    void count(KassaController& controller)
    {
        QObject::connect(&controller, &KassaController::changed, [this] { ++notifications; });
    }

    int notifications = 0;
};

TEST_F(ControllerTest, StartsWithOneEmptyCheckAndNumbersNewOnes)
{
    KassaController& kassa = makeController();
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_EQ(kassa.activeCheck().number, 1);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    // Exact equality is possible because the state's clock is the fixture's variable, which moves
    // only when a test assigns it.
    EXPECT_EQ(kassa.activeCheck().openedAt, clock);
    EXPECT_EQ(kassa.activeIndex(), 0);
    // The first check has already taken number 1, so the counter stands at 2. Order numbers count
    // separately and start at 1 while there are no receipts.
    EXPECT_EQ(kassa.nextCheckNumber(), 2);
    EXPECT_EQ(kassa.nextOrderNumber(), 1);

    count(kassa);
    kassa.newCheck();
    kassa.newCheck();
    ASSERT_EQ(kassa.checks().size(), 3);
    EXPECT_EQ(kassa.checks()[1].number, 2);
    EXPECT_EQ(kassa.checks()[2].number, 3);
    EXPECT_EQ(kassa.activeIndex(), 2);
    EXPECT_EQ(notifications, 2);
}

TEST_F(ControllerTest, SwitchCheckClampsTheIndex)
{
    KassaController& kassa = makeController();
    kassa.newCheck();
    kassa.newCheck();
    // Three checks give the valid indexes 0 to 2, so -3 is pulled up to 0 and 99 down to 2;
    // neither is refused.
    kassa.switchCheck(-3);
    EXPECT_EQ(kassa.activeIndex(), 0);
    kassa.switchCheck(99);
    EXPECT_EQ(kassa.activeIndex(), 2);
    kassa.switchCheck(1);
    EXPECT_EQ(kassa.activeIndex(), 1);
}

TEST_F(ControllerTest, OpeningATableTwiceKeepsItsCheckAndSeatTime)
{
    KassaController& kassa = makeController();
    // The arguments are guests, hall and table, in that order. They are passed as plain numbers,
    // so a swapped pair would still compile.
    kassa.openTable(2, 1, 5);
    const CheckId tableCheck = kassa.activeCheck().id();
    EXPECT_EQ(kassa.activeCheck().tableId, std::optional<qint64>(5));
    EXPECT_EQ(kassa.activeCheck().hallId, std::optional<qint64>(1));
    EXPECT_EQ(kassa.activeCheck().orderType, kDineIn);
    EXPECT_EQ(kassa.activeCheck().seatedAt, std::optional<QDateTime>(clock));
    EXPECT_EQ(kassa.checks().size(), 1);  // the empty first check was reused

    // Makes another check active. Without it the second openTable() could pass by merely keeping
    // the active check, without finding the one that holds table 5.
    kassa.newCheck();
    // Moves time on by 30 minutes, so a seat time that was wrongly renewed would differ from the
    // first one.
    clock = clock.addSecs(1800);
    kassa.openTable(4, 1, 5);
    EXPECT_EQ(kassa.activeCheck().id(), tableCheck);
    // The guest count follows the second call, from 2 to 4, while the seat time below stays at the
    // first opening.
    EXPECT_EQ(kassa.activeCheck().guests, 4);
    EXPECT_EQ(kassa.activeCheck().seatedAt, std::optional<QDateTime>(clock.addSecs(-1800)));
    EXPECT_TRUE(kassa.isTableOccupied(5));
    EXPECT_FALSE(kassa.isTableOccupied(6));
}

TEST_F(ControllerTest, ATableOnACheckWithLinesStartsANewCheck)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    // A copy by value, so it keeps the lines as they were before openTable() and the comparison
    // below can notice a change in the first check.
    const CheckDoc first = kassa.activeCheck();
    kassa.openTable(3, 1, 7);
    ASSERT_EQ(kassa.checks().size(), 2);
    EXPECT_EQ(kassa.activeIndex(), 1);
    EXPECT_EQ(kassa.activeCheck().number, 2);
    EXPECT_EQ(kassa.checks()[0].lines, first.lines);
    EXPECT_FALSE(kassa.checks()[0].tableId.has_value());

    // An empty takeaway check becomes the table's check.
    kassa.newCheck();
    // The new check is still empty, so it turns into the takeaway check itself: the count stays at
    // 3, made of the check with lines, table 7 and this one.
    kassa.startTakeaway();
    EXPECT_EQ(kassa.checks().size(), 3);
    EXPECT_EQ(kassa.activeCheck().orderType, kTakeaway);
    kassa.openTable(2, 1, 8);
    EXPECT_EQ(kassa.checks().size(), 3);
    EXPECT_EQ(kassa.activeCheck().tableId, std::optional<qint64>(8));
    EXPECT_EQ(kassa.activeCheck().orderType, kDineIn);
}

TEST_F(ControllerTest, TakeawayClearsTheTableOrStartsANewCheck)
{
    KassaController& kassa = makeController();
    kassa.openTable(2, 1, 5);
    kassa.startTakeaway();  // the active check has a table: a new one
    ASSERT_EQ(kassa.checks().size(), 2);
    // The reference is taken after startTakeaway(), because that call adds a check and makes it
    // the active one.
    const CheckDoc& takeaway = kassa.activeCheck();
    EXPECT_EQ(takeaway.orderType, kTakeaway);
    EXPECT_FALSE(takeaway.tableId.has_value());
    EXPECT_FALSE(takeaway.hallId.has_value());
    EXPECT_FALSE(takeaway.seatedAt.has_value());
    EXPECT_EQ(takeaway.guests, 0);
    EXPECT_TRUE(kassa.checks()[0].tableId.has_value());
}

TEST_F(ControllerTest, SameProductAndModificationShareALine)
{
    KassaController& kassa = makeController();
    const Product plov = makeProduct(1, "Плов", 45000);
    kassa.addProduct(plov);
    kassa.addProduct(plov);
    // Lines are matched on product and modification together. Four additions therefore give three
    // lines: the plain product with quantity 2, its modified form with 1, and the second product
    // with 1.
    kassa.addProduct(plov, QStringLiteral("Большой"));
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    const CheckDoc& check = kassa.activeCheck();
    ASSERT_EQ(check.lines.size(), 3);
    EXPECT_EQ(check.lines[0].qty, 2);
    EXPECT_FALSE(check.lines[0].modification.has_value());
    EXPECT_EQ(check.lines[1].modification, std::optional<QString>("Большой"));
    EXPECT_EQ(check.lines[1].qty, 1);
    EXPECT_EQ(check.lines[2].product.name, "Чай");
    // The modification does not change the price: 2 × 45000 + 1 × 45000 + 5000 = 140000.
    EXPECT_EQ(check.subtotal(), 45000 * 3 + 5000);
    // Every line has its own id.
    EXPECT_NE(check.lines[0].lineId, check.lines[1].lineId);
    EXPECT_FALSE(check.lines[0].lineId.isEmpty());
}

TEST_F(ControllerTest, ChangeQtyRemovesALineAtZeroAndIgnoresNonsense)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    // Both ids are saved up front, because removing the first line moves the second from index 1
    // to index 0.
    const QString plov = kassa.activeCheck().lines[0].lineId;
    const QString tea = kassa.activeCheck().lines[1].lineId;

    // The number is a change, not a new quantity: 1 - 0.5 leaves 0.5, and fractions are kept.
    kassa.changeQty(tea, -0.5);
    EXPECT_DOUBLE_EQ(kassa.activeCheck().line(tea)->qty, 0.5);
    // NaN needs its own handling, since it compares false with every number and would slip past a
    // plain "zero or less" test. Both odd values must leave the 0.5 untouched.
    kassa.changeQty(tea, std::numeric_limits<double>::quiet_NaN());
    kassa.changeQty(tea, std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(kassa.activeCheck().line(tea)->qty, 0.5);
    kassa.changeQty(plov, -1);
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines[0].lineId, tea);

    count(kassa);
    kassa.changeQty(plov, 1);  // gone: nothing
    kassa.removeLine(plov);
    EXPECT_EQ(notifications, 0);
    kassa.removeLine(tea);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    EXPECT_EQ(notifications, 1);
}

TEST_F(ControllerTest, LineOperationsOnlyReachTheActiveCheck)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    const QString line = kassa.activeCheck().lines[0].lineId;
    // The line's check is now inactive, so the three calls below look for its id in the empty
    // active check and find nothing.
    kassa.newCheck();
    kassa.changeQty(line, 5);
    kassa.setLineComment(line, "без лука");
    kassa.removeLine(line);
    // Quantity 1 rules out the change by 5, and the line still being there rules out the removal.
    EXPECT_EQ(kassa.checks()[0].lines[0].qty, 1);
    EXPECT_FALSE(kassa.checks()[0].lines[0].comment.has_value());
}

TEST_F(ControllerTest, CommentsClientsAndClearing)
{
    KassaController& kassa = makeController();
    kassa.openTable(2, 1, 5);
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    const QString line = kassa.activeCheck().lines[0].lineId;
    kassa.setLineComment(line, "без лука");
    EXPECT_EQ(kassa.activeCheck().lines[0].comment, std::optional<QString>("без лука"));
    // An empty text is stored as no comment at all, so has_value() is enough to tell whether there
    // is one.
    kassa.setLineComment(line, "");
    EXPECT_FALSE(kassa.activeCheck().lines[0].comment.has_value());

    kassa.attachClient(makeClient(7, "Aziz", "Постоянные"));
    EXPECT_EQ(kassa.activeCheck().clientId, std::optional<qint64>(7));
    EXPECT_EQ(kassa.discountPct(), 5);
    // 5 percent of 45000 is 2250.
    EXPECT_EQ(kassa.discountAmount(), 2250);
    kassa.detachClient();
    EXPECT_FALSE(kassa.activeCheck().client.has_value());
    EXPECT_FALSE(kassa.activeCheck().clientId.has_value());
    EXPECT_EQ(kassa.discountPct(), 0);

    kassa.attachClient(makeClient(7, "Aziz"));
    // Writing the field directly sends no changed signal; code that needs one has to call
    // notifyListeners() afterwards.
    kassa.activeCheck().comment = "у окна";
    // Clearing drops what was ordered and for whom (lines, client, comment) but keeps the seating:
    // table, guests and seat time, as the guests are still at the table.
    kassa.clearActive();
    const CheckDoc& check = kassa.activeCheck();
    EXPECT_TRUE(check.lines.isEmpty());
    EXPECT_FALSE(check.client.has_value());
    EXPECT_FALSE(check.clientId.has_value());
    EXPECT_FALSE(check.comment.has_value());
    EXPECT_EQ(check.tableId, std::optional<qint64>(5));
    EXPECT_EQ(check.guests, 2);
    EXPECT_TRUE(check.seatedAt.has_value());
}

// A menu or dialog acts on the check it was opened for, whichever check is active when it
// finishes; a check closed meanwhile is left alone.
TEST_F(ControllerTest, CommentAndClearingActOnTheirCheckById)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    const CheckId opened = kassa.activeCheck().id();
    kassa.newCheck();
    // Gives the active check a line of its own, so a call that hit the active check instead of the
    // given id would show.
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    ASSERT_TRUE(kassa.setCheckComment(opened, "у окна"));
    EXPECT_EQ(kassa.check(opened)->comment, std::optional<QString>("у окна"));
    EXPECT_FALSE(kassa.activeCheck().comment.has_value());
    ASSERT_TRUE(kassa.clearCheck(opened));
    EXPECT_TRUE(kassa.check(opened)->lines.isEmpty());
    EXPECT_FALSE(kassa.check(opened)->comment.has_value());
    EXPECT_EQ(kassa.activeCheck().lines.size(), 1);

    const CheckId active = kassa.activeCheck().id();
    ASSERT_TRUE(kassa.closeWithoutPay(opened));
    EXPECT_FALSE(kassa.clearCheck(opened));
    EXPECT_FALSE(kassa.setCheckComment(opened, "x"));
    EXPECT_EQ(kassa.check(active)->lines.size(), 1);
}

TEST_F(ControllerTest, TableDueIsTheDueOfTheTablesCheck)
{
    state->serviceFeePct = 10;
    KassaController& kassa = makeController();
    EXPECT_EQ(kassa.tableDue(5), 0);
    kassa.openTable(2, 1, 5);
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    // The service fee is part of what is due: 45000 + 10 percent (4500) = 49500. A table without a
    // check owes 0.
    EXPECT_EQ(kassa.tableDue(5), 49500);
}

TEST_F(ControllerTest, TryLoginTakesTheFirstActiveEmployeeWithThePin)
{
    // Two employees share the PIN, and the inactive one stands first, so the search has to pass
    // over a matching record and go on.
    state->employees = {makeEmployee(1, "Old", "1111", false), makeEmployee(2, "Dilnoza", "1111"),
                        makeEmployee(3, "Other", "2222")};
    KassaController& kassa = makeController(true);
    EXPECT_FALSE(kassa.cashier().has_value());

    std::vector<std::string> order;
    // Both signals write into one list, which makes their relative order testable and not just
    // their number.
    QObject::connect(state.get(), &AppState::changed, [&] { order.push_back("app"); });
    QObject::connect(&kassa, &KassaController::changed, [&] { order.push_back("kassa"); });

    EXPECT_EQ(kassa.tryLogin(""), std::nullopt);
    EXPECT_EQ(kassa.tryLogin("9999"), std::nullopt);
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(state->sessionUnlocked);

    EXPECT_EQ(kassa.tryLogin("1111"), std::optional<QString>("Dilnoza"));
    ASSERT_TRUE(kassa.cashier().has_value());
    EXPECT_EQ(kassa.cashier()->id, 2);
    ASSERT_TRUE(state->currentEmployee.has_value());
    EXPECT_EQ(state->currentEmployee->id, 2);
    EXPECT_TRUE(state->sessionUnlocked);
    // The state announces the login before the register does, so a listener of the register runs
    // after the state's own listeners.
    EXPECT_EQ(order, (std::vector<std::string>{"app", "kassa"}));

    order.clear();
    kassa.lock();
    EXPECT_FALSE(kassa.cashier().has_value());
    EXPECT_FALSE(state->sessionUnlocked);
    // Locking clears sessionUnlocked but sends no signal from the state; whoever follows the lock
    // has to listen to the register.
    EXPECT_EQ(order, (std::vector<std::string>{"kassa"}));
}

TEST_F(ControllerTest, TryLoginRefusesAnInactiveEmployee)
{
    state->employees = {makeEmployee(1, "Old", "1111", false)};
    KassaController& kassa = makeController(true);
    EXPECT_EQ(kassa.tryLogin("1111"), std::nullopt);
    EXPECT_FALSE(kassa.cashier().has_value());
}

// One row holds four inputs followed by two expected results. The rows are filled by position and
// six fields are bool, so reordering the fields would compile and silently change the meaning of
// the rows.
struct UnlockCase {
    const char* name;
    bool requirePin;
    bool sessionUnlocked;
    bool employeesLoaded;
    bool hasEmployees;
    bool cashierExpected;
    bool sessionAfter;
};

class UnlockAtStartTest : public KassaFixture, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockAtStartTest, CashierAtConstruction)
{
    const UnlockCase& c = GetParam();
    // Set in every case, so a missing cashier results from the flags and not from having nobody to
    // take over.
    state->currentEmployee = makeEmployee(1, "Owner", "1234");
    state->sessionUnlocked = c.sessionUnlocked;
    state->employeesLoaded = c.employeesLoaded;
    if (c.hasEmployees)
        state->employees = {makeEmployee(1, "Owner", "1234")};
    KassaController& kassa = makeController(c.requirePin);
    EXPECT_EQ(kassa.cashier().has_value(), c.cashierExpected);
    EXPECT_EQ(state->sessionUnlocked, c.sessionAfter);
}

// The last two rows both have an empty employee list and differ in employeesLoaded alone: a list
// known to be empty unlocks the register, one that has not arrived yet keeps it locked. Without a
// required PIN there is a cashier, yet sessionUnlocked stays false. The names become part of the
// test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockAtStartTest,
    ::testing::Values(UnlockCase{"pin_required_locked", true, false, true, true, false, false},
                      UnlockCase{"no_pin_required", false, false, true, true, true, false},
                      UnlockCase{"session_already_unlocked", true, true, true, true, true, true},
                      UnlockCase{"venue_without_employees", true, false, true, false, true, true},
                      UnlockCase{"employees_not_loaded_yet", true, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, ReceiptNumbersContinueFromTheLargestReceipt)
{
    Receipt a;
    a.id = 41;
    Receipt b;
    b.id = 17;
    // The larger id stands last, so the test tells the maximum from the first entry: 41 + 1 = 42,
    // where the first would give 18.
    state->receipts = {b, a};
    KassaController& kassa = makeController();
    EXPECT_EQ(kassa.nextOrderNumber(), 42);
}

TEST_F(ControllerTest, UnboundRegisterSchedulesNoSave)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    EXPECT_FALSE(timerOf().isPending());
    // Zero starts also rules out a timer that was started and stopped again, which isPending()
    // alone would miss.
    EXPECT_EQ(timerOf().starts, 0);
}

}  // namespace
