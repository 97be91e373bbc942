// Toasts: one at a time, a fixed lifetime, above every sheet.
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"

namespace {

// Holds each toast's expiry so a test can run it when it likes.
struct ManualToastClock {
    struct Pending {
        std::chrono::milliseconds delay;
        QPointer<QObject> owner;
        std::function<void()> expire;
    };
    // In the order the toasts were shown. Running an expiry does not remove its entry, so index 0
    // stays the first toast for the whole test.
    std::vector<Pending> pending;

    ManualToastClock()
    {
        // The lambda keeps a pointer to this clock, so no toast may be shown after the clock is
        // gone; the fixture's TearDown replaces the scheduler.
        setToastScheduler([this](std::chrono::milliseconds delay, QObject* owner, std::function<void()> expire) {
            pending.push_back({delay, owner, std::move(expire)});
        });
    }
};

// A null toast or one without the label gives an empty string, so a comparison fails with both
// texts printed instead of crashing.
QString messageOf(QWidget* toast)
{
    auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("toastMessage")) : nullptr;
    return label ? label->text() : QString();
}

// Looks at the window's own children instead of asking currentToast(), so a second toast left
// behind would be counted too. A hidden child that still awaits deletion is not.
int shownToasts(QWidget* window)
{
    int count = 0;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property(kStaysOnTopProperty).toBool() && child->isVisible())
            ++count;
    }
    return count;
}

using Toasts = WidgetTest;

TEST_F(Toasts, NewToastReplacesTheShownOneAtOnce)
{
    ManualToastClock clock;
    showToast(window.get(), QStringLiteral("Сохранено"));
    showToast(window.get(), QStringLiteral("Ошибка сети"), ToastStyle::danger());
    // The clock has run no expiry and no events were processed, so a count of 1 means the second
    // call itself took the first toast away.
    EXPECT_EQ(shownToasts(window.get()), 1);
    EXPECT_EQ(messageOf(currentToast(window.get())), QStringLiteral("Ошибка сети"));
}

TEST_F(Toasts, ToastLivesTwoAndAHalfSeconds)
{
    ManualToastClock clock;
    showToast(window.get(), QStringLiteral("Чек напечатан"));
    ASSERT_EQ(clock.pending.size(), 1u);
    EXPECT_EQ(clock.pending[0].delay, std::chrono::milliseconds(2500));
    EXPECT_NE(currentToast(window.get()), nullptr);
    clock.pending[0].expire();
    EXPECT_EQ(currentToast(window.get()), nullptr);
    EXPECT_EQ(shownToasts(window.get()), 0);
}

TEST_F(Toasts, ExpiryOfAReplacedToastLeavesTheNewOne)
{
    ManualToastClock clock;
    showToast(window.get(), QStringLiteral("Первый"));
    showToast(window.get(), QStringLiteral("Второй"));
    ASSERT_EQ(clock.pending.size(), 2u);
    // Plays a timer that fires after its toast was replaced: the callback may end only the toast
    // it was made for.
    clock.pending[0].expire();
    EXPECT_EQ(messageOf(currentToast(window.get())), QStringLiteral("Второй"));
    clock.pending[1].expire();
    EXPECT_EQ(currentToast(window.get()), nullptr);
}

TEST_F(Toasts, RealTimerIsArmedWithTheLifetime)
{
    // No ManualToastClock here: the test needs the default scheduler, which the previous test's
    // TearDown put back.
    showToast(window.get(), QStringLiteral("Готово"));
    QWidget* toast = currentToast(window.get());
    ASSERT_NE(toast, nullptr);
    // Without a test clock the toast owns a running single-shot timer of 2500 ms.
    auto* timer = toast->findChild<QTimer*>(QStringLiteral("toastLifetime"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 2500);
}

TEST_F(Toasts, ToastStaysAboveASheetOpenedAfterIt)
{
    ManualToastClock clock;
    showToast(window.get(), QStringLiteral("Доступно администратору"), ToastStyle::neutral());
    showAppSheet(window.get(), QStringLiteral("Функции"), new QLabel(QStringLiteral("...")));
    const auto children = window->children();
    // Qt paints sibling widgets in the order of the parent's child list, so a higher index lies on
    // top. A toast that is gone gives -1 and fails the comparison.
    const int toastIndex = static_cast<int>(children.indexOf(currentToast(window.get())));
    const int sheetIndex = static_cast<int>(children.indexOf(ModalRoute::openRoutes(window.get()).last()));
    EXPECT_GT(toastIndex, sheetIndex);
}

TEST_F(Toasts, TonesCarryTheirColourPairs)
{
    struct Case {
        ToastStyle style;
        QRgb color;
        QRgb bg;
    };
    const Case cases[] = {
        {ToastStyle{}, AppTheme::success, AppTheme::successBg},
        {ToastStyle::danger(), AppTheme::danger, AppTheme::dangerBg},
        {ToastStyle::warning(), AppTheme::warning, AppTheme::warningBg},
        {ToastStyle::neutral(), AppTheme::muted, AppTheme::tile},
        {ToastStyle::accent(), AppTheme::accentText, AppTheme::accentTint},
    };
    for (const Case& c : cases) {
        // fromRgba() keeps the alpha byte, which the QColor(QRgb) constructor would drop, so a
        // translucent background is compared in full.
        EXPECT_EQ(c.style.color, QColor::fromRgba(c.color));
        EXPECT_EQ(c.style.bg, QColor::fromRgba(c.bg));
    }
}

// A tap or a touch on the pay button under a toast reaches the button, as the window delivers it.
TEST_F(Toasts, ATapUnderAToastReachesTheButtonThere)
{
    ManualToastClock clock;
    window->resize(600, 500);
    auto* column = new QVBoxLayout(window.get());
    // The stretch takes the free height and pushes the button to the bottom edge, where the toast
    // is expected to cover it.
    column->addStretch(1);
    int paid = 0;
    auto* pay = new PrimaryButton(QStringLiteral("Оплатить 45 000 сум"), [&] { ++paid; });
    pay->setFullWidth(true);
    column->addWidget(pay);
    QApplication::processEvents();
    showToast(window.get(), QStringLiteral("Акции сохранены"));
    QWidget* toast = currentToast(window.get());
    ASSERT_NE(toast, nullptr);
    const QPoint spot = pay->mapTo(window.get(), pay->rect().center());
    // Without this overlap the taps below would reach the button anyway and prove nothing about
    // the toast.
    ASSERT_TRUE(toast->geometry().contains(spot)) << "the toast lies over the button";

    // Sent to the window, not to the button, so that Qt itself picks the receiver; an event sent
    // straight to the button would bypass the toast.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, spot);
    EXPECT_EQ(paid, 1);
    QPointingDevice* finger = QTest::createTouchDevice();
    // Each touch sequence is sent when its temporary object dies at the end of the statement, so
    // press and release arrive as two separate events.
    QTest::touchEvent(window.get(), finger).press(0, spot);
    QTest::touchEvent(window.get(), finger).release(0, spot);
    QApplication::processEvents();
    EXPECT_EQ(paid, 2);
    EXPECT_EQ(currentToast(window.get()), toast) << "the toast stays while taps pass through it";
}

TEST_F(Toasts, MessageIsPlainText)
{
    ManualToastClock clock;
    showToast(window.get(), QStringLiteral("<i>Клиент</i> сохранён"));
    auto* label = currentToast(window.get())->findChild<QLabel*>(QStringLiteral("toastMessage"));
    ASSERT_NE(label, nullptr);
    // The format has to be checked as well as the text: text() returns the tags unchanged even for
    // a label that would render them.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<i>Клиент</i> сохранён"));
}

}  // namespace
