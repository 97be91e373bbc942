// Pages follow a finger: a drag (mouse or touch) over a list, a painted list, a chip row or a
// sheet scrolls it and taps nothing under it; the wheel over a closed dropdown scrolls the page
// and leaves the value; a chip row takes the vertical wheel and keeps its selected chip in view.
// Input goes through the window as the system delivers it.
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qpa/qwindowsysteminterface.h>

#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/painted_list.h"
#include "tests/app/widgets/widget_fixture.h"
#include "tests/support/run_task.h"

namespace {

enum class Pointer { Mouse, Finger };

// The report chips of the statistics screen: wider together than a narrow window.
QStringList reportChips()
{
    return {QStringLiteral("Продажи"), QStringLiteral("Чеки"), QStringLiteral("Оплаты"), QStringLiteral("Товары"),
            QStringLiteral("Категории"), QStringLiteral("Цехи"), QStringLiteral("Сотрудники"), QStringLiteral("Клиенты"),
            QStringLiteral("Налоги"), QStringLiteral("Отзывы")};
}

class TouchScrolling : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        window->resize(480, 600);
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

    void TearDown() override
    {
        // A fling may still glide; it ends with the test.
        for (QScroller* scroller : QScroller::activeScrollers())
            scroller->stop();
        WidgetTest::TearDown();
    }

    // A scrolling page of tall buttons that count their taps, filling the window.
    QScrollArea* pageOfButtons(int count = 30)
    {
        auto* inner = new QWidget;
        auto* rows = new QVBoxLayout(inner);
        for (int i = 0; i < count; ++i) {
            auto* row = new QPushButton(QStringLiteral("Строка %1").arg(i + 1));
            row->setFixedHeight(60);
            QObject::connect(row, &QPushButton::clicked, row, [this] { ++taps; });
            rows->addWidget(row);
        }
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(inner);
        return area;
    }

    void show()
    {
        window->show();
        QApplication::processEvents();
    }

    // A chip row on top of a page of buttons, shown; `page` is the page.
    ChipRow* chipsAtopAPage(const ChipChoice& choice)
    {
        auto* chips = new ChipRow(choice);
        page = pageOfButtons();
        static_cast<QVBoxLayout*>(page->widget()->layout())->insertWidget(0, chips);
        column->addWidget(page);
        show();
        return chips;
    }

    // Presses at `from` (window coordinates), moves by `by` in ten steps and waits, events
    // processed, until `moved` holds; then releases. False when it never held.
    bool drag(Pointer pointer, QPoint from, QPoint by, const std::function<bool()>& moved)
    {
        QWindow* handle = window->windowHandle();
        QPoint at = from;
        if (pointer == Pointer::Mouse)
            QTest::mousePress(handle, Qt::LeftButton, {}, from);
        else
            QTest::touchEvent(window.get(), finger()).press(0, from);
        for (int step = 1; step <= 10; ++step) {
            at = from + by * step / 10;
            if (pointer == Pointer::Mouse)
                QTest::mouseMove(handle, at);
            else
                QTest::touchEvent(window.get(), finger()).move(0, at);
        }
        const bool held = testsupport::waitUntil(moved, 3000);
        if (pointer == Pointer::Mouse)
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        else
            QTest::touchEvent(window.get(), finger()).release(0, at);
        QApplication::processEvents();
        return held;
    }

    // A wheel turn as the system delivers it: to the widget under the point, passed on to the
    // widgets that hold it while they ignore it.
    void wheel(QPoint at, int angle)
    {
        QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(at), QPointF(window->mapToGlobal(at)),
                                                 QPoint(), QPoint(0, angle));
        QApplication::processEvents();
    }

    QPoint centreOf(QWidget* widget) const { return widget->mapTo(window.get(), widget->rect().center()); }

    static QPointingDevice* finger()
    {
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }

    QVBoxLayout* column = nullptr;
    QScrollArea* page = nullptr;
    int taps = 0;
};

TEST_F(TouchScrolling, ADragOverAListScrollsItAndTapsNothingATapStillTaps)
{
    for (Pointer pointer : {Pointer::Mouse, Pointer::Finger}) {
        SCOPED_TRACE(pointer == Pointer::Mouse ? "mouse" : "finger");
        page = pageOfButtons();
        column->addWidget(page);
        show();
        QScrollBar* bar = page->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        taps = 0;
        EXPECT_TRUE(drag(pointer, QPoint(240, 450), QPoint(0, -300), [bar] { return bar->value() > 100; }));
        EXPECT_EQ(taps, 0) << "the button under the finger was not tapped";
        QScroller::scroller(page->viewport())->stop();

        // The middle of a row now in sight.
        QPoint row;
        for (QPushButton* button : page->widget()->findChildren<QPushButton*>()) {
            const QPoint centre = centreOf(button);
            if (row.isNull() && centre.y() > 100 && centre.y() < 500)
                row = centre;
        }
        ASSERT_FALSE(row.isNull());
        if (pointer == Pointer::Mouse) {
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, row);
        } else {
            QTest::touchEvent(window.get(), finger()).press(0, row);
            QTest::touchEvent(window.get(), finger()).release(0, row);
        }
        QApplication::processEvents();
        EXPECT_EQ(taps, 1) << "a press released in place is a tap";
        delete page;
    }
}

TEST_F(TouchScrolling, APaintedListScrollsByDragWithoutAClick)
{
    auto* list = new QListView;
    setUpPaintedList(list);
    QStringList rows;
    for (int i = 0; i < 300; ++i)
        rows << QStringLiteral("Чек №%1").arg(i + 1);
    auto* model = new QStringListModel(rows, list);
    list->setModel(model);
    int clicks = 0;
    QObject::connect(list, &QListView::clicked, list, [&] { ++clicks; });
    column->addWidget(list);
    show();
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_TRUE(drag(Pointer::Finger, QPoint(200, 500), QPoint(0, -350), [bar] { return bar->value() > 100; }));
    EXPECT_EQ(clicks, 0);
}

TEST_F(TouchScrolling, ASheetTallerThanTheWindowScrollsByDrag)
{
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    for (int i = 0; i < 14; ++i)
        rows->addWidget(new QLabel(QStringLiteral("Модификация %1").arg(i + 1)));
    rows->addWidget(new QPushButton(QStringLiteral("Сохранить и создать ещё")));
    for (QLabel* label : content->findChildren<QLabel*>())
        label->setFixedHeight(56);
    show();
    showAppSheet(window.get(), QStringLiteral("Новый товар"), content);
    QApplication::processEvents();
    QScrollArea* scroll = nullptr;
    for (QScrollArea* area : window->findChildren<QScrollArea*>())
        if (area->widget() && area->widget()->isAncestorOf(content))
            scroll = area;
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QPoint inside = centreOf(scroll->viewport());
    EXPECT_TRUE(drag(Pointer::Finger, inside + QPoint(0, 100), QPoint(0, -250), [bar] { return bar->value() > 60; }));
}

// A chip row inside a page: a sideways drag moves the row, a drag up or down starting on it moves
// the page; neither picks a chip.
TEST_F(TouchScrolling, AChipRowTakesSidewaysDragsAndThePageTheRest)
{
    const QStringList labels = reportChips();
    QStringList picked;
    ChipRow* chips = chipsAtopAPage({.labels = labels, .selected = labels.first(),
                                     .onPick = [&](const QString& key) { picked << key; }});
    QScrollBar* across = chips->horizontalScrollBar();
    QScrollBar* down = page->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the chips are wider than the window";

    const QPoint onChips = centreOf(chips);
    EXPECT_TRUE(drag(Pointer::Mouse, onChips, QPoint(-200, 0), [across] { return across->value() > 60; }));
    EXPECT_EQ(down->value(), 0) << "the page stays";
    const int rowPlace = across->value();
    for (QScroller* scroller : QScroller::activeScrollers())
        scroller->stop();

    EXPECT_TRUE(drag(Pointer::Finger, onChips + QPoint(0, 5), QPoint(0, -250), [down] { return down->value() > 60; }));
    EXPECT_EQ(across->value(), rowPlace) << "the row stays";
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(TouchScrolling, TheWheelOverAClosedDropdownScrollsThePageAndKeepsTheValue)
{
    page = pageOfButtons();
    auto* rows = static_cast<QVBoxLayout*>(page->widget()->layout());
    QStringList picks;
    auto* dropdown = new Dropdown({QStringLiteral("Вручную с кассы"), QStringLiteral("Сайт и Telegram")},
                                  QStringLiteral("Вручную с кассы"), [&](const QString& pick) { picks << pick; });
    // A combo box made outside the kit obeys the same rule.
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Без группы"), QStringLiteral("VIP")});
    rows->insertWidget(1, dropdown);
    rows->insertWidget(3, combo);
    column->addWidget(page);
    show();
    QScrollBar* bar = page->verticalScrollBar();

    wheel(centreOf(dropdown), -120);
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("Вручную с кассы"));
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_GT(bar->value(), 0) << "the page scrolled instead";

    const int scrolled = bar->value();
    wheel(centreOf(combo), -120);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Без группы"));
    EXPECT_GT(bar->value(), scrolled);
}

TEST_F(TouchScrolling, AChipRowScrollsByTheVerticalWheelThenHandsItToThePage)
{
    QStringList labels;
    for (int i = 1; i <= 12; ++i)
        labels << QStringLiteral("Отчёт %1").arg(i);
    ChipRow* chips = chipsAtopAPage({.labels = labels, .selected = labels.first()});
    QScrollBar* across = chips->horizontalScrollBar();
    QScrollBar* down = page->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0);

    wheel(centreOf(chips), -120);
    EXPECT_GT(across->value(), 0);
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(chips->selected(), labels.first()) << "the wheel picks nothing";

    for (int turn = 0; turn < 40 && across->value() < across->maximum(); ++turn)
        wheel(centreOf(chips), -120);
    ASSERT_EQ(across->value(), across->maximum());
    wheel(centreOf(chips), -120);
    EXPECT_GT(down->value(), 0) << "at its end the row hands the wheel to the page";
}

TEST_F(TouchScrolling, TheSelectedChipIsBroughtIntoView)
{
    const QStringList labels = reportChips();
    auto* chips = new ChipRow({.labels = labels, .selected = QStringLiteral("Отзывы")});
    column->addWidget(chips);
    column->addStretch(1);
    show();
    const auto inView = [chips](const QString& key) {
        const QRect place(chips->chip(key)->mapTo(chips->viewport(), QPoint(0, 0)), chips->chip(key)->size());
        return chips->viewport()->rect().contains(place);
    };
    ASSERT_GT(chips->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(inView(QStringLiteral("Отзывы")));
    chips->setSelected(QStringLiteral("Продажи"));
    EXPECT_TRUE(inView(QStringLiteral("Продажи")));
}

}  // namespace
