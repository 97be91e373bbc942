// The register screen's choice of face (PIN screen, desktop, narrow) and what each change keeps.
#include "tests/app/screens/kassa/register_screen_fixture.h"

namespace {

// Checks which face the register screen shows and what outlives a change of face. The choice is a
// plain function of cashier and window width, tested first as a table. The fixture tests then
// cause the same changes by unlocking, locking and resizing. A face that is not shown has a null
// accessor. The desktop's view state goes with the desktop, while the narrow state belongs to the
// screen.
TEST(RegisterFaceChoice, PinWithoutCashierElseByWindowWidth)
{
    // A missing cashier wins at any width, even 3000. With a cashier the limit is inclusive: 920
    // is still the desktop and 919 is narrow.
    const struct {
        bool cashier;
        int width;
        KassaFace face;
    } cases[] = {
        {false, 3000, KassaFace::Pin}, {false, 920, KassaFace::Pin},      {false, 400, KassaFace::Pin},
        {true, 920, KassaFace::Desktop}, {true, 919, KassaFace::Narrow}, {true, 1920, KassaFace::Desktop},
        {true, 360, KassaFace::Narrow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseKassaFace(c.cashier, c.width), c.face) << c.cashier << " " << c.width;
}

using RegisterScreenFace = RegisterScreenFixture;

TEST_F(RegisterScreenFace, StartsLockedAndOpensTheDesktopInTheHallsViewAfterThePin)
{
    openRegister();
    EXPECT_EQ(screen->face(), KassaFace::Pin);
    ASSERT_NE(screen->pinScreen(), nullptr);
    EXPECT_EQ(screen->desktop(), nullptr);

    KassaDesktop* desk = unlock();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(screen->face(), KassaFace::Desktop);
    EXPECT_EQ(screen->pinScreen(), nullptr);
    EXPECT_TRUE(desk->view().hallMode());
    EXPECT_FALSE(desk->view().checksOpen());
    EXPECT_EQ(kassa().cashier()->name, QStringLiteral("Анна Петрова"));
    // The cashier button names the first word only.
    auto* name = shown<QLabel>(desk, QStringLiteral("kassaCashier"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Анна"));
}

TEST_F(RegisterScreenFace, LockingShowsThePinScreenAndANewDesktopStartsFromItsDefaults)
{
    openRegister();
    KassaDesktop* first = unlock();
    ASSERT_NE(first, nullptr);
    // Both values are moved off their defaults, so that finding the defaults after unlocking
    // proves the view state is new.
    first->view().setHallMode(false);
    first->view().setLeftTab(1);
    settle();

    ASSERT_TRUE(press(first, QStringLiteral("Заблокировать")));
    EXPECT_EQ(screen->face(), KassaFace::Pin);
    // Locking has to clear the controller's cashier and also the user and unlocked flag in the
    // shared state.
    EXPECT_FALSE(kassa().cashier().has_value());
    EXPECT_FALSE(state->currentEmployee.has_value());
    EXPECT_FALSE(state->sessionUnlocked);

    KassaDesktop* second = unlock();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->view().hallMode());
    EXPECT_EQ(second->view().leftTab(), 0);
}

TEST_F(RegisterScreenFace, ExactlyNineHundredTwentyIsWideAndWideningStartsTheDesktopAfresh)
{
    window->resize(920, 700);
    openRegister();
    KassaDesktop* wide = unlock();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(screen->face(), KassaFace::Desktop);
    EXPECT_EQ(wide->checkPanel()->width(), CheckPanel::kWidth);
    // Leaves the halls view so that a remembered desktop state would show up as false after
    // widening again.
    wide->view().setHallMode(false);
    settle();

    window->resize(919, 700);
    settle();
    EXPECT_EQ(screen->face(), KassaFace::Narrow);
    EXPECT_EQ(screen->desktop(), nullptr);
    ASSERT_NE(screen->narrow(), nullptr);

    // Set on the screen's own narrow state, not on the layout, so these values can be read below
    // even when no narrow layout exists.
    screen->narrowState().setHallMode(false);
    screen->narrowState().setCategoryId(7);
    window->resize(1200, 700);
    settle();
    EXPECT_EQ(screen->face(), KassaFace::Desktop);
    EXPECT_EQ(screen->narrow(), nullptr);
    ASSERT_NE(screen->desktop(), nullptr);
    EXPECT_TRUE(screen->desktop()->view().hallMode());
    // The narrow layout's view state belongs to the register screen: it survives resizing and locking.
    kassa().lock();
    settle();
    EXPECT_EQ(screen->face(), KassaFace::Pin);
    EXPECT_FALSE(screen->narrowState().hallMode());
    EXPECT_EQ(screen->narrowState().categoryId(), 7);
}

TEST_F(RegisterScreenFace, AVenueWithoutEmployeesOpensWithoutPinOnlyAtTheStart)
{
    state->employees.clear();
    // With no employee there is no PIN to enter; the desktop opens straight away for the user
    // already signed in, without a call to unlock().
    state->currentEmployee = employee(5, QStringLiteral("Owner"), QStringLiteral("Владелец"));
    openRegister();
    EXPECT_EQ(screen->face(), KassaFace::Desktop);
    ASSERT_NE(screen->desktop(), nullptr);
}

TEST_F(RegisterScreenFace, ClosingTheScreenDisposesOfItsController)
{
    openRegister();
    // A QPointer turns null when its object is destroyed, so it can be tested safely after the
    // controller is gone; a raw pointer could not.
    QPointer<KassaController> controller(&kassa());
    navigator->setRoot(new QWidget);  // the gate shows something else
    settle();
    EXPECT_TRUE(controller.isNull());
}

}  // namespace
