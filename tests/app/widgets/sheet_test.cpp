// Sheets and dialogs: size limits, scrolling, and results through co_await and callbacks.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

#include "app/widgets/app_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"
#include "tests/support/run_task.h"

namespace {

// Content of a given height with a button that closes its sheet with `value`.
QWidget* contentOf(int height, const QVariant& value, PrimaryButton** button = nullptr)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filler = new QWidget(content);
    filler->setMinimumHeight(height);
    layout->addWidget(filler);
    auto* done = new PrimaryButton(QStringLiteral("Готово"), {}, content);
    // Set after construction because the handler captures the button itself. The value is captured
    // as a copy, since the caller's argument may be gone by the time of the click.
    done->setOnTap([done, value] { ModalRoute::closeFrom(done, value); });
    layout->addWidget(done);
    if (button)
        *button = done;
    return content;
}

// Takes the last open route as the topmost one and gives null when none is open, so callers check
// the pointer before they use it.
ModalRoute* topRoute(QWidget* window)
{
    const auto routes = ModalRoute::openRoutes(window);
    return routes.isEmpty() ? nullptr : routes.last();
}

using Sheets = WidgetTest;

TEST_F(Sheets, TallContentIsCappedAt92PercentAndScrolls)
{
    showAppSheet(window.get(), QStringLiteral("Товары"), contentOf(3000, {}));
    ModalRoute* route = topRoute(window.get());
    ASSERT_NE(route, nullptr);
    // The fixture's window is 800 high, so the cap is 800 * 0.92 = 736, far below the 3000 of the
    // filler.
    EXPECT_EQ(route->panel()->height(), static_cast<int>(800 * 0.92));
    // QRect::bottom() is top + height - 1, so a sheet that touches the lower edge ends at 799 in a
    // window 800 high.
    EXPECT_EQ(route->panel()->geometry().bottom(), window->height() - 1);
    // The scroll range is known only after the layout has run, so pending events are processed
    // before it is read.
    QApplication::processEvents();
    EXPECT_GT(route->scrollArea()->verticalScrollBar()->maximum(), 0);

    // Growing the window keeps the cap in step.
    window->resize(1000, 1000);
    // 1000 * 0.92 = 920. No events are processed in between, so the panel has to follow during the
    // resize itself.
    EXPECT_EQ(route->panel()->height(), 920);
}

TEST_F(Sheets, ShortContentGivesAShortSheet)
{
    showAppSheet(window.get(), QStringLiteral("Клиент"), contentOf(100, {}));
    ModalRoute* route = topRoute(window.get());
    ASSERT_NE(route, nullptr);
    EXPECT_LT(route->panel()->height(), 400);
    EXPECT_GT(route->panel()->height(), 100 + 48);
    // Content that fits leaves nothing to scroll, so the range is empty.
    EXPECT_EQ(route->scrollArea()->verticalScrollBar()->maximum(), 0);
    // On a wide window the sheet is centred at its widest.
    EXPECT_EQ(route->panel()->width(), 640);
    // 1000 - 640 leaves 360, which puts the panel at x = 180.
    EXPECT_EQ(route->panel()->x(), (1000 - 640) / 2);
}

TEST_F(Sheets, ResultArrivesThroughCoAwait)
{
    PrimaryButton* button = nullptr;
    QVariant got;
    bool finished = false;
    auto body = [&]() -> QCoro::Task<void> {
        got = co_await showAppSheet(window.get(), QStringLiteral("Количество"), contentOf(50, 7, &button));
        finished = true;
    };
    // The task starts running at once, so contentOf() has already filled in the button when this
    // returns and the coroutine is waiting for the sheet.
    auto flow = body();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(finished);
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked straight after the click, with no extra event processing: the tap handler closes the
    // sheet and the coroutine must resume within that.
    EXPECT_TRUE(finished);
    EXPECT_EQ(got, QVariant(7));
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty());
}

TEST_F(Sheets, ResultArrivesThroughCallback)
{
    PrimaryButton* button = nullptr;
    QVariant got;
    int calls = 0;
    // The returned RouteResult is a temporary that is gone after this statement, yet the callback
    // must still run, and exactly once.
    showAppSheet(window.get(), QStringLiteral("Скидка"), contentOf(50, QStringLiteral("10%"), &button))
        .then([&](const QVariant& value) {
            got = value;
            ++calls;
        });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, QVariant(QStringLiteral("10%")));
}

TEST_F(Sheets, DismissingGivesNoResult)
{
    enum class Way { CloseButton, Escape, Barrier };
    for (Way way : {Way::CloseButton, Way::Escape, Way::Barrier}) {
        // The content's button would give 1, but it is not clicked here. A valid result would mean
        // that dismissing was mistaken for an answer.
        RouteResult result = showAppSheet(window.get(), QStringLiteral("Заметка"), contentOf(50, 1));
        ModalRoute* route = topRoute(window.get());
        ASSERT_NE(route, nullptr);
        switch (way) {
        case Way::CloseButton:
            QTest::mouseClick(route->findChild<IconButton*>(QStringLiteral("appSheetClose")), Qt::LeftButton);
            break;
        case Way::Escape:
            QTest::keyClick(route, Qt::Key_Escape);
            break;
        case Way::Barrier:
            // The panel sits at the bottom and is centred, so a point near the top left corner
            // lies outside it and hits the barrier.
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        }
        EXPECT_TRUE(result.isDone());
        EXPECT_FALSE(result.value().isValid());
    }
}

TEST_F(Sheets, TitleIsPlainText)
{
    showAppSheet(window.get(), QStringLiteral("<b>Стол 1</b>"), contentOf(50, {}));
    auto* title = topRoute(window.get())->findChild<QLabel*>(QStringLiteral("appSheetTitle"));
    ASSERT_NE(title, nullptr);
    // QLabel detects rich text by default and would draw this title in bold. text() returns the
    // same string either way, so only the format proves that the tags are shown literally.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>Стол 1</b>"));
}

TEST_F(Sheets, WindowClosedUnderAnOpenSheetStillEndsTheWait)
{
    // A valid start value shows that the wait really delivers an empty result when the window goes
    // away.
    QVariant got = 1;
    bool finished = false;
    auto body = [&]() -> QCoro::Task<void> {
        got = co_await showAppSheet(window.get(), QStringLiteral("Оплата"), contentOf(50, 5));
        finished = true;
    };
    auto flow = body();
    // Destroys the window while the coroutine waits on its sheet. The flow must not continue while
    // widgets are half destroyed, so it resumes only once queued events run.
    window.reset();
    EXPECT_FALSE(finished);  // not from inside the teardown
    testsupport::drainEvents();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(got.isValid());
}

TEST_F(Sheets, AdaptiveSheetIsADialogFrom920Wide)
{
    // The two widths lie on either side of the limit: 919 still gives a sheet at the bottom edge,
    // 920 already gives a centred dialog.
    for (int width : {919, 920}) {
        window->resize(width, 700);
        RouteResult result = showAdaptiveSheet(window.get(), contentOf(100, {}), 470);
        ModalRoute* route = topRoute(window.get());
        ASSERT_NE(route, nullptr);
        const QRect panel = route->panel()->geometry();
        if (width < 920) {
            EXPECT_EQ(panel.bottom(), 699) << width;
            // The 470 passed in applies to the dialog form only; as a sheet the panel takes its
            // usual 640.
            EXPECT_EQ(panel.width(), 640) << width;
        } else {
            EXPECT_EQ(panel.width(), 470) << width;
            // Half of the 700 high window is 350. The tolerance of 1 allows for QRect's integer
            // centre.
            EXPECT_NEAR(panel.center().y(), 350, 1) << width;
        }
        // Closes this round's route so that the next round starts without one. Closing without a
        // value still completes the result.
        route->close();
        EXPECT_TRUE(result.isDone());
    }
}

TEST_F(Sheets, DialogHeightLimitScrollsItsContent)
{
    showAppDialog(window.get(), contentOf(2000, {}), DialogOptions{.maxWidth = 460, .maxHeight = 680});
    ModalRoute* route = topRoute(window.get());
    ASSERT_NE(route, nullptr);
    // Both limits fit in the 1000x800 window and the content is 2000 high, so the panel gets
    // exactly the limits and the rest has to scroll.
    EXPECT_EQ(route->panel()->size(), QSize(460, 680));
    QApplication::processEvents();
    EXPECT_GT(route->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(Sheets, ConfirmDialogAnswersTrueFalseOrNothing)
{
    // Pairs a way of answering with its result. Cancel gives a valid false while Escape gives an
    // invalid QVariant, so callers can tell "no" from "not answered".
    struct Case {
        const char* button;  // null: dismissed with Escape
        QVariant expected;
    };
    const Case cases[] = {{"confirmAccept", true}, {"confirmCancel", false}, {nullptr, QVariant()}};
    for (const Case& c : cases) {
        // Differs from all three expected values, so a coroutine that does not resume fails the
        // comparison in each case.
        QVariant got = QStringLiteral("unset");
        auto body = [&]() -> QCoro::Task<void> {
            got = co_await showConfirmDialog(window.get(), {.title = QStringLiteral("Закрыть программу?"),
                                                            .text = QStringLiteral("Вы действительно хотите выйти?"),
                                                            .confirmLabel = QStringLiteral("Выйти"),
                                                            .destructive = true});
        };
        auto flow = body();
        ModalRoute* route = topRoute(window.get());
        ASSERT_NE(route, nullptr);
        if (c.button)
            QTest::mouseClick(route->findChild<TextButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        else
            QTest::keyClick(route, Qt::Key_Escape);
        EXPECT_EQ(got, c.expected) << (c.button ? c.button : "escape");
    }
}

TEST_F(Sheets, NonDismissibleDialogIgnoresBarrierAndEscape)
{
    RouteResult result = showConfirmDialog(window.get(), {.title = QStringLiteral("Закрыть программу?"),
                                                          .confirmLabel = QStringLiteral("Выйти"),
                                                          .dismissible = false});
    ModalRoute* route = topRoute(window.get());
    ASSERT_NE(route, nullptr);
    // The point lies in the corner, outside the centred dialog. The same click or key would
    // dismiss a dialog that leaves dismissible at its default, as the Escape case of the previous
    // test shows.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(route, Qt::Key_Escape);
    EXPECT_FALSE(result.isDone());
    // Comparing the pointer makes sure that the very same route is still open.
    EXPECT_EQ(topRoute(window.get()), route);
}

TEST_F(Sheets, SecondDialogOpensOverTheFirst)
{
    RouteResult first = showConfirmDialog(window.get(), {.title = QStringLiteral("A"), .confirmLabel = QStringLiteral("OK")});
    RouteResult second = showConfirmDialog(window.get(), {.title = QStringLiteral("B"), .confirmLabel = QStringLiteral("OK")});
    const auto routes = ModalRoute::openRoutes(window.get());
    // Stops here if a route is missing, because last() on an empty list is not allowed.
    ASSERT_EQ(routes.size(), 2);
    // The key goes to the upper dialog, so only its result completes and the first one keeps
    // waiting.
    QTest::keyClick(routes.last(), Qt::Key_Escape);
    EXPECT_TRUE(second.isDone());
    EXPECT_FALSE(first.isDone());
    EXPECT_EQ(ModalRoute::openRoutes(window.get()).size(), 1);
}

}  // namespace
