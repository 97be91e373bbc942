// One sale on the narrow layout in a window of 800 × 1000 logical pixels: a table opened from the
// halls, lines added from the catalogue, a client of a discount group attached in the client
// tab, payment in cash, the receipt printed on the printer at 127.0.0.1, and back to the halls,
// where the table is free again. Pictures of the sale view and the halls view are kept.
#include "app/screens/kassa/payment_screen.h"
#include "app/screens/kassa/receipt_view.h"
#include "app/printing/escpos_cp866.h"
#include "app/printing/printer_receipt_bytes.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/narrow_register_fixture.h"

namespace {

class NarrowSaleFlow : public NarrowRegisterFixture {
public:
    // Toasts stay in tests; the pictures show what lies under them.
    void hideToast()
    {
        if (QWidget* toast = currentToast(window.get()))
            toast->hide();
    }
};

TEST_F(NarrowSaleFlow, TableCatalogueClientPaymentAndBackToTheHalls)
{
    connectPrinter();
    // A fuller menu and hall, so the pictures show the grids as a venue has them.
    const QStringList dishes = {QStringLiteral("Лагман"), QStringLiteral("Шашлык из баранины"), QStringLiteral("Манты"),
                                QStringLiteral("Самса"), QStringLiteral("Нарын"), QStringLiteral("Шурпа")};
    for (int i = 0; i < dishes.size(); ++i) {
        Product dish = makeProduct(10 + i, dishes[i], 28000 + 3000 * i);
        dish.categoryId = 2;
        dish.photo = QStringLiteral("🍲");
        state->products.append(dish);
    }
    for (int i = 3; i <= 6; ++i)
        state->tables.append(RestTable{10 + i * 10, 1, QStringLiteral("Стол %1").arg(i), 4, 0});
    KassaNarrow* layout = unlockNarrow();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(window->size(), QSize(800, 1000));
    ASSERT_TRUE(view().hallMode());

    // The halls: a free table asks for the guests, starting at its seats.
    ASSERT_TRUE(press(halls(), QStringLiteral("Стол 1")));
    ModalRoute* guests = topRoute();
    ASSERT_NE(guests, nullptr);
    EXPECT_EQ(labelText(guests, QStringLiteral("stepperValue")), QStringLiteral("4"));
    ASSERT_TRUE(press(guests, QStringLiteral("−1")));
    ASSERT_TRUE(press(guests, QStringLiteral("Открыть стол")));
    EXPECT_FALSE(view().hallMode());
    EXPECT_EQ(kassa().activeCheck().tableId, 11);
    EXPECT_EQ(kassa().activeCheck().guests, 3);

    // The catalogue: two teas from a category, a plov from another.
    ASSERT_TRUE(press(catalog(), QStringLiteral("Горячие напитки")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Чай зелёный")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Чай зелёный")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Все товары")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Основные блюда")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Плов")));
    ASSERT_EQ(kassa().activeCheck().lines.size(), 2);
    EXPECT_DOUBLE_EQ(kassa().activeCheck().lines[0].qty, 2);
    EXPECT_EQ(kassa().activeCheck().dueFor(*state), 51000);

    // The client tab: search, attach a VIP client (10 %), back to the catalogue.
    ASSERT_TRUE(press(layout, QStringLiteral("Клиент")));
    ClientTab* picker = layout->clientTab();
    ASSERT_NE(picker, nullptr);
    screenshot(QStringLiteral("compact_client_tab"));
    picker->setQuery(QStringLiteral("карим"));
    settle();
    ASSERT_TRUE(press(picker, QStringLiteral("Анна Каримова")));
    EXPECT_EQ(toastText(), QStringLiteral("Анна Каримова — скидка 10%"));
    EXPECT_EQ(view().leftTab(), 0);
    ASSERT_TRUE(kassa().activeCheck().client.has_value());
    EXPECT_EQ(kassa().discountAmount(), 5100);
    EXPECT_EQ(kassa().activeCheck().dueFor(*state), 45900);

    ASSERT_TRUE(press(panel(), QStringLiteral("развернуть")));
    settle();
    EXPECT_EQ(allShown<QAbstractButton>(panel(), QStringLiteral("lineRow")).size(), 2);
    EXPECT_NE(shown(panel(), QStringLiteral("discountRow")), nullptr);
    EXPECT_EQ(labelText(shown(panel(), QStringLiteral("payButton")), QStringLiteral("label")),
              QStringLiteral("Оплатить ") + sum(45900));
    // No widget of the sale view lies outside the window or over another.
    for (QWidget* part : {static_cast<QWidget*>(catalog()), static_cast<QWidget*>(panel())}) {
        const QRect inWindow(part->mapTo(window.get(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << part->objectName().toStdString();
    }
    EXPECT_LE(catalog()->geometry().bottom(), panel()->geometry().top());
    EXPECT_GT(catalog()->height(), 250) << "the catalogue keeps room above the open check";
    hideToast();
    screenshot(QStringLiteral("compact_sale"));

    // Payment: all in cash; the receipt is printed and carries the discount.
    ASSERT_TRUE(press(panel(), QStringLiteral("Оплатить")));
    auto* payment = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_NE(payment, nullptr);
    ASSERT_TRUE(press(payment, QStringLiteral("Наличными")));
    ASSERT_TRUE(press(payment, QStringLiteral("Оплатить")));
    ASSERT_EQ(state->receipts.size(), 1);
    EXPECT_EQ(state->receipts.first().sum, 45900);
    EXPECT_EQ(state->receipts.first().items, QStringLiteral("Чай зелёный ×2, Плов ×1"));
    auto* receipt = qobject_cast<ReceiptView*>(navigator->top());
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->data().printable.discount, 5100);
    EXPECT_EQ(receipt->data().printable.total, 45900);
    const bool printed = testsupport::waitUntil(
        [this] { return !printer.connections().isEmpty() && printer.connections().first()->closed; }, 10000);
    ASSERT_TRUE(printed);
    const QByteArray bytes = printer.connections().first()->bytes;
    EXPECT_EQ(bytes, buildReceiptBytes(receipt->data().printable, 80));
    EXPECT_TRUE(bytes.contains(*escpos::encodeCp866(QStringLiteral("Плов"))));

    // "Новый чек" returns to the register with a fresh check; "Залы" shows the table free.
    ASSERT_TRUE(press(receipt, QStringLiteral("Новый чек")));
    EXPECT_EQ(navigator->top(), screen);
    ASSERT_EQ(kassa().checks().size(), 1);
    EXPECT_TRUE(kassa().activeCheck().lines.isEmpty());
    EXPECT_FALSE(kassa().activeCheck().client.has_value());
    ASSERT_TRUE(press(narrow(), QStringLiteral("Залы")));
    EXPECT_TRUE(view().hallMode());
    QAbstractButton* table = nullptr;
    for (QAbstractButton* card : allShown<QAbstractButton>(halls(), QStringLiteral("tableCard")))
        if (card->accessibleName() == QStringLiteral("Стол 1"))
            table = card;
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->property("occupied").toBool());
    EXPECT_EQ(labelText(table, QStringLiteral("tableState")), QStringLiteral("свободен"));

    // Another table taken meanwhile shows its due on its card.
    ASSERT_TRUE(press(halls(), QStringLiteral("Стол 2")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Открыть стол")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Шашлык из баранины")));
    ASSERT_TRUE(press(narrow(), QStringLiteral("Залы")));
    QAbstractButton* taken = nullptr;
    for (QAbstractButton* card : allShown<QAbstractButton>(halls(), QStringLiteral("tableCard")))
        if (card->accessibleName() == QStringLiteral("Стол 2"))
            taken = card;
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->property("occupied").toBool());
    EXPECT_EQ(labelText(taken, QStringLiteral("tableState")), sum(kassa().tableDue(12)));
    hideToast();
    screenshot(QStringLiteral("compact_halls"));
}

}  // namespace
