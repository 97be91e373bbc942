// The cashier PIN screen: the rules of its entry and lock-out, and the screen over a real state.
#include "tests/app/screens/kassa/register_screen_fixture.h"

namespace {

// The rules under test take the current time as an argument, so one fixed moment plus offsets
// replaces real waiting.
const QDateTime kAt(QDate(2024, 5, 15), QTime(14, 30));

TEST(PinLockoutRules, LockLengthGrowsFromTheFifthFailureUpToFiveMinutes)
{
    // The lock is 5 s at the fifth failure and doubles with each further one: the tenth gives 5 ×
    // 32 = 160 s. The eleventh would give 320 s and is cut to the 300 s cap, which then holds
    // however high the count goes.
    const struct {
        int failures;
        qint64 seconds;
    } cases[] = {{0, 0}, {1, 0}, {4, 0}, {5, 5}, {6, 10}, {7, 20}, {8, 40}, {9, 80}, {10, 160}, {11, 300}, {12, 300}, {40, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(PinLockout::lockSecondsAfter(c.failures), c.seconds) << c.failures;
}

TEST(PinLockoutRules, SecondsLeftCountFromFiveDownToOne)
{
    PinLockout lockout;
    // recordFailure() returns the length of the lock it starts, so the first four failures return
    // 0 and the fifth returns 5.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lockout.recordFailure(kAt), 0);
    EXPECT_FALSE(lockout.isLocked(kAt));
    EXPECT_EQ(lockout.recordFailure(kAt), 5);
    // Part seconds round up: 999 ms into the lock 4001 ms remain and 5 is reported, and at 4999 ms
    // the last millisecond still reads 1. Zero therefore appears only once the full 5000 ms are
    // over, never during the lock.
    const struct {
        qint64 afterMs;
        qint64 left;
    } cases[] = {{0, 5}, {1, 5}, {999, 5}, {1000, 4}, {4000, 1}, {4999, 1}, {5000, 0}, {9000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lockout.secondsLeft(kAt.addMSecs(c.afterMs)), c.left) << c.afterMs;
    // A success resets both the count and the end of the lock.
    lockout.recordSuccess();
    EXPECT_EQ(lockout.failures, 0);
    EXPECT_FALSE(lockout.lockEnd.has_value());
}

TEST(PinEntryRules, DigitsErrorsAndTheLock)
{
    // The entry works on this same lockout object, so what submit() counts can be read from it
    // directly below.
    PinLockout lockout;
    PinEntry entry(lockout);
    EXPECT_EQ(entry.press(QLatin1Char('1'), kAt), PinEntry::Press::Added);
    EXPECT_EQ(entry.press(QLatin1Char('x'), kAt), PinEntry::Press::Ignored);
    EXPECT_EQ(entry.press(QLatin1Char('2'), kAt), PinEntry::Press::Added);
    EXPECT_EQ(entry.press(QLatin1Char('3'), kAt), PinEntry::Press::Added);
    EXPECT_EQ(entry.press(QLatin1Char('4'), kAt), PinEntry::Press::Complete);
    EXPECT_EQ(entry.press(QLatin1Char('5'), kAt), PinEntry::Press::Ignored);  // four are held
    EXPECT_EQ(entry.entered(), QStringLiteral("1234"));
    entry.del();
    EXPECT_EQ(entry.entered(), QStringLiteral("123"));

    QStringList tried;
    // Stands in for the employee lookup: it notes each PIN it is asked about and matches nobody.
    auto nobody = [&tried](const QString& pin) -> std::optional<QString> {
        tried.append(pin);
        return std::nullopt;
    };
    EXPECT_EQ(entry.submit(kAt, nobody), PinEntry::Outcome::Failure);
    EXPECT_EQ(tried, QStringList{QStringLiteral("123")});  // the digits held when the check runs
    EXPECT_TRUE(entry.error());
    EXPECT_EQ(entry.press(QLatin1Char('1'), kAt), PinEntry::Press::Ignored);  // during the error time
    entry.del();  // deleting is never blocked
    EXPECT_EQ(entry.entered(), QStringLiteral("12"));
    // Ending the error also drops the digits still held, here "12", so the next try starts empty.
    entry.endError();
    EXPECT_FALSE(entry.error());
    EXPECT_TRUE(entry.entered().isEmpty());

    // Nothing is typed in these rounds, yet each empty submit counts as a failure: one from above
    // and four here make the five that start the lock.
    for (int i = 0; i < 4; ++i) {
        entry.submit(kAt, nobody);
        entry.endError();
    }
    EXPECT_EQ(lockout.failures, 5);
    EXPECT_TRUE(lockout.isLocked(kAt));
    EXPECT_EQ(entry.press(QLatin1Char('1'), kAt), PinEntry::Press::Ignored);
    tried.clear();
    EXPECT_EQ(entry.submit(kAt, nobody), PinEntry::Outcome::Locked);  // nothing checked or counted
    EXPECT_TRUE(tried.isEmpty());
    EXPECT_EQ(lockout.failures, 5);

    // Six seconds is past the 5 s lock, so digits are taken again. One digit is enough for
    // submit(), which leaves the match to the lookup, and the success takes the count from 5 to 0.
    const QDateTime later = kAt.addSecs(6);
    EXPECT_EQ(entry.press(QLatin1Char('9'), later), PinEntry::Press::Added);
    EXPECT_EQ(entry.submit(later, [](const QString&) { return std::optional<QString>(QStringLiteral("Анна")); }),
              PinEntry::Outcome::Success);
    EXPECT_EQ(lockout.failures, 0);
}

TEST(PinEntryRules, ShakeSwingsEightTimesAndDiesOut)
{
    // The swing shrinks evenly as 8 × (1 − t) and changes sides every eighth of the time. At t =
    // 0.375 that is 8 × 0.625 = 5 after three changes of side, hence −5.
    const struct {
        qreal t;
        qreal offset;
    } cases[] = {{0, 8}, {0.125, -7}, {0.25, 6}, {0.375, -5}, {0.5, 4}, {0.875, -1}, {1, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(pinShakeOffset(c.t), c.offset, 1e-9) << c.t;
}

using PinScreenWidget = RegisterScreenFixture;

TEST_F(PinScreenWidget, WrongPinsTurnRedClearAfterTheDelayAndLockFromTheFifth)
{
    openRegister();
    PinScreen* pin = screen->pinScreen();
    ASSERT_NE(pin, nullptr);
    // The fixture's only employee has the PIN 1234, so 0000 fails. The error must be cleared in
    // each round, as digits typed during it are ignored and the next try would not be entered.
    for (int failure = 1; failure <= 4; ++failure) {
        typePin(QStringLiteral("0000"));
        EXPECT_TRUE(pin->entry().error());
        EXPECT_TRUE(pin->lockText().isEmpty()) << failure;
        fire(PinScreen::kErrorClear);
        EXPECT_FALSE(pin->entry().error());
        EXPECT_TRUE(pin->entry().entered().isEmpty());
    }
    typePin(QStringLiteral("0000"));
    EXPECT_EQ(pin->lockText(), QStringLiteral("Слишком много попыток. Подождите 5 с"));
    // shown() finds visible widgets only, so the label is taken while the lock is on and the
    // pointer is kept to check later that it has hidden.
    auto* line = shown<QLabel>(pin, QStringLiteral("pinLockLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), pin->lockText());
    // With the error over, only the lock can be the reason the digits below are ignored.
    fire(PinScreen::kErrorClear);

    // While locked the digits are ignored, the right PIN included.
    QTest::keyClicks(pin, QStringLiteral("1234"));
    EXPECT_TRUE(pin->entry().entered().isEmpty());
    EXPECT_EQ(screen->face(), KassaFace::Pin);

    // The ticker counts down with the clock and ends with the lock.
    clock = clock.addSecs(3);
    fire(PinScreen::kLockTick);
    EXPECT_EQ(line->text(), QStringLiteral("Слишком много попыток. Подождите 2 с"));
    // Six seconds have now passed, one more than the lock. fire() removes the actions it runs, so
    // the tick fired next must have been scheduled since the previous one.
    clock = clock.addSecs(3);
    fire(PinScreen::kLockTick);
    EXPECT_FALSE(line->isVisibleTo(window.get()));

    typePin(QStringLiteral("1234"));
    EXPECT_EQ(screen->face(), KassaFace::Desktop);
    EXPECT_EQ(PinLockout::shared().failures, 0);
}

TEST_F(PinScreenWidget, TheSixthFailureLocksForTenSecondsAndTheCountOutlivesTheScreen)
{
    openRegister();
    // Time ends a lock but does not lower the count: after these rounds it still stands at 5,
    // which makes the next wrong PIN the sixth.
    for (int i = 0; i < 5; ++i) {
        typePin(QStringLiteral("9999"));
        fire(PinScreen::kErrorClear);
        clock = clock.addSecs(400);  // every lock has ended before the next try
    }
    // A new register screen (after a sign-out and a new sign-in) continues the count.
    navigator->setRoot(new QWidget);
    // Delivers deferred deletions before the next screen is built. Until openRegister() sets it
    // again, the fixture's screen pointer still holds the old address.
    settle();
    openRegister();
    typePin(QStringLiteral("9999"));
    EXPECT_EQ(PinLockout::shared().failures, 6);
    EXPECT_EQ(screen->pinScreen()->lockText(), QStringLiteral("Слишком много попыток. Подождите 10 с"));
}

// Guessing PINs is not made easier by restarting the program, and a screen opened during a lock
// counts it down.
TEST_F(PinScreenWidget, TheLockOutSurvivesARestartAndANewScreenCountsItDown)
{
    openRegister();
    // The clock stands still here, so all five failures share one moment and the full 5 s remain.
    for (int i = 0; i < 5; ++i) {
        typePin(QStringLiteral("9999"));
        fire(PinScreen::kErrorClear);
    }
    ASSERT_EQ(screen->pinScreen()->lockText(), QStringLiteral("Слишком много попыток. Подождите 5 с"));

    // The program starts again: nothing of the run is left but the device preferences.
    navigator->setRoot(new QWidget);
    settle();
    // Wipes the count and lock held in memory. The 5 failures and 3 remaining seconds expected
    // below can then only come from what opening the register restores.
    PinLockout::shared() = PinLockout();
    clock = clock.addSecs(2);
    openRegister();
    PinScreen* pin = screen->pinScreen();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(PinLockout::shared().failures, 5);
    EXPECT_EQ(pin->lockText(), QStringLiteral("Слишком много попыток. Подождите 3 с"));
    QTest::keyClicks(pin, QStringLiteral("1234"));
    EXPECT_TRUE(pin->entry().entered().isEmpty());
    // Three of the five seconds are now gone, two before the new screen opened and one on it.
    clock = clock.addSecs(1);
    fire(PinScreen::kLockTick);
    auto* line = shown<QLabel>(pin, QStringLiteral("pinLockLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Слишком много попыток. Подождите 2 с"));

    // The next failure after the lock continues the count: ten seconds.
    clock = clock.addSecs(5);
    // Eight seconds after the lock began, this tick finds it over, and the PIN typed next is
    // really checked.
    fire(PinScreen::kLockTick);
    typePin(QStringLiteral("9999"));
    EXPECT_EQ(pin->lockText(), QStringLiteral("Слишком много попыток. Подождите 10 с"));
}

TEST_F(PinScreenWidget, KeysWorkOnlyOnKeyDownAndEditTheEntry)
{
    openRegister();
    PinScreen* pin = screen->pinScreen();
    ASSERT_NE(pin, nullptr);
    QTest::keyClicks(pin, QStringLiteral("12"));
    EXPECT_EQ(pin->entry().entered(), QStringLiteral("12"));
    QTest::keyClick(pin, Qt::Key_Backspace);
    EXPECT_EQ(pin->entry().entered(), QStringLiteral("1"));
    QTest::keyClick(pin, Qt::Key_A);
    EXPECT_EQ(pin->entry().entered(), QStringLiteral("1"));
    // The last argument marks the event as an auto-repeat, as sent while a key is held down; it
    // must not add a second digit.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), true);
    QCoreApplication::sendEvent(pin, &repeat);
    EXPECT_EQ(pin->entry().entered(), QStringLiteral("1"));
    // Escape empties the whole entry, where Backspace takes one digit.
    QTest::keyClick(pin, Qt::Key_Escape);
    EXPECT_TRUE(pin->entry().entered().isEmpty());

    // On-screen keys, then Backspace within the submit delay: the check runs with three digits.
    for (const char* digit : {"1", "2", "3", "4"})
        ASSERT_TRUE(press(pin, QString::fromLatin1(digit)));
    // The fourth digit has already scheduled the check, and deleting it does not cancel that. The
    // check reads the entry when it runs, finds 123 instead of the valid 1234, and counts one
    // failure.
    QTest::keyClick(pin, Qt::Key_Backspace);
    fire(PinScreen::kSubmitDelay);
    EXPECT_EQ(screen->face(), KassaFace::Pin);
    EXPECT_EQ(PinLockout::shared().failures, 1);
}

TEST_F(PinScreenWidget, KeyboardKeyToastsAndSignOutAsksFirst)
{
    openRegister();
    PinScreen* pin = screen->pinScreen();
    ASSERT_TRUE(press(pin, QStringLiteral("Клавиатура")));
    EXPECT_EQ(toastText(), QStringLiteral("Внешняя клавиатура не подключена"));
    auto* venue = shown<QLabel>(pin, QStringLiteral("pinVenue"));
    ASSERT_NE(venue, nullptr);
    EXPECT_EQ(venue->text(), QStringLiteral("Кафе Тест"));

    // Gives the account a value to lose, so that the last check can tell a cancelled question from
    // a sign-out.
    state->cafeId = QStringLiteral("cafeA");
    ASSERT_TRUE(press(pin, QStringLiteral("Сменить аккаунт")));
    ASSERT_NE(topRoute(), nullptr);
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Отмена")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_TRUE(state->cafeId.has_value());  // nothing happened
}

}  // namespace
