/*
 * Drives the payment page from opening a check to the sale, the void or the cancel. An amount is
 * typed into the page's entry, a tap on a tender assigns it, and paying either books a receipt and
 * shows its view or leaves the page open with a toast. The page holds on to the id of the check it
 * was opened for, while the lines live in the controller, so several tests change the check behind
 * the page's back. Results are read in three places: the labels, the page's model and the state's
 * receipts. The route result tells how the page was left.
 */
#include "app/screens/kassa/payment_screen.h"
#include "app/screens/kassa/receipt_view.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/sale_flow_fixture.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class PaymentScreenTest : public SaleFlowFixture {
protected:
    // Opens the register with the given products on the active check and the payment page on top.
    PaymentScreen* openPayment(KassaController& kassa)
    {
        // The route result is kept for tests that check how the page ended. The page itself is
        // taken from the top of the navigator, and the cast gives null when something else is
        // there, which the callers assert against.
        flow = showPaymentScreen(registerPage, *state, kassa, kassa.activeCheck().id(), printing);
        testsupport::drainEvents();
        return qobject_cast<PaymentScreen*>(navigator->top());
    }

    // Returns a copy, so the tests can change its price without touching the product in the state.
    // An unknown name gives a default product, not an error.
    Product byName(const QString& name) const
    {
        for (const Product& p : state->products)
            if (p.name == name)
                return p;
        return {};
    }

    // Sends the key event straight to the target, so that a test controls the text and the
    // auto-repeat flag, which QTest::keyClicks does not offer.
    void press(QWidget* target, Qt::Key key, const QString& text = {}, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    // Gives the text of the first label of that name that is visible in the window. An empty
    // string can therefore also mean that the label is hidden or missing, and the tests use it to
    // check that no amount remains.
    QString labelText(QWidget* root, const QString& objectName) const
    {
        for (QLabel* l : root->findChildren<QLabel*>(objectName))
            if (l->isVisibleTo(window.get()))
                return l->text();
        return {};
    }

    // Replaced by each openPayment, so it belongs to the page opened last.
    RouteResult flow;
};

TEST_F(PaymentScreenTest, CashAboveTheDueShowsTheChangeAndTheReceiptKeepsIt)
{
    bindVenue();
    KassaController& kassa = openRegister();
    Product dish = byName("Плов");
    // An odd price gives the round-up chip something to do: 43 500 is offered as 50 000.
    dish.price = 43500;
    kassa.addProduct(dish);
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->printAfterPayment()) << "no printer is configured";
    EXPECT_TRUE(texts(page).contains(groupNum(qint64(50000)))) << "the round-up chip";

    QTest::keyClicks(page, "50000");
    ASSERT_TRUE(tap(page, "Наличными"));
    // 50 000 given for 43 500 leaves 6 500 of change and nothing remaining.
    EXPECT_EQ(labelText(page, "changeAmount"), sum(6500));
    EXPECT_EQ(labelText(page, "remainingAmount"), "");
    ASSERT_TRUE(tap(page, "Оплатить"));
    auto* view = qobject_cast<ReceiptView*>(navigator->top());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->data().change, 6500);
    ASSERT_EQ(view->data().payLines.size(), 1);
    // The receipt records the 43 500 that stays in the till, not the 50 000 handed over. The
    // change is kept apart, so it does not count as money taken.
    EXPECT_EQ(view->data().payLines[0].amountText, "43 500");
    EXPECT_FALSE(view->data().autoPrint);
    EXPECT_TRUE(texts(view).contains("Сдача"));
    EXPECT_EQ(state->receipts.first().payCash, std::optional<qint64>(43500));
    // Lets a print job that was started by mistake reach the printer before the test checks that
    // there was none.
    testsupport::drainEvents();
    EXPECT_TRUE(printer.connections().isEmpty()) << "printing after payment was off";
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(PaymentScreenTest, HardwareKeys)
{
    bindVenue();
    KassaController& kassa = openRegister();
    kassa.addProduct(byName("Плов"));
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    press(page, Qt::Key_1, "1");
    press(page, Qt::Key_1, "1", true);  // auto-repeat: ignored
    press(page, Qt::Key_2, "2");
    // The period is entered as a comma and the comma after it is ignored, as an amount has one
    // separator; the letter is ignored too. So 1, 2, ".", ",", 5, "a" gives "12,5".
    press(page, Qt::Key_Period, ".");
    press(page, Qt::Key_Comma, ",");
    press(page, Qt::Key_5, "5");
    press(page, Qt::Key_A, "a");
    EXPECT_EQ(page->model().entered(), "12,5");
    EXPECT_EQ(labelText(page, "enteredAmount"), "12,5");
    // Two steps take "12,5" back to "12", the separator being a character of its own.
    press(page, Qt::Key_Backspace);
    press(page, Qt::Key_Backspace);
    EXPECT_EQ(page->model().entered(), "12");
    // The keys on the page edit the same entry as the hardware ones: 3 is added and erased again,
    // then the comma follows "12".
    ASSERT_TRUE(tap(page, "3"));
    ASSERT_TRUE(tap(page, "⌫"));
    ASSERT_TRUE(tap(page, ","));
    EXPECT_EQ(page->model().entered(), "12,");
    // Enter with nothing assigned only shakes.
    press(page, Qt::Key_Enter);
    EXPECT_TRUE(page->isShaking());
    EXPECT_EQ(toastText(), "");
    EXPECT_TRUE(state->receipts.isEmpty());
}

TEST_F(PaymentScreenTest, TooLittleShakesAndSaysWhatIsMissing)
{
    bindVenue();
    KassaController& kassa = openRegister();
    Product dish = byName("Плов");
    dish.price = 30000;
    kassa.addProduct(dish);
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page, "10000");
    // Assigns the typed 10 000 to the card, which leaves 20 000 of the 30 000 to pay.
    ASSERT_TRUE(tap(page, "Карточкой"));
    EXPECT_EQ(labelText(page, "remainingAmount"), sum(20000));
    ASSERT_TRUE(tap(page, "Оплатить"));
    EXPECT_TRUE(page->isShaking());
    EXPECT_EQ(toastText(), "Осталось внести " + sum(20000));
    EXPECT_TRUE(state->receipts.isEmpty());
    // The page stays open with what was entered, so the cashier can add the missing part.
    EXPECT_EQ(navigator->top(), page);
}

TEST_F(PaymentScreenTest, BonusAndDebtFollowTheAttachedClient)
{
    bindVenue();
    KassaController& kassa = openRegister();
    Product dish = byName("Плов");
    dish.price = 100000;
    kassa.addProduct(dish);
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labelText(page, "bonusHint"), "Бонусы доступны при прикреплённом клиенте");
    ASSERT_TRUE(tap(page, "📒 В долг"));
    EXPECT_EQ(toastText(), "Прикрепите клиента — долг записывается на него");
    ASSERT_TRUE(tap(page, "💎 Бонусами"));
    EXPECT_EQ(toastText(), "Прикрепите клиента с бонусами");
    ASSERT_TRUE(tap(page, "Отменить"));
    // Cancelling finishes the route with an invalid value, which sets it apart from the void,
    // whose result carries a text.
    ASSERT_TRUE(flow.isDone());
    EXPECT_FALSE(flow.value().isValid());
    EXPECT_EQ(kassa.activeCheck().lines.size(), 1) << "leaving changes nothing";

    // The client has 80 000 in bonuses, but they may cover only half of the 100 000 check. So 50
    // 000 is taken and the hint falls to the remaining 30 000.
    kassa.attachClient(makeClient(7, "Aziz", QString(), 80000));
    page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labelText(page, "bonusHint"), "Бонусы: доступно 80 000 · оплата до 50% чека");
    ASSERT_TRUE(tap(page, "💎 Бонусами"));
    EXPECT_EQ(page->model().tender(Tender::Bonus), 50000);
    EXPECT_EQ(labelText(page, "bonusHint"), "Бонусы: доступно 30 000 · оплата до 50% чека");
    // A tap on the chip of an assigned tender takes it back to 0. This frees the full amount for
    // the debt tried next, which then covers the whole 100 000.
    ASSERT_TRUE(tap(page, "💎 Бонусы: 50 000  ✕"));
    EXPECT_EQ(page->model().tender(Tender::Bonus), 0);
    ASSERT_TRUE(tap(page, "📒 В долг"));
    EXPECT_EQ(page->model().tender(Tender::Debt), 100000);
    ASSERT_TRUE(tap(page, "📒 Долг: 100 000  ✕"));
    EXPECT_EQ(page->model().tender(Tender::Debt), 0);
}

// The page pays the check it was opened for: a check paid or voided meanwhile on another register
// gives no receipt and no sale, and the register moving to another check changes nothing.
TEST_F(PaymentScreenTest, APageWhoseCheckIsGoneSellsNothing)
{
    bindVenue();
    KassaController& kassa = openRegister();
    kassa.addProduct(byName("Плов"));
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    // The check is covered in full first, so that the refusal below comes from the missing check
    // and not from a missing amount.
    ASSERT_TRUE(tap(page, "Наличными"));
    ASSERT_TRUE(kassa.closeWithoutPay(page->checkId()));  // as if voided elsewhere
    kassa.addProduct(byName("Кофе"));  // the register's new active check has a line
    ASSERT_TRUE(tap(page, "Оплатить"));
    EXPECT_TRUE(state->receipts.isEmpty());
    // There is nothing left to pay here, so the page closes and the register is on top again.
    EXPECT_EQ(navigator->top(), registerPage);
    EXPECT_EQ(toastText(), "Не удалось провести оплату: чек уже закрыт или пуст");
    // The new active check must keep its line: the page may not fall back to whatever check is
    // active.
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines[0].product.name, "Кофе");
    EXPECT_TRUE(printer.connections().isEmpty());
}

// Lines added to the check elsewhere while the page is open are not sold unpaid: paying shows the
// new amount due and asks again; the next payment sells every line.
TEST_F(PaymentScreenTest, ACheckChangedMeanwhileShowsTheNewDueAndAsksAgain)
{
    bindVenue();
    KassaController& kassa = openRegister();
    kassa.addProduct(byName("Плов"));
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->opening().due, 45000);
    ASSERT_TRUE(tap(page, "Наличными"));
    // As a merge from another register does: the same check gets one more line.
    CheckDoc* open = kassa.check(page->checkId());
    ASSERT_NE(open, nullptr);
    Product coffee = byName("Кофе");
    CheckLine line;
    line.lineId = QStringLiteral("other-register-line");
    line.product = coffee;
    line.qty = 1;
    // The line is added to the check directly, past the controller's own methods, so the page
    // still shows the old amount when paying starts.
    open->lines.append(line);
    const qint64 newDue = 45000 + coffee.price;

    ASSERT_TRUE(tap(page, "Оплатить"));
    EXPECT_TRUE(state->receipts.isEmpty()) << "nothing is booked that was not paid for";
    EXPECT_EQ(navigator->top(), page);
    // Paying compares the check with the figures the page opened with. On a difference the page
    // takes the new figures and drops the assigned tenders, so the cash has to be tapped again
    // below.
    EXPECT_EQ(page->opening().due, newDue);
    EXPECT_EQ(page->model().paid(), 0);
    EXPECT_EQ(labelText(page, "dueAmount"), sum(newDue));
    EXPECT_EQ(toastText(), "Заказ изменён на другой кассе. К оплате " + sum(newDue));

    ASSERT_TRUE(tap(page, "Наличными"));
    ASSERT_TRUE(tap(page, "Оплатить"));
    testsupport::drainEvents();
    ASSERT_EQ(state->receipts.size(), 1);
    EXPECT_EQ(state->receipts.first().sum, newDue);
    EXPECT_EQ(state->receipts.first().items, "Плов ×1, Кофе ×1");
}

TEST_F(PaymentScreenTest, TheOpenedCheckIsPaidWhateverCheckIsActive)
{
    // With a printer connected the sale is printed, which makes a double sale visible as a second
    // connection.
    connectPrinter();
    bindVenue();
    KassaController& kassa = openRegister();
    kassa.addProduct(byName("Плов"));
    // The id is taken now, because the new check below becomes the active one.
    const CheckId opened = kassa.activeCheck().id();
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    kassa.newCheck();
    kassa.addProduct(byName("Кофе"));
    ASSERT_TRUE(tap(page, "Наличными"));
    // Submitting may delete the page. The QPointer turns null in that case, so the second call is
    // made only on a page that still exists.
    const QPointer<PaymentScreen> guard(page);
    page->submit();
    if (guard)
        guard->submit();  // a second tap before the page is gone
    testsupport::drainEvents();
    ASSERT_EQ(state->receipts.size(), 1);
    EXPECT_EQ(state->receipts.first().sum, 45000);
    EXPECT_EQ(state->receipts.first().items, "Плов ×1");
    EXPECT_EQ(kassa.check(opened), nullptr);
    // Only the paid check is gone; the one started meanwhile keeps its coffee.
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_EQ(kassa.checks().first().lines.first().product.name, "Кофе");
    auto* view = qobject_cast<ReceiptView*>(navigator->top());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->data().number, state->receipts.first().id);
    EXPECT_EQ(printedBytes().isEmpty(), false);
    EXPECT_EQ(printer.connections().size(), 1) << "one sale, one receipt";
}

TEST_F(PaymentScreenTest, CloseWithoutPaymentAsksThenVoidsTheCheck)
{
    bindVenue();
    KassaController& kassa = openRegister();
    kassa.addProduct(byName("Плов"));
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(tap(page, "Закрыть без оплаты"));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(texts(sheet).contains("Закрыть без оплаты?"));
    EXPECT_TRUE(texts(sheet).contains("Чек №1 будет закрыт, позиции не будут оплачены. Действие необратимо."));
    ASSERT_TRUE(tap(sheet, "Отмена"));
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(kassa.activeCheck().lines.size(), 1);

    ASSERT_TRUE(tap(page, "Закрыть без оплаты"));
    // The page and the sheet have a button with the same caption, so this one is looked up in the
    // top route.
    ASSERT_TRUE(tap(topRoute(), "Закрыть без оплаты"));
    EXPECT_EQ(navigator->top(), registerPage);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    EXPECT_EQ(toastText(), "Чек закрыт без оплаты");
    ASSERT_TRUE(flow.isDone());
    // The route's value tells the caller that the check was voided; a plain cancel leaves it
    // invalid.
    EXPECT_EQ(flow.value().toString(), PaymentScreen::kClosedWithoutPay);
    EXPECT_TRUE(state->receipts.isEmpty());
    // The voided check is written to the store asynchronously, so it is counted only after
    // settling. No receipt goes with it.
    settle();
    EXPECT_EQ(venueCollection("voidedChecks").size(), 1);
}

TEST_F(PaymentScreenTest, NoPageForACheckWithoutLines)
{
    bindVenue();
    KassaController& kassa = openRegister();
    // Called directly instead of through openPayment, since no page is expected: the result is
    // already done on return and the navigator still holds only the register.
    const RouteResult result = showPaymentScreen(registerPage, *state, kassa, kassa.activeCheck().id(), printing);
    EXPECT_TRUE(result.isDone());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(PaymentScreenTest, PrintingSwitchedOnWithoutAPrinterOpensThePicker)
{
    bindVenue();
    KassaController& kassa = openRegister();
    kassa.addProduct(byName("Плов"));
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->printAfterPayment());
    ASSERT_TRUE(tap(page, "🖨 Напечатать чек"));
    EXPECT_TRUE(page->printAfterPayment());
    ASSERT_TRUE(tap(page, "Наличными"));
    ASSERT_TRUE(tap(page, "Оплатить"));
    ASSERT_NE(qobject_cast<ReceiptView*>(navigator->top()), nullptr);
    // The picker opens some time after the receipt view, so the test waits for it. The sale itself
    // is complete by then, with or without a printer.
    ASSERT_TRUE(testsupport::waitUntil([this] { return topRoute() != nullptr; }, 3000));
    EXPECT_TRUE(texts(topRoute()).contains("Принтер чеков"));
}

// The tender rows stay under the finger while the amounts change: the first part entered brings
// "Осталось внести" without moving them, and a short window scrolled down to them stays scrolled.
TEST_F(PaymentScreenTest, TheTenderRowsKeepTheirPlaceWhileTheAmountsChange)
{
    bindVenue();
    KassaController& kassa = openRegister(QSize(600, 1200));
    kassa.addProduct(byName("Плов"));
    // In the tall window the rows must not move; the short one adds a scroll position that has to
    // survive as well.
    for (const QSize size : {QSize(600, 1200), QSize(600, 640)}) {
        SCOPED_TRACE(size.height());
        window->resize(size);
        testsupport::drainEvents();
        PaymentScreen* page = openPayment(kassa);
        ASSERT_NE(page, nullptr);
        const auto scroll = [page] { return page->findChild<QScrollArea*>("paymentScroll"); };
        ASSERT_NE(scroll(), nullptr);
        // Scrolls to the end, where a window 640 high has the tender rows in view.
        scroll()->verticalScrollBar()->setValue(scroll()->verticalScrollBar()->maximum());
        testsupport::drainEvents();
        // Measures the card row in window coordinates, so both a shifted layout and a changed
        // scroll position show up. A missing button gives -1, which the check on the first
        // measurement catches.
        const auto cardRowY = [&] {
            QAbstractButton* card = button(page, "Карточкой");
            return card ? card->mapTo(window.get(), QPoint(0, 0)).y() : -1;
        };
        const int before = cardRowY();
        ASSERT_GE(before, 0);

        QTest::keyClicks(page, "20000");
        testsupport::drainEvents();
        EXPECT_EQ(cardRowY(), before) << "while the amount is typed";
        ASSERT_TRUE(tap(page, "Наличными"));
        // 20 000 of the 45 000 is entered, so the line for the remaining 25 000 appears here for
        // the first time, and that is the moment the rows could jump.
        EXPECT_EQ(labelText(page, "remainingAmount"), sum(25000));
        EXPECT_EQ(cardRowY(), before) << "when the first part is entered";
        // Cancelling leaves the check unpaid, so the next window size can open a page for it
        // again.
        ASSERT_TRUE(tap(page, "Отменить"));
        testsupport::drainEvents();
    }
}

TEST_F(PaymentScreenTest, TheNarrowLayoutHasItsKeypadInTheColumn)
{
    bindVenue();
    KassaController& kassa = openRegister(QSize(600, 1200));
    kassa.addProduct(byName("Плов"));
    PaymentScreen* page = openPayment(kassa);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(tap(page, "Клавиатура"));
    EXPECT_EQ(toastText(), "Внешняя клавиатура не подключена");
    ASSERT_TRUE(tap(page, "7"));
    EXPECT_EQ(page->model().entered(), "7");
    screenshot(window.get(), "payment_screen_narrow");
    // Widening the window switches the page to its wide layout while it is open. The typed amount
    // must be held by the page's model and not by the widgets of one layout, or it would be lost
    // here.
    window->resize(1280, 820);
    testsupport::drainEvents();
    EXPECT_EQ(button(page, "Клавиатура"), nullptr) << "the wide layout has no keyboard button";
    EXPECT_EQ(page->model().entered(), "7") << "the entry survives the layout switch";
}

}  // namespace
