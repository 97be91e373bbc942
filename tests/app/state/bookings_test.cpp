// Every booking that moves money or stock is stored as one batch: its documents read back
// together, and a batch the store refuses leaves every document as it was.
#include "refusing_store.h"
#include "state_fixture.h"
#include "test_records.h"

#include "app/data/serializers.h"
#include "app/register/orders_archive.h"
#include "app/utils/format.h"

#include <limits>

using testsupport::waitUntil;

namespace {

// Bookings find an account by its name. This one is account 1 among the default accounts, so
// balance(1) is the cash box throughout.
const QString kCashBox = QStringLiteral("Денежный ящик");

}  // namespace

// The helpers are public because the lambdas in the case table stand outside the class and call
// them through a BookingsTest reference.
class BookingsTest : public StateFixture {
public:
    void SetUp() override
    {
        // Must run first: the refusing store wraps the store that the base fixture owns, and the
        // state is then rebuilt on top of the wrapper so that its commits can be counted and
        // refused.
        StateFixture::SetUp();
        refusing = std::make_unique<RefusingStore>(*store);
        state = makeState(refusing.get());
        put("cafes/cafeA", {{"name", "Kafe"}, {"code", "123456"}});
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        Employee cashier;
        cashier.id = 1;
        cashier.name = "Kassir";
        cashier.uid = QStringLiteral("u1");
        put("cafes/cafeA/employees/u1", employeeToMap(cashier));
        put("cafes/cafeA/clients/7", clientToMap(makeClient(7, "Mijoz", 5000)));
        put("cafes/cafeA/ingredients/1", ingredientToMap(makeIngredient(1, "Un", "кг", 10)));
        put("cafes/cafeA/ingredients/2", ingredientToMap(makeIngredient(2, "Xamir", "кг", 1)));
        put("cafes/cafeA/suppliers/3", supplierToMap(Supplier{3, "Agro", "", 0, 0, 0}));
        Receipt sold;
        sold.id = 9;
        sold.time = "14:30";
        sold.waiter = "Kassir";
        sold.sum = 10000;
        sold.payment = "Наличные";
        sold.payCash = 10000;
        sold.clientId = 7;
        // What the sale used up. A refund puts it back, so the flour goes from 10 to 10.5.
        sold.stockConsumed = QList<QVariantMap>{{{"id", 1}, {"amt", 0.5}}};
        QVariantMap receipt = receiptToMap(sold);
        receipt.insert("createdAt", clock);
        // The document is named r9 while the receipt's own id is 9. refundReceipt() is given the
        // document name.
        put("cafes/cafeA/receipts/r9", receipt);
        bind(QStringLiteral("cafeA"));
        ASSERT_EQ(state->employees.size(), 1);
        state->currentEmployee = state->employees.first();
        // The shift opens with 0 in the box, so any cash counted at closing in these tests is a
        // difference. Its record is stored as shifts/1.
        state->openShift(0);
        ASSERT_TRUE(waitUntil([&] { return !state->isShiftRecordPending(); }));
        settle();
        // Opening the shift made commits of its own. They must be finished and cleared here, or
        // the check for exactly one commit per booking would count them too.
        refusing->commits = 0;
    }

    QVariantMap stored(const QString& rest) { return read("cafes/cafeA/" + rest); }
    qint64 balance(qint64 account) { return stored("accounts/" + QString::number(account)).value("balance").toLongLong(); }
    double stock(qint64 ingredient) { return stored("ingredients/" + QString::number(ingredient)).value("stock").toDouble(); }
    // An absent field reads as 0, so a counter that was never written compares equal to 0.
    qint64 number(const QString& rest, const char* field) { return stored(rest).value(field).toLongLong(); }

    // The stored transactions' amounts, in any order.
    QList<qint64> ledger()
    {
        QList<qint64> amounts;
        for (const QString& id : documentIds("cafes/cafeA/transactions"))
            amounts.append(stored("transactions/" + id).value("amount").toLongLong());
        // Sorted by amount, so the result does not depend on the order in which the store lists
        // its documents.
        std::sort(amounts.begin(), amounts.end());
        return amounts;
    }

    // Every stored document of the venue that a booking may touch.
    QMap<QString, QVariantMap> venueContents()
    {
        // Keyed by full path, so comparing two of these maps notices a document added or removed
        // as well as a changed field.
        QMap<QString, QVariantMap> contents;
        for (const char* collection : {"accounts", "transactions", "clients", "employees", "ingredients", "suppliers",
                                       "supplies", "shifts", "receipts", "processings", "wastes", "inventories"}) {
            const QString path = QStringLiteral("cafes/cafeA/") + collection;
            for (const QString& id : documentIds(path))
                contents.insert(path + "/" + id, read(path + "/" + id));
        }
        return contents;
    }

    std::unique_ptr<RefusingStore> refusing;
};

// One kind of booking, run by both tests below: once accepted by the store and once refused.
struct BookingCase {
    const char* name;
    QString refusedPath;  // a document of the booking that the refusing store turns down
    std::function<void(BookingsTest&, AppState&)> book;
    // Runs after settle() and only when the batch was accepted. It reads the store, not the
    // state's memory.
    std::function<void(BookingsTest&)> expectStored;
};

class BookingBatchTest : public BookingsTest, public ::testing::WithParamInterface<BookingCase> {};

// A record and its counters sent separately would commit more than once, and a failure in between
// could leave a transaction without its balance change.
TEST_P(BookingBatchTest, StoresTheRecordWithAllItsCountersInOneBatch)
{
    GetParam().book(*this, *state);
    settle();
    EXPECT_EQ(refusing->commits, 1);
    GetParam().expectStored(*this);
}

// Turning down one document of the batch must keep out the others as well, such as the balance and
// the client's debt that go with a transaction.
TEST_P(BookingBatchTest, ARefusedBatchChangesNothing)
{
    const QMap<QString, QVariantMap> before = venueContents();
    // Set after the seeding and the opening of the shift, so only the booking under test meets the
    // refusal.
    refusing->refusedPath = GetParam().refusedPath;
    GetParam().book(*this, *state);
    settle();
    // Shows that the booking did reach the store. Without this check, unchanged contents could
    // also mean that nothing was sent.
    EXPECT_GE(refusing->commits, 1);
    EXPECT_EQ(venueContents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BookingBatchTest,
    ::testing::Values(
        BookingCase{"refund", "/transactions/",
                    [](BookingsTest&, AppState& app) { ASSERT_TRUE(refundReceipt(app, QStringLiteral("r9"))); },
                    [](BookingsTest& t) {
                        EXPECT_EQ(t.stored("receipts/r9").value("status").toString(), "Возврат");
                        // The sale itself was seeded as a receipt only, so every counter starts at
                        // 0 and the refund takes it below: 0 − 10000 on the cash box, the client,
                        // the employee and the shift, and −1 on the checks.
                        EXPECT_EQ(t.balance(1), -10000);
                        EXPECT_EQ(t.ledger(), QList<qint64>({-10000}));
                        EXPECT_EQ(t.number("clients/7", "totalSpent"), -10000);
                        EXPECT_DOUBLE_EQ(t.stock(1), 10.5);
                        EXPECT_EQ(t.number("employees/u1", "revenue"), -10000);
                        EXPECT_EQ(t.number("shifts/1", "revenue"), -10000);
                        EXPECT_EQ(t.number("shifts/1", "checks"), -1);
                    }},
        BookingCase{"debt_repayment", "/transactions/",
                    [](BookingsTest&, AppState& app) { EXPECT_EQ(app.repayClientDebt(app.clients.first(), 3000), 3000); },
                    [](BookingsTest& t) {
                        EXPECT_EQ(t.balance(1), 3000);
                        EXPECT_EQ(t.ledger(), QList<qint64>({3000}));
                        // The client was seeded with a debt of 5000 and repays 3000 of it. The
                        // same 3000 goes into the cash box and into the shift's repaid total.
                        EXPECT_EQ(t.number("clients/7", "debt"), 2000);
                        EXPECT_EQ(t.number("shifts/1", "debtRepaid"), 3000);
                    }},
        BookingCase{"expense", "/transactions/",
                    [](BookingsTest&, AppState& app) {
                        TxItem tx;
                        tx.id = app.newTxId();
                        tx.type = "расход";
                        tx.category = "Аренда";
                        // The amount carries its own sign: an expense is negative and is added to
                        // the balance as it stands.
                        tx.amount = -2000;
                        tx.account = kCashBox;
                        EXPECT_FALSE(app.addTransaction(tx).has_value());
                    },
                    [](BookingsTest& t) {
                        EXPECT_EQ(t.balance(1), -2000);
                        EXPECT_EQ(t.ledger(), QList<qint64>({-2000}));
                    }},
        BookingCase{"transfer", "/transactions/",
                    [](BookingsTest&, AppState& app) {
                        EXPECT_FALSE(app.addTransfer(kCashBox, "Расчетный счет", 4000, QString()).has_value());
                    },
                    [](BookingsTest& t) {
                        EXPECT_EQ(t.balance(1), -4000);
                        EXPECT_EQ(t.balance(2), 4000);
                        // A transfer moves two balances but is stored as one transaction with a
                        // positive amount, not as a pair that cancels out.
                        EXPECT_EQ(t.ledger(), QList<qint64>({4000}));
                    }},
        BookingCase{"supply", "/supplies/",
                    [](BookingsTest&, AppState& app) {
                        // The sum of 30000 splits into 20000 paid from the cash box and 10000 owed
                        // to the supplier, whose debt starts at 0.
                        app.addSupply(Supply{1, "15.05", "Agro", "Основной склад", "Un", 30000, 10000, ""},
                                      {IngredientQty{makeIngredient(1, "Un"), 2.5}}, {SupplyPayment{kCashBox, 20000}});
                    },
                    [](BookingsTest& t) {
                        EXPECT_EQ(t.number("supplies/1", "sum"), 30000);
                        EXPECT_DOUBLE_EQ(t.stock(1), 12.5);
                        EXPECT_EQ(t.balance(1), -20000);
                        EXPECT_EQ(t.number("suppliers/3", "debt"), 10000);
                    }},
        BookingCase{"processing", "/processings/",
                    [](BookingsTest&, AppState& app) {
                        // Index 0 is the flour and index 1 the dough: 10 − 2 = 8 and 1 + 1.5 =
                        // 2.5.
                        app.addProcessing("15.05", app.ingredients.at(0), app.ingredients.at(1), 2, 1.5);
                    },
                    [](BookingsTest& t) {
                        EXPECT_DOUBLE_EQ(t.stock(1), 8);
                        EXPECT_DOUBLE_EQ(t.stock(2), 2.5);
                        EXPECT_EQ(t.documentIds("cafes/cafeA/processings").size(), 1);
                    }},
        BookingCase{"write_off", "/wastes/",
                    [](BookingsTest&, AppState& app) {
                        // The second argument is the waste record, stored in the same batch as the
                        // stock change so that neither exists without the other.
                        app.writeOff({IngredientQty{app.ingredients.at(0), 3}},
                                     QVariantMap{{"date", "15.05"}, {"name", "Un"}, {"qty", 3.0}});
                    },
                    [](BookingsTest& t) {
                        EXPECT_DOUBLE_EQ(t.stock(1), 7);
                        const QStringList wastes = t.documentIds("cafes/cafeA/wastes");
                        ASSERT_EQ(wastes.size(), 1);
                        EXPECT_EQ(t.stored("wastes/" + wastes.first()).value("name").toString(), "Un");
                    }},
        BookingCase{"inventory", "/inventories/",
                    [](BookingsTest&, AppState& app) {
                        // The quantity is the stock that was counted, not a change to it: 10
                        // becomes 9. The record is stored under the id it brings along, 4.
                        app.addInventoryCheck(QVariantMap{{"id", 4}, {"date", "15.05"}, {"status", "Проведена"}},
                                              {IngredientQty{app.ingredients.at(0), 9}});
                    },
                    [](BookingsTest& t) {
                        EXPECT_DOUBLE_EQ(t.stock(1), 9);
                        EXPECT_EQ(t.stored("inventories/4").value("status").toString(), "Проведена");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored receipt decides whether a refund counts. If its document is gone, the balance,
// ledger, client and stock documents must all stay as they were, even though the call itself
// returns true.
TEST_F(BookingsTest, ARefundOfAReceiptNoLongerStoredMovesNoBalance)
{
    ASSERT_EQ(state->receipts.size(), 1);
    // Taken as a copy before the removal, because the listener may drop the receipt from the list
    // at any time after it.
    Receipt receipt = state->receipts.first();
    remove("cafes/cafeA/receipts/r9");
    state->receipts = {receipt};  // as the list still showed it when the refund was asked for
    ASSERT_TRUE(refundReceipt(*state, QStringLiteral("r9")));
    settle();
    EXPECT_EQ(balance(1), 0);
    EXPECT_TRUE(ledger().isEmpty());
    EXPECT_EQ(number("clients/7", "totalSpent"), 0);
    EXPECT_DOUBLE_EQ(stock(1), 10);
}

struct UnbookedCase {
    const char* name;
    bool withoutCashBox;     // the venue has no "Денежный ящик"
    QString refusedPath;     // or the store refuses the booking
    // Part of the message shown to the user, which has to name the actual reason.
    const char* why;
};

class UnbookedDifferenceTest : public BookingsTest, public ::testing::WithParamInterface<UnbookedCase> {};

// Closing the shift and booking its difference are separate matters: the shift must close and
// store the counted cash even when the difference cannot be booked.
TEST_P(UnbookedDifferenceTest, TheShiftClosesAndTheUserHearsWhyTheDifferenceWasNotBooked)
{
    const UnbookedCase& c = GetParam();
    if (c.withoutCashBox) {
        remove("cafes/cafeA/accounts/1");
        // The close must already see the venue without its cash box, so the test waits until the
        // listener has taken the account out of memory.
        ASSERT_TRUE(waitUntil([&] { return state->accounts.size() == 1; }));
    }
    refusing->refusedPath = c.refusedPath;
    QStringList told;
    // A refusal by the store is known only once the commit has been answered, so the message may
    // come after closeShift() has returned. The list is captured by reference and is therefore
    // checked only after settle().
    const auto closed = state->closeShift(5000, [&told](const QString& message) { told.append(message); });
    settle();
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(state->currentShift.has_value());
    EXPECT_EQ(stored("shifts/1").value("countedCash").toLongLong(), 5000);
    ASSERT_EQ(told.size(), 1);
    // The amount goes through the same sum() formatter that users see, so the check does not fix
    // how digits are grouped. 5000 counted against 0 expected gives a difference of 5000.
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("Смена закрыта, но расхождение ") + sum(qint64(5000)) +
                                        QStringLiteral(" не проведено: ")))
        << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QString::fromUtf8(c.why))) << told.first().toStdString();
    EXPECT_TRUE(ledger().isEmpty());
}

// The two rows differ in when the failure shows: a missing account is found in the state, a
// refused write only in the store's answer.
INSTANTIATE_TEST_SUITE_P(
    Table, UnbookedDifferenceTest,
    ::testing::Values(UnbookedCase{"no_cash_box", true, QString(), "нет счёта «Денежный ящик»"},
                      UnbookedCase{"refused", false, "/transactions/", "база данных отклонила запись"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the cases above: with the cash box present and the store accepting, the 5000
// is booked as a transaction and the callback is never called.
TEST_F(BookingsTest, ABookedDifferenceTellsNothing)
{
    bool told = false;
    ASSERT_TRUE(state->closeShift(5000, [&told](const QString&) { told = true; }).has_value());
    settle();
    EXPECT_FALSE(told);
    EXPECT_EQ(ledger(), QList<qint64>({5000}));
    EXPECT_EQ(balance(1), 5000);
}

TEST_F(BookingsTest, BalancesSaturateInsteadOfWrapping)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // Set in memory only, 10 short of each limit. Adding 100 would pass the limit by 90, and
    // signed overflow is undefined behaviour in C++, so the sum has to be held at the limit.
    state->accounts[0].balance = kMax - 10;
    state->accounts[1].balance = kMin + 10;
    TxItem income;
    income.type = "доход";
    income.amount = 100;
    income.account = kCashBox;
    ASSERT_FALSE(state->addTransaction(income).has_value());
    // Copied from the income, then given the opposite sign and the other account, to reach the
    // lower limit in the same way.
    TxItem expense = income;
    expense.type = "расход";
    expense.amount = -100;
    expense.account = "Расчетный счет";
    ASSERT_FALSE(state->addTransaction(expense).has_value());
    // Only the balances in memory are checked, and the booking still counts as done: the part
    // beyond the limit is dropped, not refused.
    EXPECT_EQ(state->accounts[0].balance, kMax);
    EXPECT_EQ(state->accounts[1].balance, kMin);
}
