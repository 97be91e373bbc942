/*
 * Drives a payment model the way the payment screen would and pins its figures. Keys build a text
 * entry, `assign` moves that entry onto one of the tenders and empties it, and the totals, labels,
 * pay lines and submit verdict are read from the tenders assigned so far. Order matters
 * throughout: type or `setEntered` first, then `assign`, because an empty entry means "take
 * whatever remains". Two tables cover typing and the quick chips; single tests cover capping,
 * change, refusals, very large amounts and the button texts.
 */
#include "app/register/payment_model.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// No client attached. This differs from `ClientBonus(0)`, a client without points: debt accepts
// the latter and refuses this one.
const ClientBonus kNoClient = std::nullopt;

// Types each key of `keys` ("1", ",", "⌫"), one character at a time except "⌫".
void type(PaymentModel& model, const QString& keys)
{
    // Sending characters singly lets the model apply its rules at each key, as with real presses;
    // "⌫" goes in as one key of its own.
    for (const QChar c : keys)
        model.key(c == u'<' ? QStringLiteral("⌫") : QString(c));
}

// --- Keypad ---------------------------------------------------------------------------------------

struct KeypadCase {
    const char* keys;  // "<" stands for "⌫"
    const char* entered;
    const char* display;
    // The entry as a whole amount, halves rounded up: "12,5" counts as 13 and "1,49" as 1.
    qint64 number;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of `KeypadCase`; a
// failing row then shows its keys.
void PrintTo(const KeypadCase& c, std::ostream* out)
{
    *out << "keys \"" << c.keys << "\"";
}

class KeypadTable : public ::testing::TestWithParam<KeypadCase> {};

TEST_P(KeypadTable, KeysBuildTheEntry)
{
    const KeypadCase& c = GetParam();
    PaymentModel model(100000);
    type(model, QString::fromUtf8(c.keys));
    EXPECT_EQ(model.entered(), QString::fromUtf8(c.entered)) << c.keys;
    EXPECT_EQ(model.enteredDisplay(), QString::fromUtf8(c.display)) << c.keys;
    EXPECT_EQ(model.enteredNum(), c.number) << c.keys;
}

// A first digit replaces a lone zero, a comma on an empty entry brings its own zero, and a second
// comma is ignored. The two long rows keep nine digits and drop the tenth, the comma not counted.
// Deleting from an empty entry does nothing, and "0,<<7" goes "0,", "0", empty, "7". Since
// 123456789 exceeds the due of 100000, the due does not limit typing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeypadTable,
    ::testing::Values(KeypadCase{"", "", "0", 0},
                      KeypadCase{"0", "0", "0", 0},
                      KeypadCase{"05", "5", "5", 5},
                      KeypadCase{",", "0,", "0,", 0},
                      KeypadCase{"12,,5", "12,5", "12,5", 13},
                      KeypadCase{"0,4", "0,4", "0,4", 0},
                      KeypadCase{"0,5", "0,5", "0,5", 1},
                      KeypadCase{"1,49", "1,49", "1,49", 1},
                      KeypadCase{"1234,5", "1234,5", "1 234,5", 1235},
                      KeypadCase{"1234567890", "123456789", "123 456 789", 123456789},
                      KeypadCase{"12345,67891", "12345,6789", "12 345,6789", 12346},
                      KeypadCase{"50000", "50000", "50 000", 50000},
                      KeypadCase{"12<", "1", "1", 1},
                      KeypadCase{"<<", "", "0", 0},
                      KeypadCase{"1,<5", "15", "15", 15},
                      KeypadCase{"0,<<7", "7", "7", 7}));

// --- Tenders ----------------------------------------------------------------------------------------

TEST(PaymentModel, CashAboveTheDueGivesChange)
{
    PaymentModel model(43500);
    type(model, "50000");
    ASSERT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::Added);
    // The tender keeps the full 50000 handed over, and so does `paid`; the change of 6500 is
    // worked out beside it and comes off only in the pay line, which shows 43 500.
    EXPECT_EQ(model.tender(Tender::Cash), 50000);
    EXPECT_EQ(model.entered(), "");
    EXPECT_EQ(model.paid(), 50000);
    EXPECT_EQ(model.remaining(), 0);
    EXPECT_EQ(model.change(), 6500);
    EXPECT_EQ(model.submitCheck(), PaymentModel::Submit::Ready);
    ASSERT_EQ(model.payLines().size(), 1);
    EXPECT_EQ(model.payLines().first().label, "Наличными");
    EXPECT_EQ(model.payLines().first().amountText, "43 500");
    EXPECT_EQ(model.paymentLabel(), "Наличными");
    const Tenders tenders = model.tenders();
    // Unused tenders are present with zero, so the map has the same four keys whatever was
    // assigned.
    EXPECT_EQ(tenders, (Tenders{{"cash", 50000}, {"card", 0}, {"debt", 0}, {"bonus", 0}}));
}

// With an empty entry `assign` takes the remaining 43500. The second call finds nothing left to
// take and must leave the tender alone instead of doubling it.
TEST(PaymentModel, NothingTypedAssignsWhatRemains)
{
    PaymentModel model(43500);
    ASSERT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::Added);
    EXPECT_EQ(model.tender(Tender::Cash), 43500);
    EXPECT_EQ(model.change(), 0);
    EXPECT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::AlreadyCovered);
    EXPECT_EQ(model.tender(Tender::Cash), 43500);
}

TEST(PaymentModel, NonCashTendersAreCappedAtWhatRemains)
{
    PaymentModel model(30000);
    type(model, "10000");
    ASSERT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::Added);
    type(model, "99999");
    ASSERT_EQ(model.assign(Tender::Card, kNoClient, 0), PaymentModel::Assign::Added);
    // 30000 due less 10000 cash leaves 20000, so the typed 99999 is cut to that. Only cash may
    // exceed the due, since only cash can be handed back.
    EXPECT_EQ(model.tender(Tender::Card), 20000);
    type(model, "5000");
    // A client is given here, so the refusal comes from the covered due and not from a missing
    // client.
    EXPECT_EQ(model.assign(Tender::Debt, ClientBonus(0), 0), PaymentModel::Assign::AlreadyCovered);
    EXPECT_EQ(model.entered(), "5000") << "a refused assignment keeps the entry";
    EXPECT_EQ(model.tender(Tender::Debt), 0);
    EXPECT_EQ(model.change(), 0);
}

TEST(PaymentModel, CardFirstThenCashMakesAllTheCashChange)
{
    PaymentModel model(30000);
    ASSERT_EQ(model.assign(Tender::Card, kNoClient, 0), PaymentModel::Assign::Added);
    type(model, "10000");
    ASSERT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::Added);
    // The card already covers 30000, yet typed cash is still accepted and returns whole as change.
    // The pay lines drop it because nothing of it is kept, while `paymentLabel` goes by the
    // assigned tenders and still names it.
    EXPECT_EQ(model.change(), 10000);
    ASSERT_EQ(model.payLines().size(), 1) << "cash handed back whole has no line";
    EXPECT_EQ(model.payLines().first().label, "Карточкой");
    EXPECT_EQ(model.paymentLabel(), "Наличными + Карточкой");
}

TEST(PaymentModel, BonusNeedsAClientWithPointsAndKeepsToTheCap)
{
    PaymentModel model(100000);
    EXPECT_EQ(model.assign(Tender::Bonus, kNoClient, 50000), PaymentModel::Assign::NeedBonusClient);
    EXPECT_EQ(model.assign(Tender::Bonus, ClientBonus(0), 50000), PaymentModel::Assign::NeedBonusClient);
    // The third argument caps the points for this payment. The smallest of 100000 remaining, 80000
    // points and the cap of 50000 wins; a cap of 0 gives `Unavailable` even to a client with
    // points.
    ASSERT_EQ(model.assign(Tender::Bonus, ClientBonus(80000), 50000), PaymentModel::Assign::Added);
    EXPECT_EQ(model.tender(Tender::Bonus), 50000);
    EXPECT_EQ(model.remaining(), 50000);
    model.clear(Tender::Bonus);
    EXPECT_EQ(model.tender(Tender::Bonus), 0);
    EXPECT_EQ(model.assign(Tender::Bonus, ClientBonus(80000), 0), PaymentModel::Assign::Unavailable);
}

TEST(PaymentModel, DebtNeedsAClientAndTakesAtMostWhatRemains)
{
    PaymentModel model(40000);
    EXPECT_EQ(model.assign(Tender::Debt, kNoClient, 0), PaymentModel::Assign::NeedDebtClient);
    type(model, "90000");
    // Zero points are enough for debt, which asks just for a client; the typed 90000 is cut to the
    // 40000 due.
    ASSERT_EQ(model.assign(Tender::Debt, ClientBonus(0), 0), PaymentModel::Assign::Added);
    EXPECT_EQ(model.tender(Tender::Debt), 40000);
    EXPECT_EQ(model.paymentLabel(), "В долг");
}

// Repeated assignments to one tender are summed, 10000 + 15000 = 25000, and `clear` drops the sum
// in one go, not the last step.
TEST(PaymentModel, AssignmentsAddUpAndClearUndoesThemAll)
{
    PaymentModel model(50000);
    type(model, "10000");
    model.assign(Tender::Cash, kNoClient, 0);
    type(model, "15000");
    model.assign(Tender::Cash, kNoClient, 0);
    EXPECT_EQ(model.tender(Tender::Cash), 25000);
    type(model, "7");
    model.clear(Tender::Cash);
    EXPECT_EQ(model.tender(Tender::Cash), 0);
    EXPECT_EQ(model.entered(), "7") << "clearing leaves the entry";
}

TEST(PaymentModel, SubmitNeedsTheWholeDue)
{
    PaymentModel model(30000);
    EXPECT_EQ(model.submitCheck(), PaymentModel::Submit::NothingPaid);
    type(model, "10000");
    model.assign(Tender::Cash, kNoClient, 0);
    EXPECT_EQ(model.submitCheck(), PaymentModel::Submit::TooLittle);
    EXPECT_EQ(model.due() - model.paid(), 20000);
    // The entry was emptied by the cash assignment, so the card takes the missing 20000.
    model.assign(Tender::Card, kNoClient, 0);
    EXPECT_EQ(model.submitCheck(), PaymentModel::Submit::Ready);
    EXPECT_EQ(model.paymentLabel(), "Наличными + Карточкой");
}

TEST(PaymentModel, AZeroDueIsPaidOnlyByTypedCash)
{
    PaymentModel model(0);
    EXPECT_EQ(model.assign(Tender::Card, kNoClient, 0), PaymentModel::Assign::AlreadyCovered);
    EXPECT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::AlreadyCovered);
    // Nothing is owed, yet without a tender the verdict is `NothingPaid`: covering the due is not
    // enough by itself.
    EXPECT_EQ(model.submitCheck(), PaymentModel::Submit::NothingPaid);
    type(model, "1000");
    ASSERT_EQ(model.assign(Tender::Cash, kNoClient, 0), PaymentModel::Assign::Added);
    EXPECT_EQ(model.change(), 1000);
    EXPECT_EQ(model.submitCheck(), PaymentModel::Submit::Ready);
    EXPECT_TRUE(model.payLines().isEmpty());
}

TEST(PaymentModel, AnEntryRoundedToZeroAssignsWhatRemains)
{
    PaymentModel model(12000);
    // "0,4" rounds to 0, and a zero amount is treated like an empty entry instead of assigning
    // nothing.
    type(model, "0,4");
    ASSERT_EQ(model.assign(Tender::Card, kNoClient, 0), PaymentModel::Assign::Added);
    EXPECT_EQ(model.tender(Tender::Card), 12000);
}

TEST(PaymentModel, RemainingAndChangeStayWithinTheirRange)
{
    PaymentModel model(3'000'000'000LL);
    EXPECT_EQ(model.remaining(), PaymentModel::kClampMax);
    PaymentModel small(100);
    // `setEntered` is not held to the nine digits of the keypad. The entry stays exact, while
    // `remaining` and `change` are clamped at `kClampMax`.
    small.setEntered(5'000'000'000LL);
    EXPECT_EQ(small.enteredNum(), 5'000'000'000LL) << "64-bit amounts stay exact";
    small.assign(Tender::Cash, kNoClient, 0);
    EXPECT_EQ(small.change(), PaymentModel::kClampMax);
}

// --- Quick chips ------------------------------------------------------------------------------------

struct ChipCase {
    qint64 due;
    qint64 cash;  // assigned first
    std::vector<qint64> chips;
};

void PrintTo(const ChipCase& c, std::ostream* out)
{
    *out << "due " << c.due << ", cash " << c.cash;
}

class ChipTable : public ::testing::TestWithParam<ChipCase> {};

TEST_P(ChipTable, ChipsOfferWhatRemainsAndItsRoundUp)
{
    const ChipCase& c = GetParam();
    PaymentModel model(c.due);
    // A zero entry would make `assign` pay the whole due, so rows without cash must skip this
    // step.
    if (c.cash > 0) {
        model.setEntered(c.cash);
        model.assign(Tender::Cash, kNoClient, 0);
    }
    const QList<qint64> chips = model.quickAmounts();
    EXPECT_EQ(std::vector<qint64>(chips.begin(), chips.end()), c.chips);
}

// The first chip is what remains, or the full due once nothing remains; the second is that amount
// rounded up to the next 10000. A round amount gives a single chip: 43500 less 3500 leaves 40000,
// already a multiple.
INSTANTIATE_TEST_SUITE_P(Chips, ChipTable,
                         ::testing::Values(ChipCase{43500, 0, {43500, 50000}}, ChipCase{40000, 0, {40000}},
                                           ChipCase{43500, 50000, {43500, 50000}}, ChipCase{43500, 43500, {43500, 50000}},
                                           ChipCase{40000, 40000, {40000}}, ChipCase{43500, 3500, {40000}},
                                           ChipCase{1, 0, {1, 10000}}, ChipCase{0, 0, {0}}));

TEST(PaymentModel, AChipFillsTheEntryOnly)
{
    PaymentModel model(43500);
    model.setEntered(model.quickRound());
    EXPECT_EQ(model.entered(), "50000");
    EXPECT_EQ(model.paid(), 0);
}

// --- Labels and buttons -----------------------------------------------------------------------------

TEST(PaymentModel, LabelsFollowTheTenderOrder)
{
    PaymentModel model(100000);
    EXPECT_EQ(model.paymentLabel(), "—");
    // Assigned in reverse, so the label and the lines can come out right only by following the
    // fixed order. The entry is refilled before each call because `assign` empties it.
    model.setEntered(10000);
    model.assign(Tender::Bonus, ClientBonus(50000), 50000);
    model.setEntered(10000);
    model.assign(Tender::Debt, ClientBonus(50000), 0);
    model.setEntered(10000);
    model.assign(Tender::Card, ClientBonus(50000), 0);
    model.setEntered(10000);
    model.assign(Tender::Cash, ClientBonus(50000), 0);
    EXPECT_EQ(model.paymentLabel(), "Наличными + Карточкой + В долг + Бонусами");
    QStringList lines;
    for (const ReceiptPayLine& line : model.payLines())
        lines << line.label + "=" + line.amountText;
    EXPECT_EQ(lines, QStringList({"Наличными=10 000", "Карточкой=10 000", "В долг=10 000", "Бонусами=10 000"}));
}

TEST(PaymentModel, DebtAndBonusButtons)
{
    EXPECT_EQ(debtButtonText(0), "📒 В долг");
    EXPECT_EQ(debtButtonText(25000), "📒 Долг: 25 000  ✕");
    EXPECT_EQ(bonusButtonText(0), "💎 Бонусами");
    EXPECT_EQ(bonusButtonText(50000), "💎 Бонусы: 50 000  ✕");
    // A button is dimmed when its tender cannot be used and nothing is assigned to it; an assigned
    // amount keeps it lit even without a client or points.
    EXPECT_TRUE(debtButtonDimmed(false, 0));
    EXPECT_FALSE(debtButtonDimmed(true, 0));
    EXPECT_FALSE(debtButtonDimmed(false, 100));
    EXPECT_TRUE(bonusButtonDimmed(kNoClient, 0));
    EXPECT_TRUE(bonusButtonDimmed(ClientBonus(0), 0));
    EXPECT_FALSE(bonusButtonDimmed(ClientBonus(1), 0));
    EXPECT_FALSE(bonusButtonDimmed(ClientBonus(0), 500));
}

TEST(PaymentModel, BonusHint)
{
    EXPECT_EQ(bonusHint(kNoClient, 0, 50), "Бонусы доступны при прикреплённом клиенте");
    EXPECT_EQ(bonusHint(ClientBonus(0), 0, 50), "У клиента нет бонусов");
    EXPECT_EQ(bonusHint(ClientBonus(80000), 0, 50), "Бонусы: доступно 80 000 · оплата до 50% чека");
    // Points already assigned are subtracted: 80000 - 50000 = 30000. The percentage is only quoted
    // in the text. In the last case 0 - 500 stops at 0, and the assigned amount keeps the "no
    // points" message away.
    EXPECT_EQ(bonusHint(ClientBonus(80000), 50000, 30), "Бонусы: доступно 30 000 · оплата до 30% чека");
    EXPECT_EQ(bonusHint(ClientBonus(0), 500, 50), "Бонусы: доступно 0 · оплата до 50% чека");
}

TEST(PaymentModel, TenderKeysAndLabels)
{
    QStringList keys;
    QStringList labels;
    for (Tender t : kTenderOrder) {
        keys << tenderKey(t);
        labels << tenderLabel(t);
    }
    // These strings are the keys of the `Tenders` map, so changing one also breaks the lookups by
    // key.
    EXPECT_EQ(keys, QStringList({"cash", "card", "debt", "bonus"}));
    EXPECT_EQ(labels, QStringList({"Наличными", "Карточкой", "В долг", "Бонусами"}));
}

}  // namespace
