// The desktop register's frame: its texts, the top bar, the checks dropdown, the service-fee
// dialog, the shortcuts, the rent redraw and the scanner hook.
#include "app/screens/kassa/desktop_catalog.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/register_screen_fixture.h"

#include <QSignalSpy>

namespace {

// Tests the frame around the desktop register, from its button texts to its key handling. After
// the text checks, each test opens and unlocks the register, acts through presses, keys or the
// view object, and lets `settle` finish the redraw before it looks at widgets. The view starts on
// the halls, so a test of the register view has to leave them first, and several tests show that
// the same action has no effect there. Widgets are mostly looked up again after a change instead
// of being kept.
TEST(DesktopFrameTexts, CashierServiceAndPercent)
{
    Employee two;
    two.name = QStringLiteral("Анна Петрова");
    Employee one;
    one.name = QStringLiteral("Бобур");
    EXPECT_EQ(cashierButtonName(two), QStringLiteral("Анна"));
    EXPECT_EQ(cashierButtonName(one), QStringLiteral("Бобур"));
    EXPECT_EQ(cashierButtonName(std::nullopt), QStringLiteral("Кассир"));

    EXPECT_EQ(serviceFeeButtonText(0), QStringLiteral("Обсл. —"));
    EXPECT_EQ(serviceFeeButtonText(-3), QStringLiteral("Обсл. —"));
    EXPECT_EQ(serviceFeeButtonText(10), QStringLiteral("Обсл. 10%"));

    // Only whole numbers from 0 to 100 are accepted, with outer blanks ignored. A refused text
    // gives nullopt and not 0, because 0 is a valid choice that switches the fee off.
    const struct {
        const char* text;
        std::optional<qint64> percent;
    } cases[] = {{"7", 7},           {" 12 ", 12},          {"150", std::nullopt}, {"101", std::nullopt},
                 {"-5", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
                 {"7.5", std::nullopt}, {"12.5", std::nullopt}, {"100", 100},       {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parseServicePercent(QString::fromUtf8(c.text)), c.percent) << c.text;
}

class DesktopFrame : public RegisterScreenFixture {};

TEST_F(DesktopFrame, DropdownRowsNameLinesDueAndTableOrTakeaway)
{
    openRegister();
    unlock();
    kassa().startTakeaway();
    kassa().addProduct(plov);
    kassa().addProduct(plov);
    kassa().addProduct(tea);
    kassa().addProduct(bread);
    // The two plov share a line, so the bread is at index 2. Taking 0.5 off its single piece
    // leaves half, worth 2000, and the row must show 70000 + 8000 + 2000 = 80000 under 3
    // positions: lines are counted, not pieces.
    kassa().changeQty(kassa().activeCheck().lines[2].lineId, -0.5);  // 0.5 of a bread
    EXPECT_EQ(checkRowSubtitle(kassa().activeCheck(), *state),
              QStringLiteral("3 поз. · ") + sum(35000 * 2 + 8000 + 2000) + QStringLiteral(" · 🥡"));
    CheckDoc seated(5, clock);
    // The table can't be found, so the row falls back to the bare word for a table, while the
    // check still counts as seated.
    seated.tableId = 99;  // a table whose record was deleted
    EXPECT_EQ(checkRowSubtitle(seated, *state), QStringLiteral("0 поз. · ") + sum(0) + QStringLiteral(" · 🍽 Стол"));
    CheckDoc plain(6, clock);
    // Dine-in without a table adds no ending at all; the mark depends on the table id, not on the
    // order type alone.
    plain.orderType = kDineIn;
    EXPECT_EQ(checkRowSubtitle(plain, *state), QStringLiteral("0 поз. · ") + sum(0));
}

TEST_F(DesktopFrame, DropdownSwitchesAndCreatesChecksAndEscClosesItFirst)
{
    openRegister();
    KassaDesktop* desk = unlock();
    ASSERT_NE(desk, nullptr);
    // Starting a takeaway from the halls also switches to the register view.
    ASSERT_TRUE(press(desk, QStringLiteral("🥡 Навынос (без стола)")));
    EXPECT_FALSE(desk->view().hallMode());

    desk->view().setChecksOpen(true);
    settle();
    QList<QAbstractButton*> rows = allShown<QAbstractButton>(desk, QStringLiteral("checkRow"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->property("active").toBool());
    ASSERT_TRUE(press(desk, QStringLiteral("Создать новый чек")));
    EXPECT_FALSE(desk->view().checksOpen());
    EXPECT_EQ(kassa().checks().size(), 2);
    EXPECT_EQ(kassa().activeCheck().number, 2);
    EXPECT_EQ(toastText(), QStringLiteral("Создан чек №2"));

    desk->view().setChecksOpen(true);
    settle();
    // The rows are fetched again, since the earlier list was built before the second check
    // existed.
    rows = allShown<QAbstractButton>(desk, QStringLiteral("checkRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->text(), QStringLiteral("Чек №2"));
    EXPECT_TRUE(rows[1]->property("active").toBool());
    rows[0]->click();
    settle();
    EXPECT_EQ(kassa().activeIndex(), 0);
    EXPECT_FALSE(desk->view().checksOpen());

    // Esc: first the dropdown, then the register view; in the halls view nothing.
    desk->view().setChecksOpen(true);
    settle();
    // One press must close just the dropdown. If it also went on to the view, the halls would show
    // and the second press below would have nothing left to do.
    QTest::keyClick(desk, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(desk->view().checksOpen());
    EXPECT_FALSE(desk->view().hallMode());
    QTest::keyClick(desk, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(desk->view().hallMode());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Called directly to read its return value: false means that the key wasn't used, as there is
    // nothing left to close.
    EXPECT_FALSE(desk->handleKey(&escape));
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, QStringLiteral("f"));
    EXPECT_FALSE(desk->handleKey(&find));  // Ctrl+F only in the register view
}

TEST_F(DesktopFrame, TappingOutsideTheDropdownOnlyClosesIt)
{
    openRegister();
    KassaDesktop* desk = unlock();
    desk->view().setHallMode(false);
    desk->view().setChecksOpen(true);
    settle();
    QWidget* layer = shown(desk, QStringLiteral("checksDropdownLayer"));
    ASSERT_NE(layer, nullptr);
    const int linesBefore = int(kassa().activeCheck().lines.size());
    // 20 pixels in from the lower right corner lies on the covering layer but off the dropdown.
    // The click must not go through to what is underneath, which is why the check's line count is
    // compared.
    QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(layer->width() - 20, layer->height() - 20));
    settle();
    EXPECT_FALSE(desk->view().checksOpen());
    EXPECT_EQ(kassa().activeCheck().lines.size(), linesBefore);
    EXPECT_FALSE(desk->view().hallMode());
}

TEST_F(DesktopFrame, ServiceFeeChipsAndTypedPercent)
{
    openRegister();
    KassaDesktop* desk = unlock();
    auto* service = shown<QAbstractButton>(desk, QStringLiteral("serviceButton"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->text(), QStringLiteral("Обсл. —"));
    service->click();
    settle();
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(press(dialog, QStringLiteral("10%")));
    // A chip stores its percent at once, without OK, and copies it into the field.
    EXPECT_EQ(state->serviceFeePct, 10);
    auto* input = shown<QLineEdit>(dialog, QStringLiteral("serviceInput"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(), QStringLiteral("10"));
    EXPECT_EQ(shown<QAbstractButton>(desk, QStringLiteral("serviceButton"))->text(), QStringLiteral("Обсл. 10%"));

    // Refused texts show the field's error and keep the stored 10.
    for (const QString& typed : {QStringLiteral("150"), QStringLiteral("семь"), QStringLiteral("12.5"), QStringLiteral("-1")}) {
        // Each text is refused for its own reason: above the range, not a number, a fraction,
        // below the range. The percent set by the chip must survive them all.
        enterText(input, typed);
        ASSERT_TRUE(press(dialog, QStringLiteral("OK")));
        EXPECT_EQ(state->serviceFeePct, 10) << typed.toStdString();
        auto* error = shown<QLabel>(dialog, QStringLiteral("serviceError"));
        ASSERT_NE(error, nullptr) << typed.toStdString();
        EXPECT_EQ(error->text(), QStringLiteral("Введите целое число от 0 до 100"));
    }
    EXPECT_EQ(openRoutes(), 1);  // the dialog stays
    enterText(input, QStringLiteral("100"));
    ASSERT_TRUE(press(dialog, QStringLiteral("OK")));
    EXPECT_EQ(state->serviceFeePct, 100);
    // An accepted value removes the error left by the last refusal. OK stores the percent but
    // leaves the dialog open, and the button pressed next closes it.
    EXPECT_EQ(shown<QLabel>(dialog, QStringLiteral("serviceError")), nullptr);
    ASSERT_TRUE(press(dialog, QStringLiteral("Готово")));
    EXPECT_EQ(openRoutes(), 0);
}

TEST_F(DesktopFrame, RentTickRedrawsOnlyWhileASeatedCheckPaysRent)
{
    openRegister();
    KassaDesktop* desk = unlock();
    QSignalSpy redraws(desk, &KassaDesktop::redrawn);
    kassa().openTable(2, 1, 11);  // a table without a rate
    settle();
    // Opening a table redraws by itself, so the spy is emptied after settling; what it counts next
    // comes from the tick alone.
    redraws.clear();
    desk->rentTick();
    settle();
    EXPECT_EQ(redraws.count(), 0);

    kassa().openTable(2, 1, 12);  // 50 000 an hour
    settle();
    redraws.clear();
    desk->rentTick();
    settle();
    EXPECT_EQ(redraws.count(), 1);

    // The check still sits at the table with a rate, so the missing redraw is due to the switch
    // alone.
    state->setHourlyRentEnabled(false);
    settle();
    redraws.clear();
    desk->rentTick();
    settle();
    EXPECT_EQ(redraws.count(), 0);
}

TEST_F(DesktopFrame, ScannerHookTakesTheEnterOfAFastBurstOnlyInTheRegisterViewOnTop)
{
    openRegister();
    KassaDesktop* desk = unlock();
    // Plays a scanner on a simulated clock: 20 ms between keys and 30 ms before the Enter. The
    // clock moves only here, so the test doesn't depend on the speed of the machine.
    auto burst = [this](const QString& code) {
        for (QChar c : code) {
            keyClock += std::chrono::milliseconds(20);
            // Adds the digit's value to Key_0, so '7' becomes Key_7; the codes may therefore hold
            // digits only.
            hardwareKey(Qt::Key_0 + (c.unicode() - '0'), QString(c));
        }
        keyClock += std::chrono::milliseconds(30);
    };
    // Returns whether the hook took the Enter. False leaves the key to the focused control.
    auto enterConsumed = [this, desk] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        return desk->handleScannerKey(&enter, keyClock);
    };

    // The halls view drops a scanned code.
    burst(QStringLiteral("4780012"));
    EXPECT_FALSE(enterConsumed());

    desk->view().setHallMode(false);
    settle();
    burst(QStringLiteral("4780012"));
    EXPECT_TRUE(enterConsumed());

    // Too short, or slow typing, is a person: the Enter is left to the focused control.
    burst(QStringLiteral("47800"));
    EXPECT_FALSE(enterConsumed());
    // Six digits, one more than the refused burst above, but 200 ms apart instead of 20.
    for (QChar c : QStringLiteral("478001")) {
        keyClock += std::chrono::milliseconds(200);
        hardwareKey(Qt::Key_0 + (c.unicode() - '0'), QString(c));
    }
    EXPECT_FALSE(enterConsumed());

    // A dialog above the register: the keys are not the wedge's.
    ASSERT_TRUE(press(desk, QStringLiteral("⋯")));
    ASSERT_NE(topRoute(), nullptr);
    EXPECT_FALSE(desk->isTopmost());
    // The same seven digits at the same speed were taken a moment ago, so the dialog on top is
    // what makes the difference.
    burst(QStringLiteral("4780012"));
    EXPECT_FALSE(enterConsumed());
}

TEST_F(DesktopFrame, SyncWarningShowsInTheRegisterViewUntilClosed)
{
    openRegister();
    KassaDesktop* desk = unlock();
    // A plain field that notifies nobody, hence the signal sent by hand on the next line.
    state->saleSyncFailed = true;
    emit state->changed();
    settle();
    EXPECT_EQ(shown(desk, QStringLiteral("syncFailedBanner")), nullptr);  // not in the halls view
    desk->view().setHallMode(false);
    settle();
    QWidget* banner = shown(desk, QStringLiteral("syncFailedBanner"));
    ASSERT_NE(banner, nullptr);
    kassa().addProduct(tea);  // further changes keep it
    settle();
    ASSERT_NE(shown(desk, QStringLiteral("syncFailedBanner")), nullptr);
    // The banner is looked up again because the added product caused a redraw that may have
    // replaced the widget found earlier.
    ASSERT_TRUE(press(shown(desk, QStringLiteral("syncFailedBanner")), QStringLiteral("Скрыть предупреждение")));
    // Closing the banner clears the flag in the state itself, so later redraws have no reason to
    // bring it back.
    EXPECT_FALSE(state->saleSyncFailed);
    EXPECT_EQ(shown(desk, QStringLiteral("syncFailedBanner")), nullptr);
}

}  // namespace
