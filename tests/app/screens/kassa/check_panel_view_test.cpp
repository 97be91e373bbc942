// The desktop check panel: its figures, the precheck, and the panel over a real register (lines,
// steppers, the line dialog, the check menu, printing to a printer stand-in on 127.0.0.1).
#include "app/register/check_panel_figures.h"
#include "app/register/precheck_receipt.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/register_screen_fixture.h"

namespace {

// A 10% group. Clients refer to it by name, as the third argument of makeClient, so the tests have
// to put it into state->clientGroups before a discount appears.
ClientGroup vipGroup()
{
    ClientGroup group;
    group.id = 1;
    group.name = QStringLiteral("VIP");
    group.percent = 10;
    return group;
}

// Tests under this name call the figure functions with a hand-made check and the fixture's state
// and clock; they do not open the register.
class CheckPanelFigures : public RegisterScreenFixture {};

TEST_F(CheckPanelFigures, ContextStripNamesTableHallGuestsAndRate)
{
    CheckDoc check(4, clock);
    EXPECT_EQ(contextStripText(check, *state), QString());  // neither a table nor takeaway
    check.orderType = kTakeaway;
    EXPECT_EQ(contextStripText(check, *state), QStringLiteral("🥡 Навынос"));
    check.orderType = kDineIn;
    // The strip prints names, not ids: table 12 is called "Стол 2" and hall 1 "Основной". Both are
    // looked up in the state.
    check.tableId = 12;
    check.hallId = 1;
    check.guests = 3;
    EXPECT_EQ(contextStripText(check, *state), QStringLiteral("🍽 Стол 2 · Основной · 3 гост. · ⏱ ") + groupNum(50000) + "/ч");
    // With hourly rent off and no guests, both parts disappear together with their separators.
    state->hourlyRentEnabled = false;
    check.guests = 0;
    EXPECT_EQ(contextStripText(check, *state), QStringLiteral("🍽 Стол 2 · Основной"));
    // With ids the state does not know, the table falls back to the bare word and the hall is left
    // out.
    check.tableId = 404;  // gone
    check.hallId = 9;     // gone
    EXPECT_EQ(contextStripText(check, *state), QStringLiteral("🍽 Стол"));
}

TEST_F(CheckPanelFigures, TotalsShowDiscountServiceAndRentOnlyAboveZero)
{
    state->clientGroups = {vipGroup()};
    state->serviceFeePct = 10;
    CheckDoc check(1, clock);
    CheckLine line;
    line.lineId = QStringLiteral("a");
    line.product = plov;
    line.qty = 2;
    check.lines.append(line);
    check.orderType = kTakeaway;
    // Takeaway pays no service charge although 10% is set, so 2 × 35 000 = 70 000 is the only row.
    EXPECT_EQ(totalsRows(check, *state), (QList<TotalsRow>{{"К оплате", sum(70000), AppTheme::ink, true}}));

    check.orderType = kDineIn;
    check.tableId = 12;
    check.hallId = 1;
    check.seatedAt = clock;
    check.client = makeClient(1, QStringLiteral("Анна"), QStringLiteral("VIP"));
    // Rent runs from seatedAt to the fixture's clock, so moving the clock by 75 minutes is what
    // creates the rent row. The service charge is taken after the discount, 10% of 63 000, and
    // rent is added last without either.
    clock = clock.addSecs(75 * 60);
    // 70 000 − 7 000 discount, + 6 300 service, + 62 500 rent for 1 h 15 min at 50 000.
    EXPECT_EQ(totalsRows(check, *state),
              (QList<TotalsRow>{{"Скидка клиента 10%", "−" + sum(7000), AppTheme::success},
                                {"Обслуживание 10%", "+" + sum(6300), AppTheme::muted},
                                {"⏱ Аренда стола · 1 ч 15 мин", "+" + sum(62500), AppTheme::warning},
                                {"К оплате", sum(70000 - 7000 + 6300 + 62500), AppTheme::ink, true}}));

    // A client whose group gives nothing: no discount row, the chip still says 0 %.
    check.client = makeClient(2, QStringLiteral("Бобур"), QStringLiteral("Нет такой"));
    state->serviceFeePct = 0;
    // Without a seating time no rent runs, and with the service charge at 0 only the amount due is
    // left.
    check.seatedAt.reset();
    EXPECT_EQ(totalsRows(check, *state).size(), 1);
    EXPECT_EQ(clientChipText(check.client->name, check.discountPctFor(*state)), QStringLiteral("👤 Бобур · −0%"));
}

TEST(CheckPanelSteps, TheLineDialogRoundsToTwoDecimalsOrRemoves)
{
    // Rounding is on the exact binary value: 2.005 is stored just below the half and goes down,
    // 1.125 is exact and goes up.
    const struct {
        double qty;
        double step;
        std::optional<double> result;
    } cases[] = {
        {1, 1, 2},         {1, -0.5, 0.5},    {0.5, -0.5, std::nullopt}, {1, -1, std::nullopt},
        {0.5, -1, std::nullopt}, {1.333, 0.5, 1.83}, {1.005, 1, 2},  {2.675, 0.5, 3.17},  {0.125, 1, 1.13},
        {0.25, 0.5, 0.75}, {3, 0.5, 3.5},
    };
    // A result of zero or less comes back as nullopt, which means the line is to be removed: 0.5 −
    // 0.5 and 0.5 − 1 both give that. Otherwise the sum is rounded, so 1.333 + 0.5 = 1.833 becomes
    // 1.83.
    for (const auto& c : cases) {
        const std::optional<double> got = qtyAfterStep(c.qty, c.step);
        // Fatal on a mismatch, so the dereference below cannot meet an empty optional.
        ASSERT_EQ(got.has_value(), c.result.has_value()) << c.qty << " " << c.step;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.result) << c.qty << " " << c.step;
        }
    }
    EXPECT_EQ(lineTotal(35000, 0.5), 17500);
    EXPECT_EQ(lineTotal(3, 0.5), 2);  // 1.5 rounds away from zero
    EXPECT_EQ(lineNoteText(QStringLiteral("большой"), QStringLiteral("без лука")), QStringLiteral("большой · 💬 без лука"));
    EXPECT_EQ(lineNoteText(std::nullopt, QStringLiteral("без лука")), QStringLiteral("💬 без лука"));
    EXPECT_EQ(lineNoteText(QStringLiteral("большой"), std::nullopt), QStringLiteral("большой"));
    EXPECT_EQ(lineNoteText(std::nullopt, std::nullopt), QString());
}

TEST_F(CheckPanelFigures, PrecheckCarriesEveryField)
{
    state->clientGroups = {vipGroup()};
    state->serviceFeePct = 5;
    CheckDoc check(7, clock);
    CheckLine first;
    first.lineId = QStringLiteral("a");
    first.product = plov;
    first.qty = 1.5;
    first.modification = QStringLiteral("большой");
    first.comment = QStringLiteral("без лука");
    CheckLine second;
    second.lineId = QStringLiteral("b");
    second.product = tea;
    second.qty = 2;
    check.lines = {first, second};
    check.tableId = 12;
    check.hallId = 1;
    check.seatedAt = clock;
    check.client = makeClient(1, QStringLiteral("Анна"), QStringLiteral("VIP"));
    // Half an hour is billed as a whole first hour, 50 000. Past that hour the minutes count, as
    // in the totals test, where 75 minutes cost 62 500.
    clock = clock.addSecs(30 * 60);
    Employee cashier;
    cashier.name = QStringLiteral("Анна Петрова");
    // The check works out the amount due and it is handed to the receipt, so the printed total can
    // be compared with that same figure.
    const qint64 due = check.dueFor(*state);
    const ReceiptData data = precheckReceipt(check, *state, cashier, due, QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    EXPECT_EQ(data.cafeName, QStringLiteral("Кафе Тест"));
    EXPECT_EQ(data.address, QStringLiteral("ул. Навои, 1"));
    EXPECT_EQ(data.number, QStringLiteral("№7 (пречек)"));
    EXPECT_EQ(data.cashier, QStringLiteral("Анна Петрова"));
    EXPECT_EQ(data.dateText, QStringLiteral("05.03.2024 09:07"));
    ASSERT_EQ(data.lines.size(), 2);
    EXPECT_EQ(data.lines[0].name, QStringLiteral("Плов (большой)"));
    EXPECT_EQ(data.lines[0].qty, 1.5);
    EXPECT_EQ(data.lines[0].price, 35000);
    EXPECT_EQ(data.lines[1].name, QStringLiteral("Чай зелёный"));
    // The subtotal is 35 000 × 1.5 + 8 000 × 2 = 68 500. The 10% discount takes off 6 850 and
    // leaves the 61 650 on which the service charge is counted.
    EXPECT_EQ(data.subtotal, 52500 + 16000);
    EXPECT_EQ(data.discountLabel, QStringLiteral("Скидка 10%"));
    EXPECT_EQ(data.discount, 6850);
    EXPECT_EQ(data.serviceLabel, QStringLiteral("Обслуживание 5%"));
    EXPECT_EQ(data.service, 3083);  // 61 650 × 5 % = 3 082.5, away from zero
    EXPECT_EQ(data.rentLabel, QStringLiteral("Аренда стола (1 ч)"));  // the first hour is billed whole
    EXPECT_EQ(data.rent, 50000);
    EXPECT_EQ(data.total, due);
    EXPECT_EQ(data.payment, QStringLiteral("Предчек (к оплате)"));
    EXPECT_EQ(data.footer, QStringLiteral("Предчек — не фискальный документ"));

    // The seating time stays set, so it is the missing table and the takeaway type that remove the
    // rent. Labels become empty optionals instead of rows with 0, and without an employee the
    // cashier falls back to "Кассир".
    check.client.reset();
    check.tableId.reset();
    check.orderType = kTakeaway;
    const ReceiptData plain = precheckReceipt(check, *state, std::nullopt, 0, clock);
    EXPECT_EQ(plain.cashier, QStringLiteral("Кассир"));
    EXPECT_FALSE(plain.discountLabel.has_value());
    EXPECT_FALSE(plain.serviceLabel.has_value());
    EXPECT_FALSE(plain.rentLabel.has_value());
    EXPECT_EQ(plain.rent, 0);
}

// Works on the panel of an opened register: tests change the check through the controller or by
// pressing buttons, then read the result from the other side.
class CheckPanelWidget : public RegisterScreenFixture {
public:
    // Null until the desktop screen exists, so openRegister() and unlock() come first.
    CheckPanel* panel() { return desktop() ? desktop()->checkPanel() : nullptr; }
    QList<QAbstractButton*> rows()
    {
        // Pending updates are let through before the rows are collected. Tests call rows() again
        // after a change instead of keeping row pointers, since the panel may have replaced them.
        settle();
        return allShown<QAbstractButton>(panel(), QStringLiteral("lineRow"));
    }
    // A seated check with guests, ready for lines.
    void seatAtTable()
    {
        openRegister();
        unlock();
        // A fatal assertion in a helper ends the helper only; the test that called it goes on with
        // its next line.
        ASSERT_NE(desktop(), nullptr);
        QAbstractButton* card = nullptr;
        for (QAbstractButton* b : allShown<QAbstractButton>(desktop(), QStringLiteral("tableCard")))
            if (b->accessibleName() == QStringLiteral("Стол 1"))
                card = b;
        ASSERT_NE(card, nullptr);
        card->click();
        settle();
        // One press brings the party to the five guests the tests below expect.
        ASSERT_TRUE(press(topRoute(), QStringLiteral("+1")));
        ASSERT_TRUE(press(topRoute(), QStringLiteral("Открыть стол")));
        ASSERT_FALSE(desktop()->view().hallMode());
    }
};

TEST_F(CheckPanelWidget, LinesStepAndAQuantityOfZeroRemovesTheLine)
{
    seatAtTable();
    EXPECT_EQ(kassa().activeCheck().guests, 5);
    EXPECT_NE(shown(panel(), QStringLiteral("emptyCheck")), nullptr);
    auto* pay = shown<QAbstractButton>(panel(), QStringLiteral("payButton"));
    ASSERT_NE(pay, nullptr);
    // An empty check marks the button with the "faded" property. The click below must still be
    // harmless: no new page and no dialog.
    EXPECT_TRUE(pay->property("faded").toBool());
    pay->click();  // nothing for a check without lines
    settle();
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(openRoutes(), 0);

    // One plov and two teas make two lines, because the same product added again raises the
    // quantity. The tea line then shows 2 × 8 000 = 16 000.
    kassa().addProduct(plov);
    kassa().addProduct(tea);
    kassa().addProduct(tea);
    ASSERT_EQ(rows().size(), 2);
    QAbstractButton* teaRow = rows()[1];
    EXPECT_EQ(shown<QLabel>(teaRow, QStringLiteral("lineQty"))->text(), QStringLiteral("2"));
    EXPECT_EQ(shown<QLabel>(teaRow, QStringLiteral("lineTotal"))->text(), groupNum(16000));
    ASSERT_TRUE(press(teaRow, QStringLiteral("+")));
    EXPECT_EQ(kassa().activeCheck().lines[1].qty, 3);
    // Three presses take the tea from 3 to 0, and the last one removes its line. The row is
    // fetched again for each press.
    ASSERT_TRUE(press(rows()[1], QStringLiteral("−")));
    ASSERT_TRUE(press(rows()[1], QStringLiteral("−")));
    ASSERT_TRUE(press(rows()[1], QStringLiteral("−")));
    EXPECT_EQ(kassa().activeCheck().lines.size(), 1);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->accessibleName(), QStringLiteral("Плов"));
    pay = shown<QAbstractButton>(panel(), QStringLiteral("payButton"));
    EXPECT_FALSE(pay->property("faded").toBool());
    EXPECT_EQ(shown<QLabel>(pay, QStringLiteral("label"))->text(), QStringLiteral("Оплатить ") + sum(35000));
}

TEST_F(CheckPanelWidget, LineDialogStepsAtOnceSavesTheCommentAndRemovesAtZero)
{
    seatAtTable();
    kassa().addProduct(plov);
    // Starts the dialog from 0.5, so +1 has to give 1.5 and a fractional quantity is covered too.
    kassa().changeQty(kassa().activeCheck().lines[0].lineId, -0.5);
    rows()[0]->click();
    settle();
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    auto* qtyBox = shown<QLabel>(dialog, QStringLiteral("dialogQty"));
    EXPECT_EQ(qtyBox->text(), qty(0.5));
    ASSERT_TRUE(press(dialog, QStringLiteral("+1")));
    // The step is in the check before "Готово" is pressed. The comment waits for that button and
    // is trimmed when it is stored.
    EXPECT_EQ(kassa().activeCheck().lines[0].qty, 1.5);
    EXPECT_EQ(qtyBox->text(), qty(1.5));
    enterText(shown<QLineEdit>(dialog, QStringLiteral("lineComment")), QStringLiteral("  без лука "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Готово")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(kassa().activeCheck().lines[0].comment, QStringLiteral("без лука"));
    EXPECT_EQ(shown<QLabel>(rows()[0], QStringLiteral("lineNote"))->accessibleName(), QStringLiteral("💬 без лука"));

    // Closing with "✕" drops the typed comment but keeps the steps.
    rows()[0]->click();
    settle();
    dialog = topRoute();
    ASSERT_TRUE(press(dialog, QStringLiteral("−1")));
    enterText(shown<QLineEdit>(dialog, QStringLiteral("lineComment")), QStringLiteral("другой"));
    ASSERT_TRUE(press(dialog, QStringLiteral("✕")));
    EXPECT_EQ(kassa().activeCheck().lines[0].qty, 0.5);
    EXPECT_EQ(kassa().activeCheck().lines[0].comment, QStringLiteral("без лука"));

    rows()[0]->click();
    settle();
    // 0.5 − 0.5 = 0 removes the line and closes the dialog by itself, since there is nothing left
    // to edit.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("−0,5")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_TRUE(kassa().activeCheck().lines.isEmpty());
}

TEST_F(CheckPanelWidget, ALineRemovedElsewhereIsNotWrittenByItsOpenDialog)
{
    seatAtTable();
    kassa().addProduct(plov);
    kassa().addProduct(tea);
    rows()[0]->click();
    settle();
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    // The dialog was opened for the plov at index 0, and after the removal the tea stands at that
    // index. A dialog that went by position would raise the tea to 2, so its quantity has to stay
    // 1 while the dialog closes.
    kassa().removeLine(kassa().activeCheck().lines[0].lineId);  // as a merge from another register would
    ASSERT_TRUE(press(dialog, QStringLiteral("+1")));
    EXPECT_EQ(openRoutes(), 0);
    ASSERT_EQ(kassa().activeCheck().lines.size(), 1);
    EXPECT_EQ(kassa().activeCheck().lines[0].product.id, tea.id);
    EXPECT_EQ(kassa().activeCheck().lines[0].qty, 1);
}

TEST_F(CheckPanelWidget, CheckMenuCommentCloseWithoutPayAndClear)
{
    seatAtTable();
    kassa().addProduct(plov);
    // Remembered now because the check is gone by the time the toast names it.
    const qint64 number = kassa().activeCheck().number;

    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Комментарий к чеку")));
    ModalRoute* comment = topRoute();
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(openRoutes(), 1);  // the menu closed first
    // A blank comment is stored as no comment at all, though the toast still reports it as saved.
    enterText(shown<QLineEdit>(comment, QStringLiteral("checkCommentInput")), QStringLiteral("   "));
    ASSERT_TRUE(press(comment, QStringLiteral("Сохранить")));
    EXPECT_FALSE(kassa().activeCheck().comment.has_value());
    EXPECT_EQ(toastText(), QStringLiteral("Комментарий сохранён"));
    EXPECT_EQ(shown(panel(), QStringLiteral("checkComment")), nullptr);

    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Комментарий к чеку")));
    enterText(shown<QLineEdit>(topRoute(), QStringLiteral("checkCommentInput")), QStringLiteral(" у окна "));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Сохранить")));
    EXPECT_EQ(kassa().activeCheck().comment, QStringLiteral("у окна"));
    EXPECT_NE(shown(panel(), QStringLiteral("checkComment")), nullptr);

    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Очистить заказ")));
    // Answers the confirmation. Clearing drops the lines and the comment, but the table and its
    // guests stay with the check.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Очистить")));
    EXPECT_TRUE(kassa().activeCheck().lines.isEmpty());
    EXPECT_FALSE(kassa().activeCheck().comment.has_value());
    EXPECT_EQ(kassa().activeCheck().tableId, 11);
    EXPECT_EQ(kassa().activeCheck().guests, 5);
    EXPECT_EQ(toastText(), QStringLiteral("Заказ очищен"));

    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Закрыть без оплаты")));
    // The menu item and the button that confirms it have the same caption, so the same press is
    // needed twice. The first opens the confirmation, the second closes the check.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Закрыть без оплаты")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_TRUE(desktop()->view().hallMode());
    EXPECT_EQ(toastText(), QStringLiteral("Чек №%1 закрыт без оплаты").arg(number));
    // What is left is check 1, which has no table, and the screen is back in the halls.
    ASSERT_EQ(kassa().checks().size(), 1);
    EXPECT_EQ(kassa().activeCheck().number, 1);
    EXPECT_FALSE(kassa().activeCheck().tableId.has_value());
}

TEST_F(CheckPanelWidget, PrecheckPrintsToTheTestPrinterAndAnEmptyCheckSaysSo)
{
    seatAtTable();
    ASSERT_TRUE(press(panel(), QStringLiteral("Пречек")));
    EXPECT_EQ(toastText(), QStringLiteral("Чек пуст"));
    // The empty check is turned down before a connection is opened; no printer has been set up at
    // this point.
    EXPECT_TRUE(printer.connections().isEmpty());

    connectPrinter();
    kassa().addProduct(plov);
    kassa().addProduct(tea);
    ASSERT_TRUE(press(panel(), QStringLiteral("Пречек")));
    const QByteArray bytes = printedBytes();
    ASSERT_FALSE(bytes.isEmpty());
    // The toast may come after the bytes have arrived, so it is waited for and not read at once.
    EXPECT_TRUE(testsupport::waitUntil([this] { return toastText() == QStringLiteral("Чек напечатан 🖨"); }));
    EXPECT_TRUE(bytes.contains(QByteArray("(")));  // the "(пречек)" of the number
    EXPECT_EQ(kassa().activeCheck().lines.size(), 2);  // printing changes nothing
}

TEST_F(CheckPanelWidget, ScreenshotOfACheckWithThreeLines)
{
    state->serviceFeePct = 10;
    state->clientGroups = {vipGroup()};
    seatAtTable();
    kassa().addProduct(plov);
    kassa().addProduct(plov);
    // The variant makes this a tea line of its own. With the two plov merged into one line and the
    // bread, the check has three.
    kassa().addProduct(tea, QStringLiteral("с лимоном"));
    kassa().addProduct(bread);
    kassa().setLineComment(kassa().activeCheck().lines[0].lineId, QStringLiteral("без лука"));
    kassa().attachClient(makeClient(1, QStringLiteral("Анна Каримова"), QStringLiteral("VIP")));
    kassa().activeCheck().comment = QStringLiteral("Подать всё вместе");
    // The comment above is written straight into the check, which tells nobody, so the panel has
    // to be notified by hand before it is read.
    kassa().notifyListeners();
    settle();
    ASSERT_EQ(rows().size(), 3);
    auto* chip = shown<QLabel>(panel(), QStringLiteral("clientChipText"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("👤 Анна Каримова · −10%"));
    EXPECT_NE(shown(panel(), QStringLiteral("clientTick")), nullptr);
    screenshot(QStringLiteral("register_check_three_lines"));

    // The detach button sits beside the text inside the chip, so the press is aimed at the label's
    // parent.
    ASSERT_TRUE(press(chip->parentWidget(), QStringLiteral("Открепить клиента")));
    EXPECT_FALSE(kassa().activeCheck().client.has_value());
    EXPECT_EQ(toastText(), QStringLiteral("Клиент откреплён"));
    EXPECT_EQ(shown(panel(), QStringLiteral("clientTick")), nullptr);
}

}  // namespace
