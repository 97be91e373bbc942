// Pricing of an open check: subtotal, discount, service fee, table rent, due, cost, bonus cap.
#include "tests/app/register/kassa_fixture.h"

namespace {

// Gives each test a fresh AppState with a fixed clock and two tables, of which 3 has an hourly
// rate and 4 has none.
class CheckPricingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_unique<AppState>(PlatformServices{});
        // The clock reads the member at each call, so amounts worked out from the state alone use
        // the same moment as the labels that are given now directly. The lambda captures this;
        // state is declared after now and so is destroyed before it.
        state->setClock([this] { return now; });
        RestTable rented;
        rented.id = 3;
        rented.hallId = 1;
        rented.name = "VIP";
        rented.hourlyRate = 25000;
        RestTable plain;
        plain.id = 4;
        plain.hallId = 1;
        plain.name = "Стол 4";
        // RentTest sets its rate through tables[0], so the rented table must stay first.
        state->tables = {rented, plain};
    }

    // The table id is not checked against state->tables, which lets a test seat a check at an
    // unknown table. With 75 minutes the seating time is 13:15.
    CheckDoc seatedCheck(qint64 tableId, qint64 minutesAgo) const
    {
        CheckDoc check(1, now);
        check.hallId = 1;
        check.tableId = tableId;
        check.seatedAt = now.addSecs(-60 * minutesAgo);
        return check;
    }

    static CheckLine line(const Product& product, double qty)
    {
        CheckLine l;
        l.product = product;
        l.qty = qty;
        l.lineId = newLineId();
        return l;
    }

    QDateTime now{QDate(2024, 5, 15), QTime(14, 30)};
    std::unique_ptr<AppState> state;
};

TEST_F(CheckPricingTest, WorkedExampleOfATableWithClientServiceAndRent)
{
    state->serviceFeePct = 10;
    state->hourlyRentEnabled = true;
    state->maxPayPct = 50;
    CheckDoc check = seatedCheck(3, 75);
    check.client = makeClient(7, "Aziz", "Постоянные", 10000);  // a group of 5 %
    // This product is left out of the discount but not out of the service fee. The discount is 5 %
    // of 24000 = 1200, and the fee is 10 % of 36750 − 1200 = 35550, which gives 3555.
    Product noDiscount = makeProduct(2, "Чай", 8500);
    noDiscount.noDiscount = true;
    check.lines = {line(makeProduct(1, "Плов", 12000), 2), line(noDiscount, 1.5)};

    EXPECT_EQ(check.subtotal(), 36750);
    EXPECT_EQ(check.discountableSubtotal(), 24000);
    EXPECT_EQ(check.discountPctFor(*state), 5);
    EXPECT_EQ(check.discountAmountFor(*state), 1200);
    EXPECT_EQ(check.serviceFeePctFor(*state), 10);
    EXPECT_EQ(check.serviceAmountFor(*state), 3555);
    EXPECT_EQ(check.rentRateFor(*state), 25000);
    EXPECT_EQ(check.rentAmountFor(*state), 31300);  // 312,5 hundreds rounded up
    EXPECT_EQ(check.rentDurationLabel(now), "1 ч 15 мин");
    EXPECT_EQ(check.sittingLabel(now), "1:15");
    // 36750 − 1200 + 3555 + 31300. The rent joins after the service fee, so no fee is charged on
    // it.
    EXPECT_EQ(check.dueFor(*state), 70405);
    EXPECT_EQ(bonusCapFor(check, 0, *state), 10000);

    // With a larger balance the share of the due limits: 35 202,5 rounds down.
    check.client->bonus = 100000;
    EXPECT_EQ(bonusCapFor(check, 0, *state), 35202);
    // Bonus already entered comes off the cap: 35202 − 2.
    EXPECT_EQ(bonusCapFor(check, 2, *state), 35200);
}

// minutes is the time since seating and billed the time charged; they differ below one hour.
struct RentCase {
    qint64 minutes;
    qint64 rate;
    qint64 billed;
    const char* label;
    qint64 rent;
};

class RentTest : public CheckPricingTest, public ::testing::WithParamInterface<RentCase> {};

TEST_P(RentTest, BillsAtLeastOneHourInWholeHundreds)
{
    const RentCase& c = GetParam();
    state->tables[0].hourlyRate = c.rate;
    const CheckDoc check = seatedCheck(3, c.minutes);
    EXPECT_EQ(check.rentMinutes(now), c.minutes);
    EXPECT_EQ(check.billedMinutes(now), c.billed);
    EXPECT_EQ(check.rentDurationLabel(now), QString::fromUtf8(c.label));
    EXPECT_EQ(check.rentAmountFor(*state), c.rent);
    // A check without lines is due its rent.
    EXPECT_EQ(check.dueFor(*state), c.rent);
}

// Rent is billed minutes × rate / 60, rounded to the nearest hundred. 61 × 25000 / 60 is about
// 25417 and gives 25400, 125 minutes give about 52083 and so 52100, and 90 × 150 / 60 = 225 gives
// 200.
INSTANTIATE_TEST_SUITE_P(Minutes, RentTest,
                         ::testing::Values(RentCase{0, 25000, 60, "1 ч", 25000},
                                           RentCase{1, 25000, 60, "1 ч", 25000},
                                           RentCase{60, 25000, 60, "1 ч", 25000},
                                           RentCase{61, 25000, 61, "1 ч 1 мин", 25400},
                                           RentCase{120, 25000, 120, "2 ч", 50000},
                                           RentCase{125, 25000, 125, "2 ч 5 мин", 52100},
                                           RentCase{61, 10000, 61, "1 ч 1 мин", 10200},
                                           RentCase{90, 150, 90, "1 ч 30 мин", 200}));

TEST_F(CheckPricingTest, SecondsBelowAWholeMinuteAreNotCounted)
{
    CheckDoc check = seatedCheck(3, 0);
    check.seatedAt = now.addSecs(-(61 * 60 + 59));
    EXPECT_EQ(check.rentMinutes(now), 61);
    EXPECT_EQ(check.sittingLabel(now), "1:01");
    check.seatedAt = now.addSecs(-(12 * 3600 + 40 * 60));
    EXPECT_EQ(check.sittingLabel(now), "12:40");
    check.seatedAt = now.addSecs(-5 * 60);
    EXPECT_EQ(check.sittingLabel(now), "0:05");
    // A check without a seating time counts as zero minutes.
    check.seatedAt.reset();
    EXPECT_EQ(check.rentMinutes(now), 0);
    EXPECT_EQ(check.sittingLabel(now), "0:00");
}

TEST_F(CheckPricingTest, NoRentWithoutTheSwitchARateOrASeat)
{
    // The same check is priced with the switch off and then on, which shows that rent is worked
    // out from the state at each call: 90 × 25000 / 60 = 37500.
    CheckDoc check = seatedCheck(3, 90);
    state->hourlyRentEnabled = false;
    EXPECT_EQ(check.rentRateFor(*state), 0);
    EXPECT_EQ(check.rentAmountFor(*state), 0);
    state->hourlyRentEnabled = true;
    EXPECT_EQ(check.rentAmountFor(*state), 37500);

    const CheckDoc plain = seatedCheck(4, 90);  // rate 0
    EXPECT_EQ(plain.rentAmountFor(*state), 0);
    const CheckDoc unknownTable = seatedCheck(99, 90);
    EXPECT_EQ(unknownTable.rentAmountFor(*state), 0);

    // The one-hour minimum needs a seating time; without one the rent is 0, not 25000.
    check.seatedAt.reset();
    EXPECT_EQ(check.rentAmountFor(*state), 0);
}

TEST_F(CheckPricingTest, TakeawayAndTablelessChecksPayNoServiceFee)
{
    // The fee needs a dine-in check with a table. All three checks share one line of 10000, so
    // only order type and table make the difference. Table 4 has no rate, which keeps rent out of
    // the last sum.
    state->serviceFeePct = 10;
    CheckDoc takeaway(1, now);
    takeaway.orderType = kTakeaway;
    takeaway.lines = {line(makeProduct(1, "Плов", 10000), 1)};
    EXPECT_FALSE(takeaway.isDineIn());
    EXPECT_EQ(takeaway.serviceFeePctFor(*state), 0);
    EXPECT_EQ(takeaway.rentAmountFor(*state), 0);
    EXPECT_EQ(takeaway.dueFor(*state), 10000);

    CheckDoc counter(2, now);  // dine-in, no table
    counter.lines = takeaway.lines;
    EXPECT_EQ(counter.serviceFeePctFor(*state), 0);
    EXPECT_EQ(counter.dueFor(*state), 10000);

    CheckDoc atTable = seatedCheck(4, 10);
    atTable.lines = takeaway.lines;
    EXPECT_EQ(atTable.serviceAmountFor(*state), 1000);
    EXPECT_EQ(atTable.dueFor(*state), 11000);
}

TEST_F(CheckPricingTest, AmountsRoundHalvesAwayFromZero)
{
    CheckDoc check(1, now);
    check.lines = {line(makeProduct(1, "Ип", 3, 3), 0.5)};
    EXPECT_EQ(check.subtotal(), 2);  // 1,5
    EXPECT_EQ(check.costTotal(), 2);

    // 30 × 5 % = 1,5 → 2; then (30 − 2) × 10 % = 2,8 → 3.
    state->serviceFeePct = 10;
    // The fee is taken from what is left after the rounded discount, and the due adds up the
    // rounded parts: 30 − 2 + 3 = 31.
    CheckDoc table = seatedCheck(4, 0);
    table.client = makeClient(1, "A", "Постоянные");
    table.lines = {line(makeProduct(1, "Ип", 30), 1)};
    EXPECT_EQ(table.discountAmountFor(*state), 2);
    EXPECT_EQ(table.serviceAmountFor(*state), 3);
    EXPECT_EQ(table.dueFor(*state), 31);

    // 0,15 × 10 exactly 1,5 to a register: rounds to 2, not to 1.
    CheckDoc typed(2, now);
    // The double nearest to 0.15 lies slightly below it, so a product held at higher precision
    // stays under 1.5 and would round to 1. Rounded to a double, the product is exactly 1.5.
    typed.lines = {line(makeProduct(1, "Ип", 10, 10), 0.15)};
    EXPECT_EQ(typed.subtotal(), 2);
    EXPECT_EQ(typed.costTotal(), 2);
}

TEST_F(CheckPricingTest, DiscountComesFromTheGroupNamedByTheClient)
{
    CheckDoc check(1, now);
    check.lines = {line(makeProduct(1, "Плов", 10000), 1)};
    EXPECT_EQ(check.discountPctFor(*state), 0);  // no client

    // The client names its group by text, and a name that matches no group means no discount
    // rather than an error.
    check.client = makeClient(1, "A", "Нет такой");
    EXPECT_EQ(check.discountPctFor(*state), 0);
    check.client->group = "VIP";  // a bonus-type group gives its percent as a discount
    EXPECT_EQ(check.discountPctFor(*state), 10);
    EXPECT_EQ(check.discountAmountFor(*state), 1000);
    EXPECT_EQ(check.dueFor(*state), 9000);
}

TEST_F(CheckPricingTest, BonusCapIsZeroWithoutClientOrRoom)
{
    CheckDoc check(1, now);
    check.lines = {line(makeProduct(1, "Плов", 10000), 1)};
    EXPECT_EQ(bonusCapFor(check, 0, *state), 0);

    // The cap is the smaller of the balance and the allowed share of the due, less the bonus
    // already entered, and it stops at zero. A balance of 3000 limits first: 3000 − 1000 = 2000.
    // With 100000 the share limits: half of 10000 is 5000, which an entry of 5000 uses up.
    check.client = makeClient(1, "A", QString(), 3000);
    EXPECT_EQ(bonusCapFor(check, 0, *state), 3000);
    EXPECT_EQ(bonusCapFor(check, 1000, *state), 2000);
    EXPECT_EQ(bonusCapFor(check, 4000, *state), 0);  // more entered than the balance
    check.client->bonus = 100000;
    EXPECT_EQ(bonusCapFor(check, 5000, *state), 0);  // the 50 % share is used up
    EXPECT_EQ(bonusCapFor(check, 6000, *state), 0);
}

struct QtyCase {
    double qty;
    const char* text;
};

class QtyStrTest : public ::testing::TestWithParam<QtyCase> {};

TEST_P(QtyStrTest, ShortestDecimalWithAComma)
{
    EXPECT_EQ(qtyStr(GetParam().qty), QString::fromUtf8(GetParam().text));
}

// The text is the shortest that reads back as the same double. 0.1 + 0.2 is not the double 0.3, so
// it needs 17 digits. A whole quantity keeps one decimal, and thousands get no separator.
INSTANTIATE_TEST_SUITE_P(Values, QtyStrTest,
                         ::testing::Values(QtyCase{1.5, "1,5"}, QtyCase{0.25, "0,25"}, QtyCase{2, "2,0"},
                                           QtyCase{0.1 + 0.2, "0,30000000000000004"}, QtyCase{0.3, "0,3"},
                                           QtyCase{1234.5, "1234,5"}));

}  // namespace
