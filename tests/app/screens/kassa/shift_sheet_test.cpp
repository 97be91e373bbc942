// Cash shifts: the figures of the close dialog and the Z report, and the dialogs over a real state
// (open, close with a shortage, the Z report on screen and on a printer on loopback).
#include "app/screens/kassa/functions/functions_sheet.h"
#include "app/screens/kassa/functions/shift_sheet.h"
#include "app/register/shift_sheet_figures.h"
#include "app/printing/printer_report_bytes.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

namespace {

// Fills only what the figure tests share; closing time, closer, expected and counted cash are left
// for each test to set. The id 4 and the opening at 09:05 by Анна come back in the expected report
// title and rows.
Shift shiftOf(qint64 openingCash, qint64 cash, qint64 debtRepaid)
{
    Shift s;
    s.id = 4;
    s.openedAt = QDateTime(QDate(2024, 5, 15), QTime(9, 5));
    s.openedBy = QStringLiteral("Анна");
    s.openingCash = openingCash;
    s.cash = cash;
    s.debtRepaid = debtRepaid;
    return s;
}

TEST(ShiftFigures, TimeAndDateTexts)
{
    // The 59 seconds must be cut off, not rounded up to 07:05.
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 4, 59));
    EXPECT_EQ(hm(moment), QStringLiteral("07:04"));
    EXPECT_EQ(dmy(moment), QStringLiteral("05.03.2024"));
    // Day and month are padded to two digits but the year is not, so 987 keeps three digits.
    EXPECT_EQ(dmy(QDateTime(QDate(987, 12, 31), QTime(23, 59))), QStringLiteral("31.12.987"));
}

// The parser gathers digits and skips everything else, so "1 2a3" reads as 123. A hyphen or a
// U+2212 minus counts as a sign only before the first digit. Text without digits gives 0, and so
// does a number too large for qint64, such as the twenty nines.
TEST(ShiftFigures, AmountFieldsReadDigitsAndKeepALeadingMinus)
{
    const struct {
        const char* text;
        qint64 amount;
    } cases[] = {
        {"150 000", 150000},
        {"", 0},
        {"abc", 0},
        {"1 2a3", 123},
        {"\u22121 500", -1500},  // a negative cash box as groupNum prefills it
        {"-1500", -1500},
        {"  \u2212 7", -7},
        {"12-5", 125},  // a minus inside the number is not a sign
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseShiftAmount(QString::fromUtf8(c.text)), c.amount) << c.text;
    // What the dialogs prefill reads back unchanged, whatever its sign.
    for (qint64 value : {qint64(0), qint64(1500), qint64(-1500), qint64(-1234567)})
        EXPECT_EQ(parseShiftAmount(groupNum(value)), value) << value;
}

TEST(ShiftFigures, PrintedAmountsKeepTheirSignInAscii)
{
    EXPECT_EQ(printedAmount(1500), groupNum(1500));
    // groupNum writes negatives with U+2212, so the printed form takes the grouped absolute value
    // and puts an ASCII hyphen before it.
    EXPECT_EQ(printedAmount(-1500), QStringLiteral("-") + groupNum(1500));
    EXPECT_EQ(printedAmount(0), QStringLiteral("0"));
}

// Other operations are what the shift's own figures leave unexplained: balance − opening cash −
// cash sales − repaid debts. The third case gives 120 000 − 100 000 − 50 000 − 0 = −30 000.
TEST(ShiftFigures, CloseDialogBalanceAndOtherOperations)
{
    const struct {
        qint64 opening, cash, repaid, balance, otherOps;
    } cases[] = {
        {100000, 50000, 0, 150000, 0},       // only sales moved the box
        {100000, 50000, 10000, 160000, 0},   // and a repayment
        {100000, 50000, 0, 120000, -30000},  // cash taken out for a supply
        {0, 0, 0, 5000, 5000},               // cash put in by hand
        {0, 0, 0, -1500, -1500},             // a box already below zero
    };
    for (const auto& c : cases) {
        const CloseShiftFigures f = closeShiftFigures(shiftOf(c.opening, c.cash, c.repaid), c.balance);
        EXPECT_EQ(f.balance, c.balance);
        EXPECT_EQ(f.otherOps, c.otherOps) << c.opening << " " << c.cash << " " << c.repaid;
    }
    // The counted sum comes first and the expected one second; there is no tolerance, so a single
    // unit over is already a surplus.
    EXPECT_EQ(cashDifference(95000, 100000), CashDifference::Shortage);
    EXPECT_EQ(cashDifference(100000, 100000), CashDifference::None);
    EXPECT_EQ(cashDifference(100001, 100000), CashDifference::Surplus);
}

// The input is consistent in itself: 100 000 + 60 000 + 15 000 = 175 000 expected, and 170 000
// counted leaves a shortage of 5 000. The average check is 90 000 / 4 = 22 500.
TEST(ShiftFigures, ZReportRowsOfAShortage)
{
    Shift s = shiftOf(100000, 60000, 15000);
    s.revenue = 90000;
    s.profit = 40000;
    s.checks = 4;
    s.card = 20000;
    s.bonus = 1000;
    s.debt = 9000;
    s.expectedCash = 175000;
    s.countedCash = 170000;
    s.closedAt = QDateTime(QDate(2024, 5, 15), QTime(22, 40));
    s.closedBy = QStringLiteral("Борис");
    // The fallback moment lies years away from the closing time, so using it by mistake could not
    // go unnoticed.
    const QDateTime t = zReportTime(s, QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    EXPECT_EQ(t, *s.closedAt);

    const QList<std::pair<QString, QString>> expected{
        {"Otkryta", "09:05 Анна"},
        {"Zakryta", "22:40 Борис"},
        {"-", "-"},
        {"Vyruchka", groupNum(90000)},
        {"Cheki", "4"},
        {"Sredniy chek", groupNum(22500)},
        {"Pribyl", groupNum(40000)},
        {"-", "-"},
        {"Nalichnymi", groupNum(60000)},
        {"Kartochkoy", groupNum(20000)},
        {"V dolg", groupNum(9000)},
        {"Bonusami", groupNum(1000)},
        {"Pogasheno dolgov", groupNum(15000)},
        {"-", "-"},
        {"Ostatok na nachalo", groupNum(100000)},
        {"Ozhidaetsya", groupNum(175000)},
        {"Fakticheski", groupNum(170000)},
        {"Nedostacha", groupNum(5000)},
    };
    const QList<ReportRow> rows = zReportRows(s, t);
    // The loop indexes both lists by the length of the first, so unequal lengths have to stop the
    // test here.
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].l, expected[i].first) << i;
        EXPECT_EQ(rows[i].r, expected[i].second) << i;
    }
    EXPECT_EQ(zReportTitle(s), QStringLiteral("Z-OTCHET  SMENA 4"));
    EXPECT_EQ(zReportLines(QStringLiteral("Кафе"), t), (QStringList{"Кафе", "15.05.2024 22:40"}));
}

TEST(ShiftFigures, ZReportRowsOfAnExactCountWithoutRepaymentsAndNoCloser)
{
    Shift s = shiftOf(-1500, 0, 0);
    s.expectedCash = -1500;
    s.countedCash = -1500;
    const QDateTime now(QDate(2024, 5, 16), QTime(1, 2));
    const QDateTime t = zReportTime(s, now);
    EXPECT_EQ(t, now);  // no closing time: now
    const QList<ReportRow> rows = zReportRows(s, t);
    for (const ReportRow& row : rows)
        EXPECT_NE(row.l, QStringLiteral("Pogasheno dolgov"));
    // The second row is the closing row. With no closer set, the space between time and name stays
    // at the end.
    EXPECT_EQ(rows[1].r, QStringLiteral("01:02 "));
    EXPECT_EQ(rows.last().l, QStringLiteral("Izlishek"));  // paper has two labels only
    EXPECT_EQ(rows.last().r, QStringLiteral("0"));
    // Counted from the end because the missing repayment row shifts positions from the start: the
    // last four rows are opening, expected, counted and difference.
    EXPECT_EQ(rows[rows.size() - 4].r, QStringLiteral("-1 500"));  // the opening cash keeps its sign
}

// --- The dialogs ------------------------------------------------------------------------------

class ShiftSheetTest : public SheetsFixture {
protected:
    // Looks in the topmost route that is not closing, at the moment of the call, so the same
    // helper serves the open dialog and later the close dialog. The result is null when there is
    // no such route or field.
    LabeledField* field(const char* name) const
    {
        ModalRoute* route = topRoute();
        return route ? route->findChild<LabeledField*>(QString::fromLatin1(name)) : nullptr;
    }
};

// Takes one shift through its whole life: opened through the dialog, given sales by writing to the
// state directly, closed with a shortage, then reported on screen and on paper.
TEST_F(ShiftSheetTest, OpenWithAnEmptiedFieldThenCloseWithAShortage)
{
    state->employees = {employee(1, QStringLiteral("Анна"), QStringLiteral("Владелец"))};
    state->currentEmployee = state->employees.first();
    cashBox()->balance = 50000;

    showShiftSheet(registerPage, *state, printerService.get());
    ModalRoute* open = topRoute();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->panel()->width(), 460);
    EXPECT_TRUE(texts(open).contains(QStringLiteral("Анна · 15.05.2024 14:30")));
    ASSERT_NE(field("openingCash"), nullptr);
    EXPECT_EQ(field("openingCash")->text(), groupNum(50000));
    // An emptied field must open the shift with 0 and not fall back to the 50 000 prefilled from
    // the cash box.
    typeInto(field("openingCash")->lineEdit(), QString());
    ASSERT_TRUE(tap(open, QStringLiteral("Открыть смену")));
    ASSERT_TRUE(state->currentShift.has_value());
    EXPECT_EQ(state->currentShift->openingCash, 0);
    EXPECT_EQ(state->currentShift->openedBy, QStringLiteral("Анна"));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Смена №1 открыта · 14:30"));

    // Sales of the shift: 60 000 in cash; 30 000 more went out of the box for a supply.
    state->currentShift->cash = 60000;
    state->currentShift->revenue = 80000;
    state->currentShift->checks = 2;
    cashBox()->balance = 80000;  // B = 80 000, O = 80 000 − 0 − 60 000 − 0 = 20 000
    // Moves the clock from 14:30 to 16:35, which gives the "2 ч 5 мин" in the dialog and the
    // closing time in the report.
    clock = clock.addSecs(2 * 3600 + 5 * 60);

    showShiftSheet(registerPage, *state, printerService.get());
    ModalRoute* close = topRoute();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(texts(close).contains(QStringLiteral("Смена №1 · открыл Анна в 14:30 · 2 ч 5 мин")));
    EXPECT_EQ(valueOf(close, QStringLiteral("Ожидается в ящике")), sum(80000));
    EXPECT_EQ(valueOf(close, QStringLiteral("+ прочие операции")), sum(20000));
    // The average check is 80 000 of revenue over 2 checks.
    EXPECT_EQ(valueOf(close, QStringLiteral("Средний чек")), sum(40000));
    EXPECT_TRUE(valueOf(close, QStringLiteral("+ погашение долгов")).isEmpty());
    EXPECT_TRUE(valueOf(close, QStringLiteral("📥 Погашено долгов")).isEmpty());
    // No difference is shown before a count is typed, so the 75 000 typed next is what brings up
    // the shortage of 80 000 − 75 000 = 5 000.
    EXPECT_TRUE(texts(close).contains(QStringLiteral("✓ Расхождений нет")));

    typeInto(field("countedCash")->lineEdit(), QStringLiteral("75000"));
    EXPECT_EQ(field("countedCash")->text(), groupNum(75000));
    EXPECT_EQ(valueOf(close, QStringLiteral("Недостача")), sum(5000));

    ASSERT_TRUE(tap(close, QStringLiteral("Закрыть смену")));
    EXPECT_FALSE(state->currentShift.has_value());
    ASSERT_EQ(state->closedShifts.size(), 1);
    EXPECT_EQ(state->closedShifts.first().countedCash, 75000);
    EXPECT_EQ(state->closedShifts.first().expectedCash, 80000);
    ASSERT_FALSE(state->transactions.isEmpty());
    // Closing books the shortage as an expense and brings the cash box down to what was counted:
    // 80 000 − 5 000 = 75 000.
    EXPECT_EQ(state->transactions.first().amount, -5000);
    EXPECT_EQ(state->transactions.first().type, QStringLiteral("расход"));
    EXPECT_EQ(cashBox()->balance, 75000);

    ModalRoute* z = topRoute();
    ASSERT_NE(z, nullptr);
    ASSERT_NE(z->findChild<QWidget*>(QStringLiteral("zReport")), nullptr);
    EXPECT_TRUE(texts(z).contains(QStringLiteral("Смена №1 закрыта · 15.05.2024 16:35")));
    EXPECT_EQ(valueOf(z, QStringLiteral("Закрыта")), QStringLiteral("16:35 · Анна"));
    EXPECT_EQ(valueOf(z, QStringLiteral("Ожидалось в ящике")), sum(80000));
    EXPECT_EQ(valueOf(z, QStringLiteral("Фактически")), sum(75000));
    EXPECT_EQ(valueOf(z, QStringLiteral("Недостача")), sum(5000));

    // On paper: no printer yet, then the printer on loopback.
    ASSERT_TRUE(tap(z, QStringLiteral("🖨 Печать Z-отчёта")));
    EXPECT_EQ(toastText(), QStringLiteral("Принтер не подключён — Функции → Устройства"));
    connectPrinter();
    // The same open report is used again, so the button has to see a printer connected after the
    // dialog was built.
    ASSERT_TRUE(tap(z, QStringLiteral("🖨 Печать Z-отчёта")));
    const QByteArray bytes = printedBytes();
    // Rows are rebuilt from the stored closed shift and its own closing time, so the paper is
    // checked against what was saved, not against the dialog's labels.
    const QList<ReportRow> rows = zReportRows(state->closedShifts.first(), *state->closedShifts.first().closedAt);
    EXPECT_EQ(bytes, buildReportBytes(QStringLiteral("Z-OTCHET  SMENA 1"),
                                      {QStringLiteral("Моё заведение"), QStringLiteral("15.05.2024 16:35")}, rows,
                                      QStringLiteral("Tolmaro POS"), 80));
    // The paper labels use Latin letters, so they can be searched for as plain ASCII bytes.
    EXPECT_TRUE(bytes.contains("Nedostacha"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return toastText() == QStringLiteral("Z-отчёт отправлен на печать"); }));
    EXPECT_EQ(topRoute(), z);  // the report stays open
}

// Both dialogs prefill from the balance, so the minus must survive being formatted and read back.
// If the count lost it, 1500 against an expected −1500 would book a surplus of 3 000 that nobody
// put in.
TEST_F(ShiftSheetTest, ANegativeCashBoxPrefillBooksNoFalseSurplus)
{
    cashBox()->balance = -1500;
    showShiftSheet(registerPage, *state, printerService.get());
    EXPECT_EQ(field("openingCash")->text(), groupNum(-1500));
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("Открыть смену")));
    ASSERT_TRUE(state->currentShift.has_value());
    EXPECT_EQ(state->currentShift->openingCash, -1500);

    showShiftSheet(registerPage, *state, printerService.get());
    ModalRoute* close = topRoute();
    EXPECT_TRUE(valueOf(close, QStringLiteral("+ прочие операции")).isEmpty());  // O = 0
    EXPECT_TRUE(texts(close).contains(QStringLiteral("✓ Расхождений нет")));
    ASSERT_TRUE(tap(close, QStringLiteral("Закрыть смену")));
    // An exact count books no transaction, and the balance stays as it was.
    EXPECT_TRUE(state->transactions.isEmpty());
    EXPECT_EQ(cashBox()->balance, -1500);
    // On screen an exact count has its own neutral label, while the paper below prints it as a
    // surplus of 0.
    EXPECT_EQ(valueOf(topRoute(), QStringLiteral("Расхождение")), sum(0));

    connectPrinter();
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("🖨 Печать Z-отчёта")));
    const QByteArray bytes = printedBytes();
    EXPECT_TRUE(bytes.contains("Ozhidaetsya"));
    EXPECT_TRUE(bytes.contains("-1 500"));
    EXPECT_TRUE(bytes.contains("Izlishek"));
}

TEST_F(ShiftSheetTest, OpeningWhileAnotherRegisterOpenedAShiftToastsThatShift)
{
    showShiftSheet(registerPage, *state, printerService.get());
    ASSERT_NE(topRoute(), nullptr);
    // Meanwhile a shift arrived from elsewhere.
    Shift other;
    other.id = 7;
    other.openedAt = QDateTime(QDate(2024, 5, 15), QTime(8, 15));
    other.openingCash = 1000;
    // Set only after the dialog is up: with a shift already open, the same call would show the
    // close dialog instead.
    state->currentShift = other;
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("Открыть смену")));
    // The tap must leave the shift that arrived in place. The toast then gives that shift's number
    // and its own opening time, 08:15, not the time of the tap.
    EXPECT_EQ(state->currentShift->openingCash, 1000);
    EXPECT_EQ(toastText(), QStringLiteral("Смена №7 открыта · 08:15"));
}

TEST_F(ShiftSheetTest, ClosingWhenTheShiftWasClosedElsewhereShowsNoZReport)
{
    state->openShift(0);
    showShiftSheet(registerPage, *state, printerService.get());
    ModalRoute* close = topRoute();
    ASSERT_NE(close, nullptr);
    // The shift disappears under the open dialog, so the button finds nothing to close.
    state->currentShift.reset();
    ASSERT_TRUE(tap(close, QStringLiteral("Закрыть смену")));
    // Zero routes covers both halves: the close dialog has gone and no report has opened in its
    // place.
    EXPECT_EQ(openRoutes(), 0);
}

// A venue without "Денежный ящик": the shift closes with its Z report, and the toast says the
// difference was not booked and why.
TEST_F(ShiftSheetTest, ADifferenceWithoutACashBoxClosesTheShiftAndSaysItWasNotBooked)
{
    state->accounts.removeIf([](const Account& a) { return a.name == QStringLiteral("Денежный ящик"); });
    state->openShift(0);
    showShiftSheet(registerPage, *state, printerService.get());
    ModalRoute* close = topRoute();
    ASSERT_NE(close, nullptr);
    typeInto(field("countedCash")->lineEdit(), QStringLiteral("5000"));
    ASSERT_TRUE(tap(close, QStringLiteral("Закрыть смену")));
    EXPECT_FALSE(state->currentShift.has_value());
    EXPECT_TRUE(state->transactions.isEmpty());
    ASSERT_NE(topRoute(), nullptr);
    EXPECT_NE(topRoute()->findChild<QWidget*>(QStringLiteral("zReport")), nullptr);
    EXPECT_EQ(toastText(), QStringLiteral("Смена закрыта, но расхождение ") + sum(5000) +
                               QStringLiteral(" не проведено: нет счёта «Денежный ящик»"));
}

TEST_F(ShiftSheetTest, ShiftRowOfTheFunctionsSheetOpensTheDialogForAnOwner)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    showFunctionsSheet(registerPage, kassa, printing);
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("Открыть смену")));
    // topRoute skips routes that are closing, so it finds the new dialog even if the functions
    // sheet is still on its way out.
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    // The opening cash field tells the open form from the close form; no shift is open here.
    EXPECT_NE(dialog->findChild<LabeledField*>(QStringLiteral("openingCash")), nullptr);
    EXPECT_EQ(openRoutes(), 1);  // the functions sheet closed
}

}  // namespace
