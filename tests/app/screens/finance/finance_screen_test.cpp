// The finance screen over a real state on the embedded store, after a sale made at a register:
// an expense, an income and a transfer booked through the sheet and read back from the state and
// the store, the refusals (amount, same account, an account removed meanwhile, a name taken), the
// statement import that books nothing, and a picture of every tab.
#include "app/screens/finance/finance_screen.h"
#include "app/screens/finance/transaction_list.h"
#include "app/screens/finance/transaction_sheet.h"
#include "app/screens/finance/transactions_tab.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "cloud/firestore/api/values.h"
#include "tests/app/register/kassa_fixture.h"
#include "tests/app/screens/form_look.h"
#include "tests/app/screens/test_window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives the whole screen the way a user does, then compares what the widgets show with the state
// and with the stored documents. Setup writes a venue to the store, binds the state to it, makes
// one paid sale through the register controller and only then builds the screen in a window. The
// helpers find widgets by object name, type into the sheet, pick options and wait for toasts,
// since redraws and store writes finish through the event loop. Every test therefore starts from
// the same figures: 45 000 in the cash drawer, nothing in the bank, two receipts and two
// transactions.
class FinanceScreenTest : public KassaFixture {
public:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already write to the store and use
        // the state.
        KassaFixture::SetUp();
        // The venue as a register left it: its two accounts, a cashier, a shift closed last month,
        // a sale and a supply of April.
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        Employee cashier;
        cashier.id = 1;
        cashier.name = "Dilnoza";
        cashier.role = "Владелец";
        // The uid equals the id of the document the employee is stored under, and the PIN set
        // below is the one the register login uses later.
        cashier.uid = QStringLiteral("u1");
        cashier.setPin("1234");
        put("cafes/cafeA/employees/u1", employeeToMap(cashier));
        Shift closed;
        closed.id = 1;
        closed.openedAt = QDateTime(QDate(2024, 4, 30), QTime(9, 0));
        closed.closedAt = QDateTime(QDate(2024, 4, 30), QTime(22, 5));
        // emplace returns a reference to the value it has just made, so this one line sets both
        // the closing and the opening employee.
        closed.openedBy = closed.closedBy.emplace("Dilnoza");
        closed.revenue = 80000;
        closed.checks = 1;
        closed.cash = 80000;
        closed.expectedCash = 80000;
        // Counted cash is 1000 below the expected 80000, so the closed shift carries a shortage.
        closed.countedCash = 79000;
        put("cafes/cafeA/shifts/1", shiftToMap(closed));
        // The creation time is added to the maps by hand, which puts the old receipt and the
        // supply in April 2024.
        const auto april = QVariant::fromValue(firestore::Timestamp::fromDateTime(QDateTime(QDate(2024, 4, 30), QTime(12, 0))));
        Receipt old;
        old.id = 1;
        old.time = "12:00";
        old.waiter = "Dilnoza";
        old.sum = 80000;
        // A profit of 50000 on a sum of 80000 implies a cost of 30000; the profit and loss test
        // counts on both.
        old.profit = 50000;
        QVariantMap oldDoc = receiptToMap(old);
        oldDoc.insert("createdAt", april);
        put("cafes/cafeA/receipts/old", oldDoc);
        // This is written straight to the store as a finished booking, so the bank account's
        // balance does not move and stays 0.
        QVariantMap supply = txToMap(TxItem{1, "30.04 12:00", "расход", "Поставки", "Мука", -20000, "Расчетный счет", {}, {}});
        supply.insert("createdAt", april);
        put("cafes/cafeA/transactions/supply", supply);
        // Binding comes after the seed documents, and the employee check that follows shows they
        // have been read.
        bind();
        ASSERT_EQ(state->employees.size(), 1);
        state->currentEmployee = state->employees.first();

        // A sale at the register, stored with its income transaction.
        state->openShift(0);
        KassaController& kassa = makeController(true);
        ASSERT_EQ(kassa.tryLogin("1234"), std::optional<QString>("Dilnoza"));
        // Price 45000 and cost 20000 give this sale a profit of 25000, the May margin in the
        // profit and loss test.
        kassa.addProduct(makeProduct(1, "Плов", 45000, 20000));
        ASSERT_TRUE(kassa.completePayment(kassa.activeCheck().id(), 0, {{"cash", 45000}}, "Наличные", 45000).has_value());
        // The sale reaches the state through the event loop. The wait covers both lists and the
        // creation time of the first receipt, so that the screen is not built on a half-arrived
        // sale.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return state->transactions.size() == 2 && state->receipts.size() == 2 && state->receipts.first().createdAt;
        }));
        // Only the register sale moved this balance: the April receipt and shift were written as
        // documents, without a booking.
        ASSERT_EQ(cash().balance, 45000);

        window = std::make_unique<TestWindow>();
        window->resize(900, 800);
        screen = new FinanceScreen(*state);
        window->setContent(screen);
        window->show();
        testsupport::drainEvents();
    }

    void TearDown() override
    {
        // The window with the screen goes before the base fixture, the reverse of setup, because
        // the screen was built on the fixture's state.
        window.reset();
        KassaFixture::TearDown();
    }

    const Account& cash() const { return state->accounts.at(0); }
    // Accounts are looked up by position at every call, so a balance read this way is the current
    // one. Once the second account has been removed this index is out of range and must not be
    // used.
    const Account& bank() const { return state->accounts.at(1); }

    QString toastText()
    {
        QWidget* toast = currentToast(window.get());
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("toastMessage")) : nullptr;
        // Without a toast the result is an empty string, so tests can also check that nothing was
        // said.
        return label ? label->text() : QString();
    }

    // The visible widget of that type and name (a redraw leaves old ones hidden until deleted).
    template <class T>
    T* shown(const QString& name = {})
    {
        // The search is repeated for up to two seconds, because a sheet or a redrawn body may
        // appear only after events run. If several widgets match, the last visible one wins; on
        // timeout the result is null.
        T* found = nullptr;
        testsupport::waitUntil([&] {
            for (T* candidate : window->findChildren<T*>(name))
                if (candidate->isVisible())
                    found = candidate;
            return found != nullptr;
        }, 2000);
        return found;
    }

    // The widgets of the body now on view (a redraw leaves the old ones until they are deleted).
    template <class T>
    QList<T*> onView(const QString& name)
    {
        // Unlike the lookup above this one does not wait, so events must be drained after a tab
        // change before calling it. Hidden leftovers of a redraw are skipped, which keeps the
        // counts and value lists exact.
        QList<T*> found;
        for (T* candidate : screen->body()->findChildren<T*>(name))
            if (candidate->isVisibleTo(screen))
                found.append(candidate);
        return found;
    }

    TransactionSheet* openSheet()
    {
        shown<QAbstractButton>("addTransaction")->click();
        return shown<TransactionSheet>();
    }

    void typeAmount(TransactionSheet* sheet, const QString& text)
    {
        // setText does not emit textEdited, which Qt keeps for changes by the user, so the signal
        // is sent by hand to reach what listens to typing.
        sheet->amountEdit()->setText(text);
        emit sheet->amountEdit()->textEdited(text);
    }

    void choose(const QString& box, const QString& option)
    {
        // A failed ASSERT leaves only this helper, not the calling test; the test runs on with the
        // failure recorded.
        Dropdown* dropdown = shown<Dropdown>(box);
        ASSERT_TRUE(dropdown) << box.toStdString();
        ASSERT_TRUE(dropdown->pick(option)) << option.toStdString();
    }

    void setType(TransactionSheet* sheet, const QString& type)
    {
        sheet->setType(type);
        // Events run here so that the fields of the new type are in place before the next choice
        // looks for them.
        testsupport::drainEvents();
    }

    // Saves and waits for the toast that follows.
    void saveExpecting(TransactionSheet* sheet, const QString& toast)
    {
        // The toast is awaited first and the store is given time to settle after it, so balances
        // and documents can be compared right after this call.
        sheet->save();
        EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == toast; }, 2000)) << toastText().toStdString();
        settle();
    }

    QStringList listTitles()
    {
        // Reads the default display text of every model row, so day headers, the empty notice and
        // the total appear among the titles.
        const TransactionListModel& model = screen->transactionsTab()->list()->rows();
        QStringList titles;
        for (int i = 0; i < model.rowCount(); ++i)
            titles.append(model.index(i).data().toString());
        return titles;
    }

    QString summary(const QString& name)
    {
        QWidget* card = shown<QWidget>(name);
        return card ? card->findChild<QLabel*>("summaryValue")->text() : QString();
    }

    // The stored transactions by comment.
    QMap<QString, QVariantMap> storedTransactions()
    {
        // A later document with the same comment replaces an earlier one, so a test can tell
        // bookings apart only if their comments differ; one of them may be empty.
        QMap<QString, QVariantMap> byComment;
        for (const QVariantMap& doc : venueCollection("transactions"))
            byComment.insert(doc.value("comment").toString(), doc);
        return byComment;
    }

    void screenshot(const QString& name)
    {
        // The folder is created on demand. The picture is only saved, not compared with another
        // one.
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens/finance");
        QDir().mkpath(folder);
        ASSERT_TRUE(window->grab().save(folder + "/" + name + ".png"));
    }

    std::unique_ptr<TestWindow> window;
    FinanceScreen* screen = nullptr;
};

TEST_F(FinanceScreenTest, BooksAnExpenseAnIncomeAndATransferAndReadsThemBack)
{
    // The April receipt of 80 000 has no transaction, so it is missing here: the cards add up
    // transactions, not receipts.
    EXPECT_EQ(summary("incomeTotal"), "+45 000");
    EXPECT_EQ(summary("expenseTotal"), QString::fromUtf8("\u221220 000"));

    TransactionSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    typeAmount(sheet, "12 000");
    choose("transactionCategory", "Аренда");
    sheet->commentField()->setText("Аренда за май");
    saveExpecting(sheet, "Транзакция добавлена");
    // No account was picked, so the expense falls on the cash drawer: 45000 - 12000 = 33000.
    EXPECT_EQ(cash().balance, 33000);

    sheet = openSheet();
    setType(sheet, "доход");
    typeAmount(sheet, "5000");
    // For an income the same box names the account that receives the money: the bank goes from 0
    // to 5000.
    choose("sourceAccount", "Расчетный счет");
    choose("transactionCategory", "Прочие доходы");
    saveExpecting(sheet, "Транзакция добавлена");
    EXPECT_EQ(bank().balance, 5000);

    sheet = openSheet();
    setType(sheet, "перевод");
    typeAmount(sheet, "10 000");
    choose("sourceAccount", "Денежный ящик");
    choose("destinationAccount", "Расчетный счет");
    saveExpecting(sheet, "Перевод выполнен — балансы обновлены");
    // The transfer takes 10000 from one side and adds it to the other: 33000 - 10000 = 23000 and
    // 5000 + 10000 = 15000.
    EXPECT_EQ(cash().balance, 23000);
    EXPECT_EQ(bank().balance, 15000);

    // The store holds the bookings and the balances moved by increments.
    EXPECT_EQ(venueDoc("accounts/1").value("balance").toLongLong(), 23000);
    EXPECT_EQ(venueDoc("accounts/2").value("balance").toLongLong(), 15000);
    const QMap<QString, QVariantMap> stored = storedTransactions();
    ASSERT_TRUE(stored.contains("Аренда за май"));
    // The amount typed as 12 000 is stored negative, because an expense carries its sign in the
    // document.
    EXPECT_EQ(stored["Аренда за май"].value("amount").toLongLong(), -12000);
    EXPECT_EQ(stored["Аренда за май"].value("type").toString(), "расход");
    EXPECT_EQ(stored["Аренда за май"].value("account").toString(), "Денежный ящик");
    EXPECT_EQ(stored["Аренда за май"].value("date").toString(), "15.05 14:30");
    // No comment was typed for the transfer, so it is stored under one built from the two account
    // names.
    ASSERT_TRUE(stored.contains("Денежный ящик → Расчетный счет"));
    const QVariantMap transfer = stored["Денежный ящик → Расчетный счет"];
    // A transfer is one document with a positive amount, not a pair of opposite bookings.
    EXPECT_EQ(transfer.value("amount").toLongLong(), 10000);
    EXPECT_EQ(transfer.value("category").toString(), "Перевод");
    EXPECT_EQ(transfer.value("type").toString(), "перевод");
    EXPECT_TRUE(transfer.contains("createdAt"));
    // The income was saved without a comment, hence the empty key; in the list its category serves
    // as the title.
    ASSERT_TRUE(stored.contains(""));
    EXPECT_EQ(stored[""].value("category").toString(), "Прочие доходы");
    EXPECT_EQ(stored[""].value("amount").toLongLong(), 5000);

    // The list: today's bookings newest first under one header, April's supply under its day.
    testsupport::drainEvents();
    EXPECT_EQ(listTitles(), (QStringList{"СЕГОДНЯ", "Денежный ящик → Расчетный счет", "Прочие доходы", "Аренда за май",
                                         "Чек №2 · Наличные", "30.04", "Мука", "ИТОГО ЗА ПЕРИОД"}));
    // Income is 45000 + 5000 and expense 20000 + 12000. The transfer is in neither, so the net
    // below is 50000 - 32000 = 18000.
    EXPECT_EQ(summary("incomeTotal"), "+50 000");
    EXPECT_EQ(summary("expenseTotal"), QString::fromUtf8("\u221232 000"));
    EXPECT_EQ(screen->transactionsTab()->list()->rows().net(), 18000);

    // A filter changes the rows, not the totals.
    choose("accountFilter", "Расчетный счет");
    testsupport::drainEvents();
    // The transfer paid into the bank account is still not listed here: it is filed under the
    // account it came from.
    EXPECT_EQ(listTitles(), (QStringList{"СЕГОДНЯ", "Прочие доходы", "30.04", "Мука", "ИТОГО ЗА ПЕРИОД"}));
    choose("categoryFilter", "Маркетинг");
    testsupport::drainEvents();
    // The account filter is still set, so both filters apply together and no booking passes.
    EXPECT_EQ(listTitles(), (QStringList{"По выбранным фильтрам транзакций нет", "ИТОГО ЗА ПЕРИОД"}));
    EXPECT_EQ(summary("incomeTotal"), "+50 000");
}

TEST_F(FinanceScreenTest, RefusesBadAmountsTheSameAccountAndAnAccountRemovedMeanwhile)
{
    // The count before any attempt; every refusal below has to leave it unchanged.
    const qsizetype booked = state->transactions.size();
    TransactionSheet* sheet = openSheet();
    for (const QString& bad : {QString(), QString("1,5"), QString("-500"), QString("0"), QString("abc6000"), QString("inf"), QString("1e999")}) {
        typeAmount(sheet, bad);
        // The sheet is saved directly and the toast read without waiting, because a refused amount
        // is reported at once.
        sheet->save();
        EXPECT_TRUE(sheet->amountFlagged()) << bad.toStdString();
        EXPECT_EQ(toastText(), "Введите сумму");
    }
    // The 7 also stays in the field as a valid amount, so the refusals that follow can only be
    // about the accounts.
    typeAmount(sheet, "7");
    EXPECT_FALSE(sheet->amountFlagged());  // typing takes the red outline away

    setType(sheet, "перевод");
    // The source was left at the cash drawer, so picking it as destination makes both sides the
    // same.
    choose("destinationAccount", "Денежный ящик");
    sheet->save();
    EXPECT_EQ(toastText(), "Выберите два разных счёта");

    // Another register removes the bank account; the sheet still offers the name it took at opening.
    choose("destinationAccount", "Расчетный счет");
    remove("cafes/cafeA/accounts/2");
    // The removal has to reach the state before saving; otherwise the account would still be
    // found.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->accounts.size() == 1; }));
    sheet->save();
    EXPECT_EQ(toastText(), "Счёт «Расчетный счет» не найден: перевод не выполнен");
    settle();
    EXPECT_EQ(state->transactions.size(), booked);
    EXPECT_EQ(cash().balance, 45000);
    EXPECT_FALSE(exists("cafes/cafeA/accounts/2"));  // not brought back by an increment
    // The store is compared as well as the state, so a document written without showing up in the
    // state would be noticed.
    EXPECT_EQ(venueCollection("transactions").size(), booked);
    ASSERT_TRUE(ModalRoute::of(sheet));  // still open

    // An expense from the removed account is refused too.
    setType(sheet, "расход");
    // The option can still be picked although the account is gone, so the check has to happen on
    // saving, not on choosing.
    choose("sourceAccount", "Расчетный счет");
    sheet->save();
    EXPECT_EQ(toastText(), "Счёт «Расчетный счет» не найден: операция не проведена");
    EXPECT_EQ(state->transactions.size(), booked);
}

// The transaction sheet and the new-account sheet caption every field alike, in capitals.
TEST_F(FinanceScreenTest, TheTransactionAndAccountSheetsCaptionTheirFieldsAlike)
{
    // Collects the captions in display order and checks on the way that each carries the kit flag,
    // so a caption drawn in another way fails even if its text is right.
    const auto captions = [](QWidget* root) {
        QStringList out;
        for (const testsupport::ShownCaption& caption : testsupport::shownCaptions(root)) {
            EXPECT_TRUE(caption.kit) << caption.text.toStdString();
            out.append(caption.text);
        }
        return out;
    };
    TransactionSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    testsupport::drainEvents();
    EXPECT_EQ(captions(sheet), (QStringList{"СУММА", "СЧЁТ", "КАТЕГОРИЯ", "КОММЕНТАРИЙ"}));
    // The first sheet is closed and its events drained, so that the account sheet is looked at
    // alone.
    ModalRoute::closeFrom(sheet);
    testsupport::drainEvents();

    screen->setTab(1);
    testsupport::drainEvents();
    shown<QAbstractButton>("addAccount")->click();
    QWidget* account = shown<QWidget>("accountSheet");
    ASSERT_TRUE(account);
    EXPECT_EQ(captions(account), (QStringList{"НАЗВАНИЕ", "ТИП"}));
}

TEST_F(FinanceScreenTest, NewAccountsStartAtZeroAndNeedANameOfTheirOwn)
{
    screen->setTab(1);
    testsupport::drainEvents();
    shown<QAbstractButton>("addAccount")->click();
    auto* name = shown<LabeledField>("accountName");
    ASSERT_TRUE(name);
    auto* add = shown<QAbstractButton>("saveAccount");
    // A name of spaces only is empty once trimmed; the click is refused without a toast.
    name->setText("   ");
    add->click();
    EXPECT_TRUE(toastText().isEmpty());
    // The spaces around the name are cut before the comparison, so they cannot make a taken name
    // look new.
    name->setText(" Денежный ящик ");
    add->click();
    EXPECT_EQ(toastText(), "Счёт «Денежный ящик» уже есть — выберите другое название");
    EXPECT_EQ(state->accounts.size(), 2);
    name->setText(" Сейф ");
    choose("accountType", "Наличные");
    add->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == "Счёт добавлен"; }, 2000));
    settle();
    ASSERT_EQ(state->accounts.size(), 3);
    EXPECT_EQ(state->accounts.at(2).name, "Сейф");
    // The two default accounts hold ids 1 and 2, so the new one is stored as 3, under its trimmed
    // name.
    EXPECT_EQ(venueDoc("accounts/3").value("name").toString(), "Сейф");
    EXPECT_EQ(venueDoc("accounts/3").value("balance").toLongLong(), 0);
}

TEST_F(FinanceScreenTest, TheStatementImportBooksNothingAndSaysSo)
{
    // These are copies: later changes to the state do not touch them, so the comparisons at the
    // end are real.
    const QList<TxItem> before = state->transactions;
    const QList<Account> accounts = state->accounts;
    shown<QAbstractButton>("statementImport")->click();
    auto* upload = shown<QAbstractButton>("uploadStatement");
    ASSERT_TRUE(upload);
    // The sheet promises no sorting by category: it says nothing is read or booked.
    QStringList said;
    // All labels next to the upload button are joined, so the checks hold wherever in the sheet
    // the words stand.
    for (QLabel* label : upload->parentWidget()->findChildren<QLabel*>())
        said.append(label->text());
    const QString text = said.join(' ');
    EXPECT_FALSE(text.contains("по категориям")) << text.toStdString();
    EXPECT_TRUE(text.contains("транзакции не создаются")) << text.toStdString();
    upload->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == "Импорт банковской выписки на этой кассе недоступен"; }, 2000));
    // A longer drain gives a late booking the chance to arrive before the lists are compared.
    testsupport::drainEvents(50);
    EXPECT_EQ(state->transactions, before);
    EXPECT_EQ(state->accounts, accounts);
    EXPECT_EQ(venueCollection("transactions").size(), before.size());
}

TEST_F(FinanceScreenTest, EveryTabShowsTheSaleAndIsPictured)
{
    TransactionSheet* sheet = openSheet();
    // This expense supplies the utilities figure of May, -15 000, in the profit and loss table
    // below.
    typeAmount(sheet, "15 000");
    choose("transactionCategory", "Коммунальные платежи");
    saveExpecting(sheet, "Транзакция добавлена");
    delete currentToast(window.get());  // the pictures show the tabs alone

    const char* names[] = {"0_transactions", "1_accounts", "2_shifts", "3_pnl", "4_categories", "5_cash_flow", "6_salary"};
    // The index is both the tab number and the position in the names, so a new tab needs a new
    // name and a higher limit together.
    for (int tab = 0; tab < 7; ++tab) {
        screen->setTab(tab);
        testsupport::drainEvents();
        screenshot(QString::fromLatin1(names[tab]));
    }

    screen->setTab(2);
    testsupport::drainEvents();
    QStringList shifts;
    for (QWidget* card : onView<QWidget>("shiftCard"))
        shifts.append(card->accessibleName());
    // The newest shift comes first: №2 was opened for the register sale, №1 is the closed one from
    // April.
    EXPECT_EQ(shifts, (QStringList{"Смена №2", "Смена №1"}));

    screen->setTab(3);
    testsupport::drainEvents();
    // The values are read row by row, April before May. The last pair is the margin less the two
    // expense rows: 50 000 - 20 000 = 30 000 for April and 25 000 - 15 000 = 10 000 for May.
    QStringList values;
    for (QLabel* value : onView<QLabel>("plValue"))
        values.append(value->text());
    // April against May: sales, cost, margin, supplies, utilities, operating profit.
    EXPECT_EQ(values, (QStringList{"80 000", "45 000", "\u221230 000", "\u221220 000", "50 000", "25 000", "0", "\u221215 000",
                                   "\u221220 000", "0", "30 000", "10 000"}));
    // Cost as a share of sales, rounded: 30000 / 80000 = 37.5%, shown as 38%, and 20000 / 45000 =
    // 44.4%, shown as 44%.
    EXPECT_EQ(onView<QLabel>("costNote").value(0)->text(), "Себестоимость: 38% → 44%");

    screen->setTab(5);
    testsupport::drainEvents();
    // 45 000 from the sale less 20 000 for the supply and 15 000 for utilities; the April supply
    // counts here too.
    EXPECT_EQ(onView<QLabel>("netFlow").value(0)->text(), QString::fromUtf8("+10 000"));
}

TEST_F(FinanceScreenTest, SwitchingCashShiftsOnShowsTheShiftsAndCategoriesStayWhileOpen)
{
    state->setCashShifts(false);
    screen->setTab(2);
    testsupport::drainEvents();
    // A null name matches widgets of any name, so the notice is found by its type alone.
    EmptyState* notice = onView<EmptyState>(QString()).value(0);
    ASSERT_TRUE(notice);
    PrimaryButton* enable = notice->actionButton();
    ASSERT_TRUE(enable);
    enable->click();
    testsupport::drainEvents();
    // The state switches at once, while the venue document is read only after settling, since the
    // write takes its own time.
    EXPECT_TRUE(state->cashShiftsEnabled);
    settle();
    EXPECT_TRUE(read("cafes/cafeA").value("cashShiftsEnabled").toBool());
    EXPECT_EQ(onView<QWidget>("shiftCard").size(), 2);

    screen->setTab(4);
    testsupport::drainEvents();
    shown<QAbstractButton>("addCategory")->click();
    // Only the name is filled in and the kind stays as the sheet offers it, although the name
    // contains the word for income.
    shown<LabeledField>("categoryName")->setText("Чаевые доходы");
    shown<QAbstractButton>("saveCategory")->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == "Категория добавлена"; }, 2000));
    testsupport::drainEvents();
    ASSERT_EQ(screen->categoryBoard().added.size(), 1);
    EXPECT_EQ(screen->categoryBoard().added.first().type, "expense");  // the kind chosen, not the name
    // Leaving the tab and coming back redraws it; the added category has to come from the screen's
    // own board, not from the tab's widgets.
    screen->setTab(0);
    screen->setTab(4);
    testsupport::drainEvents();
    EXPECT_EQ(onView<QWidget>("categoryRow").size(), 11);
    // Nothing of it reaches the bookings.
    EXPECT_FALSE(state->financeCategories.contains("Чаевые доходы"));
}

}  // namespace
