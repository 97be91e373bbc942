// The widgets every back-office page shares: chips, the dropdown, the list card, the toggle, the
// title bar and content that draws itself again.
#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/list_card.h"
#include "app/widgets/navigation.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"

namespace {

using BackOfficeKit = WidgetTest;

TEST_F(BackOfficeKit, ChipRowReportsEveryTapAndShowsOneSelection)
{
    // Collects the keys in tap order, so a missing or doubled report would show up in the
    // comparison.
    QStringList picked;
    auto* row = new ChipRow({.labels = {QStringLiteral("Товары"), QStringLiteral("Тех. карты"), QStringLiteral("Цехи")},
                             .keys = {QStringLiteral("items"), QStringLiteral("tech"), QStringLiteral("shops")},
                             .selected = QStringLiteral("items"),
                             .onPick = [&](const QString& key) { picked.append(key); }},
                            {}, window.get());
    row->resize(600, 40);
    row->show();
    QTest::mouseClick(row->chip(QStringLiteral("tech")), Qt::LeftButton);
    QTest::mouseClick(row->chip(QStringLiteral("items")), Qt::LeftButton);  // the selected one too
    EXPECT_EQ(picked, (QStringList{QStringLiteral("tech"), QStringLiteral("items")}));
    // The owner moves the selection by key, and the chip selected before must be released by the
    // same call.
    row->setSelected(QStringLiteral("shops"));
    EXPECT_TRUE(row->chip(QStringLiteral("shops"))->isSelected());
    EXPECT_FALSE(row->chip(QStringLiteral("items"))->isSelected());
    // An unknown key gives a null pointer, so callers have to check before using the chip.
    EXPECT_EQ(row->chip(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(row->height(), 34);
}

TEST_F(BackOfficeKit, ChipGroupWrapsOntoFurtherLinesWhenNarrow)
{
    QStringList labels{QStringLiteral("Порча"), QStringLiteral("Бой"), QStringLiteral("Кража"), QStringLiteral("Угощение"),
                       QStringLiteral("Другое")};
    QString picked;
    // No keys are given here, so each label also serves as the key, both in `onPick` and in
    // `chip()`.
    auto* group = new ChipGroup({.labels = labels, .selected = QStringLiteral("Бой"),
                                 .onPick = [&](const QString& key) { picked = key; }},
                                wrappingChipLook(), window.get());
    // At 2000 pixels the five short labels fit on one line, which gives the height to compare
    // with.
    const int oneLine = group->heightForWidth(2000);
    const int narrow = group->heightForWidth(120);
    // More than twice the height of one line means that the chips at width 120 take more than two
    // lines.
    EXPECT_GT(narrow, 2 * oneLine);
    // The group gets the height it asked for at this width, so that the wrapped lines have room.
    group->setGeometry(0, 0, 120, narrow);
    group->show();
    // Lets the pending layout run, since the chip positions read next depend on it.
    QApplication::processEvents();
    EXPECT_GT(group->chip(QStringLiteral("Другое"))->y(), group->chip(QStringLiteral("Порча"))->y());
    QTest::mouseClick(group->chip(QStringLiteral("Кража")), Qt::LeftButton);
    EXPECT_EQ(picked, QStringLiteral("Кража"));
    // A tap only reports the key. The selection stays on the old chip until the owner sets it, so
    // an owner that ignores the report leaves the group unchanged.
    EXPECT_TRUE(group->chip(QStringLiteral("Бой"))->isSelected());
}

TEST_F(BackOfficeKit, DropdownShowsItsValueAndIgnoresEmptyPicks)
{
    QStringList picks;
    // The list holds an empty entry on purpose, to try a pick that exists but carries no value.
    Dropdown box({QStringLiteral("Основной склад"), QStringLiteral("Бар"), QString()}, QStringLiteral("Бар"),
                 [&](const QString& text) { picks.append(text); });
    EXPECT_EQ(box.currentText(), QStringLiteral("Бар"));
    EXPECT_FALSE(box.showsMissingValue());
    EXPECT_TRUE(box.pick(QStringLiteral("Основной склад")));
    // The empty entry can be picked, hence true, but the callback is not run for it: `picks` below
    // holds just the first choice.
    EXPECT_TRUE(box.pick(QString()));
    // False means that the text is not among the options, and it is not reported either.
    EXPECT_FALSE(box.pick(QStringLiteral("Кухня")));
    EXPECT_EQ(picks, QStringList{QStringLiteral("Основной склад")});
    EXPECT_EQ(box.height(), 42);
}

// A kept value that is no longer offered (a deleted category, a supplier renamed elsewhere) is
// what the box shows, marked, never another option that the form would not save.
TEST_F(BackOfficeKit, DropdownShowsAKeptValueMissingFromItsOptionsMarked)
{
    const QStringList options{QStringLiteral("Напитки"), QStringLiteral("Выпечка")};
    struct Case {
        QStringList options;
        QString value;
        QString shown;
    };
    // An empty value and a missing value differ: the first shows the "not chosen" text, the second
    // shows itself with a mark. With no options at all the box shows nothing, even if a value is
    // kept.
    const Case cases[] = {
        {options, QStringLiteral("Выпечка"), QStringLiteral("Выпечка")},
        {options, QStringLiteral("Салаты"), QStringLiteral("Салаты — нет в списке")},
        {options, QString(), QStringLiteral("Не выбрано")},
        {{}, QStringLiteral("Салаты"), QString()},
    };
    for (const Case& c : cases) {
        // The static function and a real box are checked against the same expectation, so the two
        // cannot drift apart.
        EXPECT_EQ(Dropdown::shownValue(c.options, c.value), c.shown) << c.value.toStdString();
        Dropdown box(c.options, c.value, {});
        EXPECT_EQ(box.currentText(), c.shown) << c.value.toStdString();
    }

    QStringList picks;
    auto* box = new Dropdown(options, QStringLiteral("Салаты"), [&](const QString& text) { picks.append(text); },
                             42, window.get());
    box->show();
    EXPECT_TRUE(box->showsMissingValue());
    // In the danger colour, so that it reads as a problem to fix.
    const QImage picture = box->grab().toImage();
    // One pixel of exactly the danger colour is enough, and both loops stop at it. A colour
    // blended by antialiasing does not count.
    bool danger = false;
    for (int x = 0; x < picture.width() && !danger; ++x)
        for (int y = 0; y < picture.height() && !danger; ++y)
            danger = picture.pixelColor(x, y).rgb() == AppTheme::color(AppTheme::danger).rgb();
    EXPECT_TRUE(danger);
    // The marked entry cannot be picked back; a real option can.
    EXPECT_FALSE(box->pick(QStringLiteral("Салаты — нет в списке")));
    // Setting the index of a Qt combo box from code does not send `activated`, so the signal is
    // emitted by hand to stand for a user choosing the first entry. Nothing may be reported, or
    // the marked text would be saved as if it were a real name.
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_TRUE(picks.isEmpty());
    // The real option is reported as its plain text, and the earlier attempts have left nothing in
    // `picks`.
    EXPECT_TRUE(box->pick(QStringLiteral("Напитки")));
    EXPECT_EQ(picks, QStringList{QStringLiteral("Напитки")});
}

TEST_F(BackOfficeKit, ToggleReportsTheNegatedValueAndTheOwnerSetsIt)
{
    bool stored = false;
    // Declared before the toggle is made because the handler captures the pointer by reference and
    // needs it filled only when a tap arrives.
    PillToggle* toggle = nullptr;
    // The handler gets the value the tap asks for, the opposite of the current one. The toggle
    // shows it once the owner calls `setOn`.
    toggle = new PillToggle(stored, [&](bool wanted) {
        stored = wanted;
        toggle->setOn(wanted, false);
    }, window.get());
    toggle->show();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(toggle->isOn());
    // Read straight after the click without running the event loop, so `setOn` with false must put
    // the knob at its end position at once.
    EXPECT_EQ(toggle->knobPosition(), 1.0);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The second tap asks for false, which shows that the toggle negates its own current state and
    // does not always ask for true.
    EXPECT_FALSE(stored);
    EXPECT_EQ(toggle->size(), QSize(40, 24));

    // Without a handler the row around it takes the tap.
    PillToggle passive(true);
    EXPECT_TRUE(passive.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(BackOfficeKit, ListCardStacksRowsAndClearsThem)
{
    auto* card = new ListCard(window.get());
    card->addRow(new AppLabel(QStringLiteral("Кофе")));
    card->addRow(new AppLabel(QStringLiteral("Чай")));
    card->addRow(new AppLabel(QStringLiteral("ИТОГО")), AppTheme::color(AppTheme::tile));
    // The height is taken after all the rows are in, because the size hint depends on them.
    card->resize(300, card->sizeHint().height());
    card->show();
    // The rows get their positions when the layout runs. Without this the `y()` values below could
    // still be those from before it.
    QApplication::processEvents();
    ASSERT_EQ(card->rowCount(), 3);
    EXPECT_LT(card->row(0)->y(), card->row(1)->y());
    EXPECT_LT(card->row(1)->y(), card->row(2)->y());
    // The divider is drawn at the top of the second row, in the line colour.
    const QImage picture = card->grab().toImage();
    // Widget coordinates are used directly as image pixels, which holds at a device pixel ratio of
    // 1. Column 150 is the middle of the 300 pixel wide card.
    const int dividerY = card->row(1)->y();
    EXPECT_EQ(picture.pixelColor(150, dividerY).rgb(), AppTheme::color(AppTheme::line).rgb());
    // Three pixels below the top of the row, so that the sample hits the row's fill and not a line
    // along its upper edge.
    EXPECT_EQ(picture.pixelColor(150, card->row(2)->y() + 3).rgb(), AppTheme::color(AppTheme::tile).rgb());
    card->clear();
    EXPECT_EQ(card->rowCount(), 0);
}

TEST_F(BackOfficeKit, TitleBarBackLinkClosesThePage)
{
    // The first argument is the root page, which counts towards the depth: 1 at the start, 2 after
    // the push.
    auto* navigator = new Navigator(new QWidget, window.get());
    navigator->resize(window->size());
    navigator->show();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* bar = new PageTitleBar(QStringLiteral("Статистика"), {.backLabel = QStringLiteral("Ещё")});
    // No handler is passed for the link, so the bar itself has to get the page it sits on closed.
    column->addWidget(bar);
    column->addWidget(formFieldCaption(QStringLiteral("Склад")));
    navigator->push(page);
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(bar->backLink()->text(), QStringLiteral("‹ Ещё"));
    // Looked up by object name because the title bar's labels are on the same page. The caption is
    // built from "Склад" and must come out in capitals.
    auto* caption = page->findChild<QLabel*>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("СКЛАД"));
    QTest::mouseClick(bar->backLink(), Qt::LeftButton);
    // Lets work queued by the click finish before the depth is read.
    QApplication::processEvents();
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(BackOfficeKit, RedrawingContentBuildsAFreshColumnOncePerTurn)
{
    int builds = 0;
    QString shown = QStringLiteral("первый");
    // The builder captures `shown` by reference, so each build reads the text as it is at that
    // moment.
    auto* content = new RedrawingContent([&](QVBoxLayout* column) {
        ++builds;
        column->addWidget(new AppLabel(shown));
    }, window.get());
    // The first build happens inside the constructor, with no event loop involved.
    EXPECT_EQ(builds, 1);
    shown = QStringLiteral("второй");
    content->requestRedraw();
    // Two requests in the same turn lead to one build, so the count goes from 1 to 2 and not to 3.
    // Callers may ask for a redraw after every small change.
    content->requestRedraw();
    QApplication::processEvents();
    EXPECT_EQ(builds, 2);
    // The label is looked up from `current()` after the redraw, because the column built before it
    // has been replaced.
    auto* label = content->current()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("второй"));
}

}  // namespace

namespace {

// Draws the widgets together on one page and saves the picture for a person to look at. It
// compares no pixels and fails only if the file cannot be written.
TEST_F(BackOfficeKit, ScreenshotOfTheKit)
{
    window->resize(520, 560);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    column->addWidget(new PageTitleBar(QStringLiteral("Маркетинг"), {.backLabel = QStringLiteral("Ещё")}));
    column->addWidget(new ChipRow({.labels = {QStringLiteral("Товары"), QStringLiteral("Тех. карты"),
                                              QStringLiteral("Ингредиенты"), QStringLiteral("Категории"),
                                              QStringLiteral("Цехи")},
                                   .selected = QStringLiteral("Товары")}));
    column->addWidget(new ChipGroup({.labels = {QStringLiteral("Порча"), QStringLiteral("Бой"), QStringLiteral("Кража"),
                                                QStringLiteral("Угощение"), QStringLiteral("Другое")},
                                     .selected = QStringLiteral("Бой")},
                                    wrappingChipLook()));
    column->addWidget(formFieldCaption(QStringLiteral("Склад")));
    column->addWidget(new Dropdown({QStringLiteral("Основной склад"), QStringLiteral("Бар")}, QStringLiteral("Основной склад"), {}));
    auto* card = new ListCard;
    for (const QString& name : {QStringLiteral("Кофе"), QStringLiteral("Чай")}) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 12, 14, 12);
        line->addWidget(new AppLabel(name));
        line->addStretch(1);
        // The comparison gives the coffee row a toggle that is on and the tea row one that is off.
        // Neither has a handler, so they are for show.
        line->addWidget(new PillToggle(name == QStringLiteral("Кофе")));
        card->addRow(row);
    }
    auto* total = new AppLabel(QStringLiteral("ИТОГО НА СКЛАДЕ"));
    total->setContentsMargins(14, 12, 14, 12);
    card->addRow(total, AppTheme::color(AppTheme::tile));
    column->addWidget(card);
    column->addStretch(1);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    window->setPalette(palette);
    // A widget paints its palette's window colour behind its children only with this set, so the
    // colour chosen above depends on it.
    window->setAutoFillBackground(true);
    QApplication::processEvents();
    // Saving an image does not create folders, so the output folder has to exist first. The macro
    // must expand to a string literal for `QStringLiteral` to accept it.
    QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR));
    ASSERT_TRUE(window->grab().toImage().save(QDir(QStringLiteral(TEST_OUTPUT_DIR)).filePath(QStringLiteral("back_office_kit.png"))));
}

}  // namespace
