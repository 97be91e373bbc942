// The page stack: push, pop with a result, back controls inside nested widgets.
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

#include "app/widgets/app_sheet.h"
#include "app/widgets/navigation.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"
#include "tests/support/run_task.h"

namespace {

// Each test starts with a 1000x800 window that is filled by a Navigator, with a label as its root
// page. The navigator belongs to the window as its child, so window.reset() destroys it and the
// pointer kept here must not be used afterwards.
class Navigation : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the navigator spans the full window. CenteredPageLimitsTheScreenWidth
        // depends on that when it expects a centre at half the window width.
        layout->setContentsMargins(0, 0, 0, 0);
        root = new QLabel(QStringLiteral("root"));
        navigator = new Navigator(root, window.get());
        layout->addWidget(navigator);
        testsupport::drainEvents();
    }
    QWidget* root = nullptr;
    Navigator* navigator = nullptr;
};

TEST_F(Navigation, PushShowsThePageAndPopReturnsItsResult)
{
    auto* page = new QLabel(QStringLiteral("page"));
    QVariant got;
    bool finished = false;
    auto body = [&]() -> QCoro::Task<void> {
        got = co_await navigator->push(page);
        finished = true;
    };
    // A QCoro task runs at once up to its first suspension, so the page is already pushed when
    // body() returns. The captures live in the lambda object, not in the coroutine, so body must
    // stay alive until the flow ends.
    auto flow = body();
    EXPECT_EQ(navigator->top(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(finished);

    EXPECT_TRUE(navigator->pop(QStringLiteral("saved")));
    // No events are processed after pop(), so this also requires the waiting coroutine to resume
    // inside that call.
    EXPECT_TRUE(finished);
    EXPECT_EQ(got, QVariant(QStringLiteral("saved")));
    EXPECT_EQ(navigator->top(), root);
    EXPECT_TRUE(root->isVisible());
}

TEST_F(Navigation, RootIsNeverPopped)
{
    EXPECT_FALSE(navigator->canPop());
    // The root counts as a depth of 1, so at that depth the pop is refused and its value goes
    // nowhere.
    EXPECT_FALSE(navigator->pop(1));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(Navigation, BackControlDeepInsideAPagePopsIt)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* card = new AppCard;
    layout->addWidget(card);
    auto* back = new SecondaryButton(QStringLiteral("‹ Назад"));
    // The page is looked up at the click, when the button sits inside card and page. On this line
    // it still has no parent.
    back->setOnTap([back] { Navigator::popFrom(back, 42); });
    card->setChild(back);

    QVariant got;
    navigator->push(page).then([&](const QVariant& value) { got = value; });
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(got, QVariant(42));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(Navigation, PoppingALowerPageLeavesTheTop)
{
    auto* lower = new QLabel(QStringLiteral("lower"));
    auto* upper = new QLabel(QStringLiteral("upper"));
    RouteResult lowerResult = navigator->push(lower);
    RouteResult upperResult = navigator->push(upper);
    // The widget passed in selects the page, so an entry below the top can complete. The depth
    // goes from 3 (root, lower, upper) to 2.
    EXPECT_TRUE(Navigator::popFrom(lower, 1));
    EXPECT_TRUE(lowerResult.isDone());
    EXPECT_FALSE(upperResult.isDone());
    EXPECT_EQ(navigator->top(), upper);
    EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(Navigation, ReplaceCompletesTheOldPage)
{
    RouteResult payment = navigator->push(new QLabel(QStringLiteral("payment")));
    auto* receipt = new QLabel(QStringLiteral("receipt"));
    // One step ends the old page with "paid" and puts the receipt in its place, so the depth stays
    // 2.
    RouteResult receiptResult = navigator->replace(receipt, QStringLiteral("paid"));
    EXPECT_EQ(payment.value(), QVariant(QStringLiteral("paid")));
    EXPECT_EQ(navigator->top(), receipt);
    EXPECT_EQ(navigator->depth(), 2);
    navigator->popToRoot();
    EXPECT_TRUE(receiptResult.isDone());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(Navigation, SheetContentFindsTheWindowNavigator)
{
    auto* content = new QLabel(QStringLiteral("in a sheet"));
    showAppSheet(window.get(), QStringLiteral("Функции"), content);
    // The sheet opens over the window instead of inside a page, yet its content must find the same
    // navigator as the root does.
    EXPECT_EQ(Navigator::of(content), navigator);
    EXPECT_EQ(Navigator::of(root), navigator);
}

TEST_F(Navigation, TornDownNavigatorEndsEveryWait)
{
    bool finished = false;
    // Starts as a valid value, so the last check fails if the wait ends without assigning an empty
    // result.
    QVariant got = 1;
    auto body = [&]() -> QCoro::Task<void> {
        got = co_await navigator->push(new QLabel(QStringLiteral("stats")));
        finished = true;
    };
    auto flow = body();
    window.reset();
    testsupport::drainEvents();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(got.isValid());
}

TEST_F(Navigation, CenteredPageLimitsTheScreenWidth)
{
    window->resize(1400, 800);
    auto* screen = new QLabel(QStringLiteral("settings"));
    navigator->push(centeredPage(screen, 720));
    QApplication::processEvents();
    EXPECT_EQ(screen->width(), 720);
    // 720 of 1400 leaves 340 on each side, so the screen covers x 340 to 1059 and its integer
    // centre is 699. The tolerance absorbs that rounding.
    EXPECT_NEAR(screen->geometry().center().x(), 700, 2);
}

}  // namespace
