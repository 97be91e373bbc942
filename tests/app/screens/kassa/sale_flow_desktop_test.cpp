/*
 * Drives one sale through the widgets, from catalogue to payment page to receipt view, then
 * compares its figures in the view's data, in the bytes the loopback printer received and in the
 * stored documents. The setup order matters: the printer is saved before the payment page opens,
 * because that page is expected to have printing switched on, and the venue is bound before the
 * register opens, because the fixture logs the cashier in only when the state has employees. The
 * amounts follow from 2 × 45 000 + 8 000 = 98 000, split into 50 000 in cash and 48 000 by card.
 */
#include "app/screens/kassa/payment_screen.h"
#include "app/screens/kassa/receipt_view.h"
#include "app/printing/escpos_cp866.h"
#include "app/printing/printer_receipt_bytes.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/sale_flow_fixture.h"

#include <QPointer>
#include <QTest>

namespace {

class SaleFlowTest : public SaleFlowFixture {};

// A cashier sells two lines on the desktop layout: a dish chosen in the catalogue (twice) and a
// drink scanned by its barcode, paid part in cash and the rest by card; the receipt view prints
// on the printer at 127.0.0.1, and the sale is in the store with its shift and accounts.
TEST_F(SaleFlowTest, TwoLinesPaidByCashAndCardReachTheReceiptAndTheStore)
{
    connectPrinter();
    bindVenue();
    // The returned shift is kept for its id, which names the stored shift document read near the
    // end.
    const Shift shift = state->openShift(0);
    KassaController& kassa = openRegister();
    kassa.startTakeaway();

    ASSERT_TRUE(tap(catalog, "Основные блюда"));
    ASSERT_TRUE(tap(catalog, "Плов"));
    ASSERT_TRUE(tap(catalog, "Плов"));
    // The tea belongs to the other category, so the scan must find it by barcode whatever tiles
    // are shown. Unlike tap, a direct call does not drain events itself.
    catalog->handleScannedCode(kTeaBarcode);
    testsupport::drainEvents();
    // Two taps on the same dish must merge into one line of quantity 2, so two lines are expected
    // and not three.
    ASSERT_EQ(kassa.activeCheck().lines.size(), 2);
    EXPECT_EQ(kassa.activeCheck().lines[0].product.name, "Плов");
    EXPECT_DOUBLE_EQ(kassa.activeCheck().lines[0].qty, 2);
    EXPECT_EQ(kassa.activeCheck().lines[1].product.name, "Чай с мятой");
    EXPECT_EQ(kassa.activeCheck().dueFor(*state), 98000);
    screenshot(window.get(), "catalog");

    const CheckId checkId = kassa.activeCheck().id();
    // The result stays pending for the whole flow, including the time the receipt view stands in
    // the payment page's place.
    const RouteResult flow = showPaymentScreen(registerPage, *state, kassa, checkId, printing);
    testsupport::drainEvents();
    auto* payment = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_NE(payment, nullptr);
    EXPECT_TRUE(payment->printAfterPayment()) << "a printer is configured";
    EXPECT_TRUE(texts(payment).contains("Чек №1"));

    // 50 000 typed on the hardware keys goes to cash; card takes what remains.
    QTest::keyClicks(payment, "50000");
    EXPECT_EQ(payment->model().entered(), "50000");
    ASSERT_TRUE(tap(payment, "Наличными"));
    ASSERT_TRUE(tap(payment, "Карточкой"));
    EXPECT_EQ(payment->model().tender(Tender::Cash), 50000);
    // The card button is tapped with nothing typed, so it takes the rest: 98 000 − 50 000 = 48
    // 000.
    EXPECT_EQ(payment->model().tender(Tender::Card), 48000);
    EXPECT_EQ(payment->model().remaining(), 0);
    screenshot(window.get(), "payment_screen");

    // Enter pressed twice on the page books one sale.
    const QPointer<PaymentScreen> page(payment);
    QTest::keyClick(payment, Qt::Key_Return);
    // The first Enter may already have destroyed the page; the QPointer is then null and the
    // second key is not sent to a dangling pointer. Events are not drained in between, so the
    // second press comes as early as it can.
    if (page)
        QTest::keyClick(page, Qt::Key_Return);
    testsupport::drainEvents();
    ASSERT_EQ(state->receipts.size(), 1);
    auto* view = qobject_cast<ReceiptView*>(navigator->top());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(navigator->depth(), 2) << "the receipt view took the payment page's place";

    const ReceiptViewData& shown = view->data();
    EXPECT_EQ(shown.number, 1);
    EXPECT_EQ(shown.due, 98000);
    // The two tenders add up to the due exactly, which is also why no "Сдача" label may appear
    // below.
    EXPECT_EQ(shown.change, 0);
    EXPECT_EQ(shown.cashierName, "Dilnoza Karimova");
    ASSERT_EQ(shown.lines.size(), 2);
    EXPECT_EQ(shown.lines[0].name, "Плов");
    EXPECT_EQ(shown.lines[0].qtyText, "×2 × 45 000");
    EXPECT_EQ(shown.lines[0].amountText, "90 000");
    ASSERT_EQ(shown.payLines.size(), 2);
    EXPECT_EQ(shown.payLines[0].label, "Наличными");
    EXPECT_EQ(shown.payLines[0].amountText, "50 000");
    EXPECT_EQ(shown.payLines[1].label, "Карточкой");
    EXPECT_EQ(shown.payLines[1].amountText, "48 000");
    EXPECT_EQ(shown.printable.number, "№1");
    EXPECT_EQ(shown.printable.cashier, "Dilnoza Karimova");
    EXPECT_EQ(shown.printable.cafeName, "Kafe Tolmaro");
    EXPECT_EQ(shown.printable.address, std::optional<QString>("Navoiy 5"));
    EXPECT_EQ(shown.printable.dateText, "15.05.2024 14:30");
    EXPECT_EQ(shown.printable.total, 98000);
    EXPECT_EQ(shown.printable.subtotal, 98000);
    EXPECT_EQ(shown.printable.payment, "Наличными + Карточкой");
    EXPECT_EQ(shown.printable.footer, "Рахмат! Спасибо!");
    const QStringList viewTexts = texts(view);
    EXPECT_TRUE(viewTexts.contains("Оплачено ✓"));
    EXPECT_TRUE(viewTexts.contains("Navoiy 5 · Касса №1"));
    EXPECT_TRUE(viewTexts.contains(sum(98000)));
    EXPECT_FALSE(viewTexts.contains("Сдача"));
    EXPECT_FALSE(viewTexts.contains("Клиент"));

    // Printed by itself after the first frame, on the printer at 127.0.0.1.
    const QByteArray printed = printedBytes();
    // printedBytes gives an empty array when the job has not closed within 10 seconds, so a
    // timeout stops here instead of showing up as a byte mismatch.
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed, buildReceiptBytes(shown.printable, 80));
    EXPECT_TRUE(printed.contains(*escpos::encodeCp866("Наличными + Карточкой")));
    EXPECT_TRUE(testsupport::waitUntil([this] { return toastText() == "Чек напечатан 🖨"; }, 5000));
    screenshot(window.get(), "receipt_view");

    // "🖨 Печать" prints another copy.
    ASSERT_TRUE(tap(view, "🖨 Печать"));
    // Index 1 is the second connection, as each job is expected on its own. Equal bytes mean the
    // copy repeats the number and time of the first print.
    EXPECT_EQ(printedBytes(1), printed);

    // The stored receipt, the shift and the accounts.
    settle();
    const auto receipts = venueCollection("receipts");
    ASSERT_EQ(receipts.size(), 1);
    const QVariantMap stored = receipts.first();
    EXPECT_EQ(stored.value("id").toLongLong(), 1);
    EXPECT_EQ(stored.value("sum").toLongLong(), 98000);
    EXPECT_EQ(stored.value("payCash").toLongLong(), 50000);
    EXPECT_EQ(stored.value("payCard").toLongLong(), 48000);
    EXPECT_EQ(stored.value("payment").toString(), "Наличными + Карточкой");
    EXPECT_EQ(stored.value("items").toString(), "Плов ×2, Чай с мятой ×1");
    EXPECT_EQ(stored.value("waiter").toString(), "Dilnoza Karimova");
    EXPECT_EQ(stored.value("status").toString(), "Закрыт");
    const QVariantMap storedShift = venueDoc("shifts/" + QString::number(shift.id));
    EXPECT_EQ(storedShift.value("revenue").toLongLong(), 98000);
    EXPECT_EQ(storedShift.value("cash").toLongLong(), 50000);
    EXPECT_EQ(storedShift.value("card").toLongLong(), 48000);
    EXPECT_EQ(storedShift.value("checks").toLongLong(), 1);
    // Account 1 ends with the cash part and account 2 with the card part, together the 98 000 of
    // the sale.
    EXPECT_EQ(venueDoc("accounts/1").value("balance").toLongLong(), 50000);
    EXPECT_EQ(venueDoc("accounts/2").value("balance").toLongLong(), 48000);
    EXPECT_TRUE(venueCollection("openChecks").isEmpty());

    // "Новый чек" returns to the register, which holds a fresh empty check.
    EXPECT_FALSE(flow.isDone());
    ASSERT_TRUE(tap(view, "Новый чек"));
    EXPECT_EQ(navigator->top(), registerPage);
    ASSERT_TRUE(flow.isDone());
    EXPECT_EQ(flow.value().toString(), PaymentScreen::kPaid);
    // One check means the paid one was replaced, not kept beside the new one.
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
}

}  // namespace
