// Storing a sale, refunds, debt repayment and cash shifts, read back from the embedded store.
#include "state_fixture.h"
#include "test_records.h"

#include "app/data/serializers.h"

using testsupport::waitUntil;

// Sales, refunds, debt repayments and shift closings are run on the application state, and their
// effects are compared in memory and in the embedded store. bindVenue seeds the venue and binds
// the state to it, after which a test calls one operation and checks the in-memory lists straight
// away. Stored counters are written asynchronously, so settle or waitUntil comes before they are
// read. Several tests set a value in memory alone, which is why a stored figure can differ from
// its in-memory twin. The parameterised suites reuse the same seeding with a table of amounts.
class SaleOpsTest : public StateFixture {
protected:
    // Everything is put before bind, so the first snapshots already fill the lists. An ASSERT that
    // fails in here leaves just this helper, not the calling test.
    void bindVenue()
    {
        put(QStringLiteral("cafes/cafeA"), {{"name", "Kafe"}, {"code", "123456"}});
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        Employee cashier;
        cashier.id = 1;
        cashier.name = "Kassir";
        cashier.uid = QStringLiteral("u1");
        put("cafes/cafeA/employees/u1", employeeToMap(cashier));
        // The client starts with a bonus of 1000. Later expectations build on it, such as 1000 +
        // 800 = 1800 after a sale and 1000 - 300 = 700 after a refund.
        put("cafes/cafeA/clients/7", clientToMap(makeClient(7, "Mijoz", 0, 1000)));
        put("cafes/cafeA/ingredients/1", ingredientToMap(makeIngredient(1, "Un", "кг", 10)));
        put("cafes/cafeA/ingredients/2", ingredientToMap(makeIngredient(2, "Tuxum", "шт", 1000)));
        bind(QStringLiteral("cafeA"));
        ASSERT_EQ(state->employees.size(), 1);
        state->currentEmployee = state->employees.first();
        // Connected after binding, so the signals raised while the venue loads are not counted.
        QObject::connect(state.get(), &AppState::changed, [this] { ++notifications; });
    }

    // A receipt as the sale completion leaves it: first in the list.
    Receipt& addReceipt(qint64 id, qint64 sum, const QString& payment)
    {
        Receipt r;
        r.id = id;
        r.time = clock.toString("HH:mm");
        r.waiter = "Kassir";
        r.sum = sum;
        r.payment = payment;
        r.items = "Somsa ×2";
        state->receipts.prepend(r);
        // The reference points into the list. Another prepend shifts the elements, so take the
        // receipt from state->receipts again after adding a second one.
        return state->receipts.first();
    }

    static OrderLine lineWithRecipe(double qty)
    {
        Product p = makeProduct(1, "Somsa", 8000);
        // Both items start with 150, but ingredient 1 is kept in kilos and ingredient 2 in pieces.
        // The differing 140 shows which figure is consumed: two portions take 150 × 2 / 1000 = 0.3
        // kg, where 140 would give 0.28.
        p.recipe = QList<RecipeItem>{RecipeItem{1, 150, 140}, RecipeItem{2, 150, 150}};
        OrderLine line;
        line.product = p;
        line.qty = qty;
        return line;
    }

    QVariantMap storedDoc(const QString& rest) { return read("cafes/cafeA/" + rest); }
    // A document without a balance field reads as 0 here, because an invalid QVariant converts to
    // 0.
    qint64 storedBalance(qint64 id) { return storedDoc("accounts/" + QString::number(id)).value("balance").toLongLong(); }

    int notifications = 0;
};

struct IncomeCase {
    const char* name;
    qint64 netCash;
    qint64 card;
    // The card entry comes before the cash one in the mixed case, so the cash income is booked
    // first and the card income lands on top of it.
    QList<std::pair<QString, qint64>> entries;  // account, amount; newest first
};

class SaleIncomeTest : public SaleOpsTest, public ::testing::WithParamInterface<IncomeCase> {};

TEST_P(SaleIncomeTest, BooksOneIncomePerMoneyTenderOnTheAccountItMoved)
{
    const IncomeCase& c = GetParam();
    bindVenue();
    Receipt& receipt = addReceipt(12, 50000, "mixed");
    // The initialiser is positional: the third value is the card part and the fourth the cash
    // part. The receipt sum stays 50000 in every case, even when no money tender is given.
    state->persistSale(SaleToPersist{0, 0, c.card, c.netCash, std::nullopt, 0, {}, std::nullopt, {}}, receipt);
    ASSERT_EQ(state->transactions.size(), c.entries.size());
    for (qsizetype i = 0; i < c.entries.size(); ++i) {
        const TxItem& income = state->transactions.at(i);
        EXPECT_EQ(income.account, c.entries.at(i).first);
        EXPECT_EQ(income.amount, c.entries.at(i).second);
        EXPECT_EQ(income.category, "Продажи");
        EXPECT_EQ(income.type, "доход");
        EXPECT_EQ(income.comment, "Чек №12 · mixed");
        EXPECT_EQ(income.date, "15.05 14:30");
        ASSERT_TRUE(income.docId.has_value());
        // Written by the sale's own batch, already there without waiting for anything else.
        EXPECT_EQ(storedDoc("transactions/" + *income.docId).value("amount").toLongLong(), income.amount);
    }
    settle();
    // The receipt is taken from the list again, since a snapshot arriving during settle may have
    // replaced the elements.
    ASSERT_TRUE(state->receipts.first().docId.has_value());
    EXPECT_EQ(storedDoc("receipts/" + *state->receipts.first().docId).value("sum").toLongLong(), 50000);
    EXPECT_EQ(storedBalance(1), c.netCash);
    EXPECT_EQ(storedBalance(2), c.card);
    // Counting the stored documents as well catches an income written twice or one written for a
    // zero tender.
    EXPECT_EQ(documentIds("cafes/cafeA/transactions").size(), c.entries.size());
    // Revenue follows the receipt sum, not the money received: the bonus_and_debt case books no
    // income yet still adds 50000.
    EXPECT_EQ(storedDoc("employees/u1").value("revenue").toLongLong(), 50000);
}

// In the mixed case 20000 + 30000 makes up the whole receipt. The last case has both tenders at
// zero and expects an empty list rather than entries of 0. The lambda turns the case name into the
// test name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SaleIncomeTest,
    ::testing::Values(IncomeCase{"mixed", 30000, 20000, {{"Расчетный счет", 20000}, {"Денежный ящик", 30000}}},
                      IncomeCase{"card_only", 0, 50000, {{"Расчетный счет", 50000}}},
                      IncomeCase{"bonus_and_debt", 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaleOpsTest, UnboundSaleStoresNothingAndRecordsNoIncome)
{
    // bindVenue is deliberately not called, so the state has no venue to write to. The missing
    // docId tells the caller that nothing was stored.
    Receipt& receipt = addReceipt(1, 5000, "Наличные");
    state->persistSale(SaleToPersist{0, 0, 0, 5000, std::nullopt, 0, {}, std::nullopt, {}}, receipt);
    EXPECT_TRUE(state->transactions.isEmpty());
    EXPECT_FALSE(receipt.docId.has_value());
    settle();
    EXPECT_TRUE(documentIds("cafes").isEmpty());
}

TEST_F(SaleOpsTest, ConsumptionIsInKilosForWeightsAndInPiecesForPieces)
{
    bindVenue();
    const QList<OrderLine> lines{lineWithRecipe(2)};
    // Stock in memory falls here, before the sale is stored. Passing the same lines to persistSale
    // must not take it a second time: the store ends at 9.7 kg, not 9.4.
    state->consumeStockForSale(lines);
    EXPECT_DOUBLE_EQ(state->ingredients.at(0).stock, 10 - 0.3);
    EXPECT_DOUBLE_EQ(state->ingredients.at(1).stock, 1000 - 300);

    Receipt& receipt = addReceipt(1, 16000, "Наличные");
    state->persistSale(SaleToPersist{800, 0, 0, 16000, makeClient(7, "Mijoz"), 0, lines, std::nullopt, {}}, receipt);
    const Receipt& stored = state->receipts.first();
    ASSERT_TRUE(stored.stockConsumed.has_value());
    // The receipt remembers what was taken, in the stock unit of the ingredient. A refund adds
    // these amounts back, so it does not depend on the recipe as it stands later.
    ASSERT_EQ(stored.stockConsumed->size(), 2);
    EXPECT_EQ(stored.stockConsumed->at(0).value("id").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(stored.stockConsumed->at(0).value("amt").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(stored.stockConsumed->at(1).value("amt").toDouble(), 300);
    EXPECT_EQ(stored.clientId, std::optional<qint64>(7));
    EXPECT_EQ(stored.bonusEarned, std::optional<qint64>(800));
    settle();
    EXPECT_DOUBLE_EQ(storedDoc("ingredients/1").value("stock").toDouble(), 9.7);
    EXPECT_DOUBLE_EQ(storedDoc("ingredients/2").value("stock").toDouble(), 700);
    EXPECT_EQ(storedDoc("clients/7").value("bonus").toLongLong(), 1800);
    EXPECT_EQ(storedDoc("clients/7").value("totalSpent").toLongLong(), 16000);
}

TEST_F(SaleOpsTest, ARefusedBatchStoresTheReceiptAloneAndRaisesTheBanner)
{
    bindVenue();
    // A cashier whose id cannot name a document: the batch is refused as a whole.
    state->employees.first().uid = QStringLiteral("bad/uid");
    // currentEmployee holds its own copy, so changing the uid in the list is not enough and the
    // employee has to be assigned again.
    state->currentEmployee = state->employees.first();
    Receipt& receipt = addReceipt(3, 9000, "Наличные");
    state->persistSale(SaleToPersist{0, 0, 0, 9000, std::nullopt, 0, {}, std::nullopt, {}}, receipt);
    ASSERT_TRUE(waitUntil([&] { return state->saleSyncFailed; }));
    // The id is already on the receipt in memory, and the fallback write uses that same id.
    const QString docId = *state->receipts.first().docId;
    ASSERT_TRUE(waitUntil([&] { return exists("cafes/cafeA/receipts/" + docId); }));
    EXPECT_EQ(storedDoc("receipts/" + docId).value("sum").toLongLong(), 9000);
    EXPECT_EQ(storedBalance(1), 0);  // the counters of that sale stay unwritten

    // The failed sale has raised its own notifications, so the counter restarts to isolate the
    // single one from clearing the flag.
    notifications = 0;
    state->clearSaleSyncFailed();
    EXPECT_FALSE(state->saleSyncFailed);
    EXPECT_EQ(notifications, 1);
}

TEST_F(SaleOpsTest, RefundingTwiceChangesNothingTheSecondTime)
{
    bindVenue();
    Receipt& receipt = addReceipt(5, 20000, "Наличные");
    receipt.payCash = 20000;
    // Starting from 20000 makes a repeated refund visible: one leaves 0, a second would leave
    // -20000.
    state->accounts.first().balance = 20000;
    EXPECT_TRUE(state->refundSale(receipt));
    EXPECT_EQ(state->accounts.first().balance, 0);
    // Copied after the refund, so it carries the refunded state. Both the copy and the list
    // element must be refused.
    Receipt copy = state->receipts.first();
    EXPECT_FALSE(state->refundSale(copy));
    EXPECT_FALSE(state->refundSale(state->receipts.first()));
    EXPECT_EQ(state->accounts.first().balance, 0);
}

TEST_F(SaleOpsTest, RefundOfYesterdaysReceiptLeavesTodaysFiguresAlone)
{
    bindVenue();
    state->openShift(0);
    Receipt sold;
    sold.id = 9;
    sold.time = "14:30";
    sold.waiter = "Kassir";
    // The tenders add up to the sum: 10000 cash + 15000 card + 5000 debt = 30000.
    sold.sum = 30000;
    sold.payment = "Смешанная";
    sold.payCash = 10000;
    sold.payCard = 15000;
    sold.payDebt = 5000;
    sold.clientId = 7;
    sold.bonusEarned = 300;
    sold.stockConsumed = QList<QVariantMap>{{{"id", 1}, {"amt", 0.5}}};
    QVariantMap doc = receiptToMap(sold);
    // The creation time, one day back, is what places the receipt outside today. The sale time of
    // 14:30 alone would match the current hour.
    doc.insert("createdAt", clock.addDays(-1));
    put("cafes/cafeA/receipts/r9", doc);
    ASSERT_TRUE(waitUntil([&] { return state->receipts.size() == 1; }));
    Receipt& receipt = state->receipts.first();
    ASSERT_EQ(receipt.docId, std::optional<QString>("r9"));
    state->clients.first().debt = 5000;
    // These figures are set after the receipt has arrived, because a receipts snapshot recomputes
    // them and would overwrite the values.
    state->todayStats.set("revenue", 100000);
    state->hourlyRevenue[14] = 100000;
    state->paymentSplit.set("Наличные", 40000);
    const auto chartsBefore = state->charts.value("week").values;
    notifications = 0;

    ASSERT_TRUE(state->refundSale(receipt));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(state->todayStats.value("revenue"), 100000);
    EXPECT_EQ(state->hourlyRevenue.at(14), 100000);
    EXPECT_EQ(state->charts.value("week").values, chartsBefore);
    // The payment split does move, unlike the revenue figures: 40000 less the 10000 cash part.
    EXPECT_EQ(state->paymentSplit.value("Наличные"), 30000);
    EXPECT_EQ(state->accounts.at(0).balance, -10000);
    // The 5000 taken as debt touches neither account; it comes off the client's debt instead.
    EXPECT_EQ(state->accounts.at(1).balance, -15000);
    EXPECT_EQ(state->employees.first().revenue, -30000);
    // The refund is charged to the shift open now, although the sale was made the day before. That
    // shift had no sales, so its figures go below zero.
    EXPECT_EQ(state->currentShift->revenue, -30000);
    EXPECT_EQ(state->currentShift->debt, -5000);
    EXPECT_EQ(state->currentShift->checks, -1);
    EXPECT_EQ(state->clients.first().debt, 0);
    EXPECT_EQ(state->clients.first().bonus, 700);
    EXPECT_DOUBLE_EQ(state->ingredients.first().stock, 10.5);

    settle();
    EXPECT_EQ(storedDoc("receipts/r9").value("status").toString(), "Возврат");
    EXPECT_EQ(storedBalance(1), -10000);
    EXPECT_EQ(storedBalance(2), -15000);
    EXPECT_EQ(storedDoc("employees/u1").value("checks").toLongLong(), -1);
    // The debt of 5000 was set in memory only. The store applies a decrease of 5000 to its seeded
    // 0, hence -5000 here and 0 in memory.
    EXPECT_EQ(storedDoc("clients/7").value("debt").toLongLong(), -5000);
    EXPECT_EQ(storedDoc("clients/7").value("bonus").toLongLong(), 700);
    EXPECT_DOUBLE_EQ(storedDoc("ingredients/1").value("stock").toDouble(), 10.5);
    const QVariantMap shift = storedDoc("shifts/" + QString::number(state->currentShift->id));
    EXPECT_EQ(shift.value("revenue").toLongLong(), -30000);
}

TEST_F(SaleOpsTest, RefundOfToday)
{
    bindVenue();
    Receipt& receipt = addReceipt(2, 8000, "Наличные");
    receipt.createdAt = clock;
    state->recomputeStatsFromReceipts();
    ASSERT_EQ(state->todayStats.value("revenue"), 8000);
    // No createdAt is set on this receipt, yet the figures below count its 2000 as today's.
    Receipt other = addReceipt(1, 2000, "Наличные");
    state->recomputeStatsFromReceipts();
    // The later receipt was prepended, so the one for 8000 now sits at index 1.
    ASSERT_TRUE(state->refundSale(state->receipts[1]));
    EXPECT_EQ(state->todayStats.value("revenue"), 2000);
    EXPECT_EQ(state->todayStats.value("checks"), 1);
    EXPECT_EQ(state->todayStats.value("avgCheck"), 2000);
    // Visitors stay at 2 while checks drop to 1: a refund takes back the check but not the visit.
    EXPECT_EQ(state->todayStats.value("visitors"), 2);
    EXPECT_EQ(state->hourlyRevenue.at(14), 2000);
    EXPECT_EQ(state->charts.value("day").values.at(5), 2000);
    EXPECT_EQ(state->charts.value("month").values.at(29), 2000);
    EXPECT_EQ(state->weekdayRevenue.value("Ср"), 2000);
    (void)other;
}

// Receipts that carry a payment label but no split by tender. The two amounts are the expected
// balances of the first and second account after refunding 7000.
struct LegacyCase {
    const char* name;
    QString label;
    qint64 cashBox;
    qint64 nonCash;
};

class LegacyRefundTest : public SaleOpsTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyRefundTest, TakesTheSumFromTheAccountOfTheLabel)
{
    bindVenue();
    Receipt& receipt = addReceipt(1, 7000, GetParam().label);
    ASSERT_TRUE(state->refundSale(receipt));
    EXPECT_EQ(state->accounts.at(0).balance, GetParam().cashBox);
    EXPECT_EQ(state->accounts.at(1).balance, GetParam().nonCash);
}

// A certificate is returned from the same account as a card. An unknown label moves neither
// account, but the refund itself still succeeds.
INSTANTIATE_TEST_SUITE_P(Table, LegacyRefundTest,
                         ::testing::Values(LegacyCase{"cash", "Наличные", -7000, 0},
                                           LegacyCase{"card", "Карта", 0, -7000},
                                           LegacyCase{"certificate", "Сертификат", 0, -7000},
                                           LegacyCase{"other", "Перевод", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaleOpsTest, RefundNeverRecreatesARemovedClientOrIngredient)
{
    bindVenue();
    Receipt& receipt = addReceipt(4, 6000, "Наличные");
    // Neither client 55 nor ingredient 77 was seeded. The refund must skip them, since an
    // increment merged into a missing document would create it with just that counter.
    receipt.clientId = 55;
    receipt.stockConsumed = QList<QVariantMap>{{{"id", 77}, {"amt", 1.0}}};
    ASSERT_TRUE(state->refundSale(receipt));
    settle();
    EXPECT_FALSE(exists("cafes/cafeA/clients/55"));
    EXPECT_FALSE(exists("cafes/cafeA/ingredients/77"));
    EXPECT_EQ(state->clients.size(), 1);
}

TEST_F(SaleOpsTest, DebtRepaymentTakesAtMostTheDebt)
{
    bindVenue();
    // Set in memory only, so the stored debt starts at 0 and ends at -40000 after the repayment.
    state->clients.first().debt = 40000;
    state->openShift(0);
    Client& client = state->clients.first();
    EXPECT_EQ(state->repayClientDebt(client, 0), 0);
    // The amount is capped at the debt, and the return value is what was really taken: 40000 of
    // the 100000 offered.
    EXPECT_EQ(state->repayClientDebt(client, 100000), 40000);
    EXPECT_EQ(state->clients.first().debt, 0);
    EXPECT_EQ(state->cashBoxBalance(), 40000);
    EXPECT_EQ(state->currentShift->debtRepaid, 40000);
    EXPECT_EQ(state->repayClientDebt(state->clients.first(), 1000), 0);  // nothing left to repay
    // The ledger shows the income on the cash box that took the money.
    ASSERT_EQ(state->transactions.size(), 1);
    // Copied by value, because the list may be rebuilt by a snapshot while the test waits.
    const TxItem income = state->transactions.first();
    EXPECT_EQ(income.type, "доход");
    EXPECT_EQ(income.amount, 40000);
    EXPECT_EQ(income.account, "Денежный ящик");
    // What was added before the new shift's record was confirmed follows it.
    ASSERT_TRUE(waitUntil([&] { return !state->isShiftRecordPending(); }));
    settle();
    EXPECT_EQ(storedDoc("clients/7").value("debt").toLongLong(), -40000);
    EXPECT_EQ(storedBalance(1), 40000);
    ASSERT_TRUE(income.docId.has_value());
    EXPECT_EQ(storedDoc("transactions/" + *income.docId).value("amount").toLongLong(), 40000);
    EXPECT_EQ(storedDoc("shifts/1").value("debtRepaid").toLongLong(), 40000);
}

struct ShiftCase {
    const char* name;
    qint64 counted;
    std::optional<QString> txType;
};

class ShiftCloseTest : public SaleOpsTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftCloseTest, ClosingBooksTheDifference)
{
    const ShiftCase& c = GetParam();
    bindVenue();
    const Shift opened = state->openShift(50000);
    EXPECT_EQ(opened.openedBy, "Kassir");
    EXPECT_EQ(state->openShift(99).openingCash, 50000);  // an open shift is returned unchanged
    // The balance is set by hand to the opening 50000 plus the 30000 cash sale, so it agrees with
    // the expected cash.
    state->accounts.first().balance = 80000;
    state->shiftAddSale(ShiftAmounts{0, 0, 30000, 0, 3000, 30000});

    const auto closed = state->closeShift(c.counted);
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(state->currentShift.has_value());
    EXPECT_EQ(closed->expectedCash, 80000);
    EXPECT_EQ(closed->countedCash, c.counted);
    EXPECT_EQ(state->closedShifts.first().id, opened.id);
    // Closing brings the cash box to the counted amount, whatever it held before.
    EXPECT_EQ(state->cashBoxBalance(), c.counted);
    if (c.txType) {
        ASSERT_EQ(state->transactions.size(), 1);
        EXPECT_EQ(state->transactions.first().type, *c.txType);
        // The amount keeps its sign: 75000 - 80000 = -5000 for the shortage, 81000 - 80000 = 1000
        // for the surplus.
        EXPECT_EQ(state->transactions.first().amount, c.counted - 80000);
        EXPECT_EQ(state->transactions.first().comment, "Расхождение при закрытии смены №1");
    } else {
        EXPECT_TRUE(state->transactions.isEmpty());
    }
    EXPECT_FALSE(state->closeShift(1).has_value());

    // The shift was opened and closed without waiting for its first record, so the later changes
    // reach the store after that record is confirmed.
    ASSERT_TRUE(waitUntil([&] { return !state->isShiftRecordPending(); }));
    settle();
    auto stored = shiftFromMap(storedDoc("shifts/1"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->closedAt.has_value());
    EXPECT_EQ(stored->countedCash, c.counted);
    EXPECT_EQ(stored->revenue, 30000);
    EXPECT_EQ(stored->checks, 1);
    EXPECT_EQ(stored->openingCash, 50000);
}

INSTANTIATE_TEST_SUITE_P(Table, ShiftCloseTest,
                         ::testing::Values(ShiftCase{"exact", 80000, std::nullopt},
                                           ShiftCase{"shortage", 75000, QStringLiteral("расход")},
                                           ShiftCase{"surplus", 81000, QStringLiteral("доход")}),
                         [](const auto& info) { return std::string(info.param.name); });
