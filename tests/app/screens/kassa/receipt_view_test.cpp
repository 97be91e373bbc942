/*
 * Checks the receipt view of a finished sale: which rows it shows and when it prints. The tests
 * take one plain sale, change the fields they care about, and push a view of it onto the
 * register's page stack. The view draws on the sale data, the café details in the shared state and
 * the printing service, so state and printer must be set up before the view is shown.
 */
#include "app/screens/kassa/receipt_view.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/sale_flow_fixture.h"

namespace {

class ReceiptViewTest : public SaleFlowFixture {
protected:
    // Two portions at 45 000 make the 90 000 due. Discount, service, rent, change, client and
    // cashierName stay unset, so their absence can be tested; printable, the data for the paper
    // receipt, has its own cashier.
    static ReceiptViewData sample()
    {
        ReceiptViewData d;
        d.lines = {{"Плов", "×2 × 45 000", "90 000"}};
        d.due = 90000;
        d.payLines = {{"Карточкой", "90 000"}};
        d.opened = "14:00";
        d.closed = "14:30";
        d.number = 12;
        d.printable.cafeName = "Kafe";
        d.printable.number = "№12";
        d.printable.cashier = "Кассир";
        d.printable.lines = {{"Плов", 2, 45000}};
        d.printable.subtotal = 90000;
        d.printable.total = 90000;
        d.printable.payment = "Карточкой";
        d.printable.footer = "Рахмат! Спасибо!";
        return d;
    }

    // Draining events after the push lets work the view has queued run before a test looks at it.
    ReceiptView* show(const ReceiptViewData& data)
    {
        auto* view = new ReceiptView(*state, data, printing);
        navigator->push(view);
        testsupport::drainEvents();
        return view;
    }
};

// Only whole sevens count: 355 px gives 50 dashes like 350, with 5 px left over, while 6 and −5
// give an empty text.
TEST(ReceiptViewRule, ADashedRuleHasOneDashPerSevenPixels)
{
    EXPECT_EQ(dashedRuleText(350), QString("- ").repeated(50));
    EXPECT_EQ(dashedRuleText(355), QString("- ").repeated(50));
    EXPECT_EQ(dashedRuleText(6), "");
    EXPECT_EQ(dashedRuleText(-5), "");
}

TEST_F(ReceiptViewTest, RowsAppearOnlyForWhatTheSaleHas)
{
    openRegister();
    ReceiptView* view = show(sample());
    QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains("Моё заведение"));
    EXPECT_TRUE(shown.contains("Касса №1")) << "no address";
    EXPECT_TRUE(shown.contains("№12"));
    EXPECT_TRUE(shown.contains("Кассир"));
    EXPECT_TRUE(shown.contains("Открыт"));
    EXPECT_TRUE(shown.contains("14:30"));
    EXPECT_TRUE(shown.contains(sum(90000)));
    for (const QString absent : {"Клиент", "Сдача", "Обслуживание", "Аренда стола"})
        EXPECT_FALSE(shown.contains(absent)) << absent.toStdString();
    // The discount label carries its percentage, as in "Скидка 10%", so an exact match on the bare
    // word would miss it; the joined text is searched instead.
    EXPECT_FALSE(shown.join("|").contains("Скидка"));
    auto* cashier = view->findChild<QLabel*>("kv:Кассир");
    ASSERT_NE(cashier, nullptr);
    // The value follows the unset cashierName, not the cashier in printable.
    EXPECT_EQ(cashier->text(), "") << "a sale without a cashier shows an empty value";

    ReceiptViewData full = sample();
    // 9 000 is 10% of 90 000, and 8 100 is 10% of the 81 000 left. The due amount stays at 90 000,
    // as only the rows are checked here, not their sum.
    full.discountPct = 10;
    full.discount = 9000;
    full.service = 8100;
    full.serviceLabel = "Обслуживание 10%";
    full.rent = 20000;
    full.rentLabel = "Аренда стола (1 ч)";
    full.change = 500;
    full.clientName = "Aziz";
    full.cashierName = "Dilnoza";
    state->cafeInfo["address"] = "Navoiy 5";
    view = show(full);
    shown = texts(view);
    EXPECT_TRUE(shown.contains("Navoiy 5 · Касса №1"));
    EXPECT_TRUE(shown.contains("Aziz"));
    EXPECT_TRUE(shown.contains("Скидка 10%"));
    EXPECT_TRUE(shown.contains("−9 000"));
    EXPECT_TRUE(shown.contains("Обслуживание 10%"));
    EXPECT_TRUE(shown.contains("+8 100"));
    EXPECT_TRUE(shown.contains("Аренда стола (1 ч)"));
    EXPECT_TRUE(shown.contains("+20 000"));
    EXPECT_TRUE(shown.contains("Сдача"));
    EXPECT_TRUE(shown.contains("500"));
}

TEST_F(ReceiptViewTest, WithoutAutoPrintNothingPrintsUntilAsked)
{
    // With a printer connected, the silence below comes from autoPrint being unset.
    connectPrinter();
    openRegister();
    ReceiptView* view = show(sample());
    // Gives an unasked print job time to reach the printer before the check that none did.
    testsupport::drainEvents(20);
    EXPECT_TRUE(printer.connections().isEmpty());
    ASSERT_TRUE(tap(view, "🖨 Печать"));
    EXPECT_FALSE(printedBytes().isEmpty());
}

TEST_F(ReceiptViewTest, AutoPrintWithoutAPrinterOpensThePickerThatPrints)
{
    openRegister();
    ReceiptViewData data = sample();
    data.autoPrint = true;
    show(data);
    // The picker opens some time after the view, so the test polls for it for up to three seconds.
    ASSERT_TRUE(testsupport::waitUntil([this] { return topRoute() != nullptr; }, 3000));
    ModalRoute* picker = topRoute();
    EXPECT_TRUE(texts(picker).contains("Принтер чеков"));
    EXPECT_TRUE(printer.connections().isEmpty());
}

}  // namespace
