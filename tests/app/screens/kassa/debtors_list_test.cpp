// The debtors list: search, noun forms, printed rows, and the list and repayment over a real
// state with a printer on loopback.
#include "app/screens/kassa/functions/debtors_screen.h"
#include "app/register/debtors_screen_figures.h"
#include "app/printing/printer_report_bytes.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

namespace {

// Follows the debtors list from its figures to the screen: search, noun forms, the typed amount
// and the printed rows are checked as plain functions, then the sheet and the repayment dialog run
// over a real state. The fixture's accessors start from the topmost route on each call, so they
// find nothing while another dialog covers the list and never hold on to an old body. Repayments
// are read back from the client's debt, the cash box and the shift, and printing from the bytes
// that reach a local printer. This helper supplies a default group, so a test names one only where
// it matters.
Client debtor(qint64 id, const QString& name, const QString& phone, qint64 debt, const QString& group = "Постоянные")
{
    Client c = makeClient(id, name, group);
    c.phone = phone;
    c.debt = debt;
    return c;
}

TEST(DebtorsFigures, SearchByNameInAnyCaseOrByPhoneDigits)
{
    const Client anna = debtor(1, "Анна Иванова", "+998 (90) 123-45-67", 5000);
    const Client noPhone = debtor(2, "Борис", "", 3000);
    // Each query is tried against a client with a phone and one without. For "0 12" the digits 012
    // occur in 998901234567, so Анна matches. An empty query lists both, while two blanks, which
    // aren't empty but leave no digits, list neither.
    const struct {
        const char* query;
        bool anna;
        bool boris;
    } cases[] = {
        {"", true, true},
        {"анна", true, false},
        {"ИВАН", true, false},
        {"90 123 45", true, false},   // separators differ from the stored phone
        {"123-4567", true, false},
        {"0 12", true, false},
        {"бор", false, true},
        {"  ", false, false},         // no name contains two blanks, and no digits
        {"777", false, false},
        {"Борис 90", true, false},    // no name matches; the digits "90" occur in Анна's phone
    };
    for (const auto& c : cases) {
        const QString q = QString::fromUtf8(c.query);
        EXPECT_EQ(clientMatches(anna, q), c.anna) << c.query;
        EXPECT_EQ(clientMatches(noPhone, q), c.boris) << c.query;
    }
    // Only Анна has this letter in her name, and a query without digits must not fall through to
    // the phones.
    EXPECT_EQ(matchingClients({anna, noPhone}, QStringLiteral("а")).size(), 1);
}

TEST(DebtorsFigures, RussianNounForms)
{
    // The last digit picks the form, except that 11 to 14 take the plural whatever they end in: 21
    // gives "клиент" but 11 and 111 give "клиентов". The rows above 100 show that the last two
    // digits decide this, not the whole number.
    const struct {
        qint64 count;
        const char* noun;
    } cases[] = {
        {0, "клиентов"},  {1, "клиент"},    {2, "клиента"},    {4, "клиента"},   {5, "клиентов"},
        {11, "клиентов"}, {12, "клиентов"}, {14, "клиентов"},  {21, "клиент"},   {22, "клиента"},
        {101, "клиент"},  {111, "клиентов"}, {112, "клиентов"}, {1004, "клиента"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientsNoun(c.count), QString::fromUtf8(c.noun)) << c.count;
    EXPECT_EQ(debtorsCountLine(3), QStringLiteral("3 клиента"));
}

TEST(DebtorsFigures, RepayAmountKeepsDigitsOnly)
{
    EXPECT_EQ(parseRepayAmount(QStringLiteral("100 000")), 100000);
    EXPECT_EQ(parseRepayAmount(QStringLiteral("")), 0);
    EXPECT_EQ(parseRepayAmount(QStringLiteral("сум")), 0);
    // Twenty nines don't fit in a 64-bit integer. The result is 0, the same as for a text without
    // digits, and not a wrapped or cut number.
    EXPECT_EQ(parseRepayAmount(QStringLiteral("99999999999999999999")), 0);
}

TEST(DebtorsFigures, PrintedRowsListEveryDebtorThenTheTotal)
{
    const QList<Client> debtors{debtor(1, "Анна", "", 40000), debtor(2, "Борис", "", 1500)};
    // The total is passed in by the caller and not added up by the function, so the two arguments
    // have to describe the same list.
    const QList<ReportRow> rows = debtorsPrintRows(debtors, totalOf(debtors));
    // Two debtors, a separator row and the total.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].l, QStringLiteral("Анна"));
    EXPECT_EQ(rows[0].r, groupNum(40000));
    EXPECT_EQ(rows[1].r, groupNum(1500));
    EXPECT_EQ(rows[2].l, QStringLiteral("-"));
    EXPECT_EQ(rows[3].l, QStringLiteral("ИТОГО ДОЛГ"));
    EXPECT_EQ(rows[3].r, groupNum(41500));
    // A negative amount keeps its sign in the right column.
    EXPECT_EQ(debtorsPrintRows({debtor(3, "В", "", -700)}, -700)[0].r, QStringLiteral("-700"));
    EXPECT_EQ(debtorsPrintLines("Кафе", QDateTime(QDate(2024, 1, 2), QTime(3, 4))),
              (QStringList{"Кафе", "02.01.2024 03:04"}));
    EXPECT_EQ(debtorsPrintFooter(2), QStringLiteral("Должников: 2"));
}

// --- The list ---------------------------------------------------------------------------------

class DebtorsListTest : public SheetsFixture {
protected:
    // Null when no route is open or when the topmost one isn't the debtors sheet, for example
    // under the repayment dialog.
    QWidget* body() const
    {
        ModalRoute* route = topRoute();
        return route ? route->findChild<QWidget*>(QStringLiteral("debtorsBody")) : nullptr;
    }
    // Names come in child order, which the tests take as the order on screen. An absent body gives
    // an empty list too, so an empty result alone doesn't prove that the sheet is open.
    QStringList shownDebtors() const
    {
        QStringList out;
        if (QWidget* b = body())
            for (QAbstractButton* row : b->findChildren<QAbstractButton*>(QStringLiteral("debtorRow")))
                out.append(row->accessibleName());
        return out;
    }
    QString label(const char* name) const
    {
        auto* found = body() ? body()->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return found ? found->text() : QString();
    }
    // Found afresh on each call, and null when the sheet has no search field, as with no debtors.
    QLineEdit* search() const { return body() ? body()->findChild<QLineEdit*>() : nullptr; }
};

TEST_F(DebtorsListTest, NobodyOwesAnything)
{
    state->clients = {debtor(1, "Анна", "", 0)};
    showDebtorsSheet(registerPage, *state, printerService.get());
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(label("totalDebt"), sum(0));
    EXPECT_EQ(label("debtorsCount"), QStringLiteral("0 клиентов"));
    EXPECT_TRUE(texts(body()).contains(QStringLiteral("Должников нет")));
    // With nobody to search for or print, both controls are left out, not just disabled.
    EXPECT_EQ(search(), nullptr);
    EXPECT_EQ(button(body(), QStringLiteral("🖨 Печать списка")), nullptr);
}

TEST_F(DebtorsListTest, SearchNarrowsTheRowsButNotTheSummaryOrThePrint)
{
    // Three of the four owe money: 40000 + 15000 + 15000 = 70000. Гриша owes nothing and must be
    // missing from the rows, the count and the sum.
    state->clients = {debtor(1, "Анна", "+998 90 111-22-33", 40000), debtor(2, "Борис", "90-555-66-77", 15000),
                      debtor(3, "Вера", "", 15000, "Сотрудники"), debtor(4, "Гриша", "", 0)};
    showDebtorsSheet(registerPage, *state, printerService.get());
    EXPECT_EQ(shownDebtors().size(), 3);
    EXPECT_EQ(shownDebtors().first(), QStringLiteral("Анна"));  // largest debt first
    EXPECT_EQ(label("totalDebt"), sum(70000));
    EXPECT_EQ(label("debtorsCount"), QStringLiteral("3 клиента"));
    EXPECT_TRUE(texts(body()).contains(QStringLiteral("+998 90 111-22-33 · Постоянные")));
    EXPECT_TRUE(texts(body()).contains(QStringLiteral("Сотрудники")));  // no phone: the group alone

    ASSERT_NE(search(), nullptr);
    // The digits 55566 lie across the dashes of Борис's stored 90-555-66-77.
    QTest::keyClicks(search(), QStringLiteral("555 66"));
    EXPECT_EQ(shownDebtors(), QStringList{QStringLiteral("Борис")});
    search()->setText(QStringLiteral("вЕр"));
    EXPECT_EQ(shownDebtors(), QStringList{QStringLiteral("Вера")});
    search()->setText(QStringLiteral("Зоя"));
    EXPECT_TRUE(shownDebtors().isEmpty());
    // The summary still counts all the debtors although the search leaves no row.
    EXPECT_EQ(label("debtorsCount"), QStringLiteral("3 клиента"));
    EXPECT_EQ(search()->text(), QStringLiteral("Зоя"));

    // Printing happens while the search matches nobody, so all three names on paper show that the
    // print ignores the filter.
    connectPrinter();
    ASSERT_TRUE(tap(body(), QStringLiteral("🖨 Печать списка")));
    const QByteArray bytes = printedBytes();
    // The printout is looked for in Latin letters, since the Cyrillic texts arrive at the printer
    // transliterated.
    EXPECT_TRUE(bytes.contains("DOLZhNIKI"));
    for (const char* name : {"Anna", "Boris", "Vera"})
        EXPECT_TRUE(bytes.contains(name)) << name;
    EXPECT_TRUE(bytes.contains("ITOGO DOLG"));
    EXPECT_TRUE(bytes.contains("Dolzhnikov: 3"));
    // The toast appears only after the job has gone through, so it's awaited instead of read
    // straight after the tap.
    EXPECT_TRUE(testsupport::waitUntil([this] { return toastText() == QStringLiteral("Отчёт отправлен на печать"); }));
    EXPECT_NE(body(), nullptr);  // the list stays open
}

TEST_F(DebtorsListTest, PrintWithoutAPrinterWarns)
{
    state->clients = {debtor(1, "Анна", "", 40000)};
    showDebtorsSheet(registerPage, *state, printerService.get());
    ASSERT_TRUE(tap(body(), QStringLiteral("🖨 Печать списка")));
    EXPECT_EQ(toastText(), QStringLiteral("Принтер не подключён — Функции → Устройства"));
    // The warning comes before any attempt to reach the printer: the local one saw no connection.
    EXPECT_TRUE(printer.connections().isEmpty());
}

TEST_F(DebtorsListTest, RepayingMoreThanOwedTakesTheDebtAndTheClientLeavesTheList)
{
    state->clients = {debtor(1, "Анна", "", 40000), debtor(2, "Борис", "", 15000)};
    // The repayment is booked on the current shift, which the checks below dereference, so one has
    // to be open first.
    state->openShift(0);
    showDebtorsSheet(registerPage, *state, printerService.get());
    ASSERT_TRUE(tap(body(), QStringLiteral("Анна")));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog->findChild<QWidget*>(QStringLiteral("repayDialog")), nullptr);
    EXPECT_EQ(dialog->panel()->width(), 400);
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("Анна · долг ") + sum(40000)));
    auto* amount = dialog->findChild<LabeledField*>(QStringLiteral("repayAmount"));
    ASSERT_NE(amount, nullptr);
    // The field starts with the whole debt, so accepting it as it stands repays everything.
    EXPECT_EQ(amount->text(), groupNum(40000));

    // Nothing but letters: the dialog stays and nothing changes.
    typeInto(amount->lineEdit(), QStringLiteral("abc"));
    EXPECT_TRUE(amount->text().isEmpty());
    // The letters were dropped on typing, which leaves an empty field and an amount of 0, and that
    // must not be booked.
    ASSERT_TRUE(tap(dialog, QStringLiteral("Принять наличными")));
    EXPECT_EQ(topRoute(), dialog);
    EXPECT_EQ(state->clients[0].debt, 40000);

    typeInto(amount->lineEdit(), QStringLiteral("100000"));
    EXPECT_EQ(amount->text(), groupNum(100000));
    QTest::keyClick(amount->lineEdit(), Qt::Key_Return);  // Enter repays too
    testsupport::drainEvents();
    EXPECT_EQ(state->clients[0].debt, 0);
    // 100000 was entered against a debt of 40000, and just the 40000 owed goes into the cash box,
    // the shift and the toast.
    EXPECT_EQ(cashBox()->balance, 40000);
    EXPECT_EQ(state->currentShift->debtRepaid, 40000);
    EXPECT_EQ(toastText(), QStringLiteral("Долг погашен: ") + sum(40000) + QStringLiteral(" — принято наличными"));
    EXPECT_EQ(topRoute()->findChild<QWidget*>(QStringLiteral("repayDialog")), nullptr);
    EXPECT_EQ(shownDebtors(), QStringList{QStringLiteral("Борис")});
    EXPECT_EQ(label("totalDebt"), sum(15000));
    EXPECT_EQ(label("debtorsCount"), QStringLiteral("1 клиент"));
}

TEST_F(DebtorsListTest, ADebtSettledMeanwhileClosesTheDialogWithoutAToast)
{
    state->clients = {debtor(1, "Анна", "", 40000)};
    int done = 0;
    showRepayDialog(registerPage, *state, state->clients[0], [&] { ++done; });
    // The dialog was opened while 40000 was still owed, so it must look at the state's debt again
    // on accepting, not at the record it was given.
    state->clients[0].debt = 0;  // repaid on another register
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("Принять наличными")));
    // The callback runs even though nothing was repaid, so the caller still learns that the dialog
    // is finished.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_TRUE(toastText().isEmpty());
    EXPECT_EQ(cashBox()->balance, 0);
}

TEST_F(DebtorsListTest, WideWindowGivesADialogNarrowATallSheet)
{
    state->clients = {debtor(1, "Анна", "", 40000)};
    // 920 is the narrowest width that gives a dialog; one pixel less below gives the sheet.
    window->resize(920, 800);
    showDebtorsSheet(registerPage, *state, printerService.get());
    EXPECT_EQ(topRoute()->panel()->width(), 520);
    EXPECT_LE(topRoute()->panel()->height(), 640);
    topRoute()->close();
    testsupport::drainEvents();

    window->resize(919, 800);
    showDebtorsSheet(registerPage, *state, printerService.get());
    // QRect::bottom() is top + height − 1, so a panel standing on the window's lower edge ends at
    // height − 1.
    EXPECT_EQ(topRoute()->panel()->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(topRoute()->panel()->height(), int(800 * 0.88));
}

}  // namespace
