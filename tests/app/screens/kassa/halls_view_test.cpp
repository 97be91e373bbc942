// The desktop halls view: its figures, opening tables and takeaway, and the hall and table dialogs.
#include "app/register/halls_texts.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/register_screen_fixture.h"

#include <QScrollArea>

namespace {

// The rate is read by dropping each character that is not 0-9 and parsing what is left. So "-5"
// gives 5 because the minus goes like a space would, and "٢"-style Unicode digits count as text
// and give 0. The largest qint64 still parses, while a number one above it gives 0 instead of
// wrapping round.
TEST(HallsFigures, ParseRateKeepsOnlyAsciiDigits)
{
    const struct {
        const char* text;
        qint64 rate;
    } cases[] = {{"50 000", 50000}, {"50.000", 50000}, {"50000 сум", 50000}, {"-5", 5}, {"", 0}, {"сум", 0},
                 {"0", 0}, {"9223372036854775807", 9223372036854775807LL}, {"9223372036854775808", 0},
                 {"99999999999999999999", 0}, {"١٢", 0}};
    // The texts are UTF-8 bytes with Cyrillic and Arabic digits, so they are decoded explicitly;
    // the raw text is printed on failure to name the case.
    for (const auto& c : cases)
        EXPECT_EQ(parseRate(QString::fromUtf8(c.text)), c.rate) << c.text;
    // The expected text comes from groupNum, so this holds whatever separator it uses. A zero rate
    // shows as "0", not as an empty field.
    EXPECT_EQ(rateFieldText(50000), groupNum(50000));
    EXPECT_EQ(rateFieldText(0), QStringLiteral("0"));
}

// A selected hall id is kept only while the list still has it. Otherwise the first hall is taken,
// and 0 stands for "no hall" when the list is empty.
TEST(HallsFigures, ShownHallIsRepaired)
{
    // The ids differ from the list positions, so returning an index in place of an id would fail
    // here.
    const QList<Hall> halls{{3, "A"}, {7, "B"}};
    EXPECT_EQ(shownHallId(halls, 0), 3);
    EXPECT_EQ(shownHallId(halls, 7), 7);
    EXPECT_EQ(shownHallId(halls, 99), 3);
    EXPECT_EQ(shownHallId({}, 7), 0);
}

class HallsView_ : public RegisterScreenFixture {
public:
    HallsView* halls() { return desktop() ? desktop()->hallsView() : nullptr; }
    // Finds a table's card by its accessible name among the shown cards. It settles first so that
    // a pending rebuild of the grid is finished. Null means that no such card is on show, which
    // the edit test uses to prove that a table left the grid. With equal names the first match is
    // returned.
    QAbstractButton* card(const QString& name)
    {
        settle();
        for (QAbstractButton* b : allShown<QAbstractButton>(halls(), QStringLiteral("tableCard")))
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    }
};

// Checks the card's texts as plain data, straight from the state and the controller, without
// looking up a widget.
TEST_F(HallsView_, CardTextsFollowOccupancyAndRent)
{
    openRegister();
    unlock();
    const RestTable plain = state->tables[0];
    const RestTable rented = state->tables[1];
    EXPECT_EQ(tableCardTexts(plain, *state, kassa()), (TableCardTexts{false, "4 мест", "", "свободен"}));
    EXPECT_EQ(tableCardTexts(rented, *state, kassa()), (TableCardTexts{false, "2 мест", "⏱ 50 000/ч", "свободен"}));
    kassa().openTable(2, 1, rented.id);
    // Moves the fixture's clock instead of waiting: 65 minutes after opening, the card must read
    // 1:05.
    clock = clock.addSecs(65 * 60);
    // The due is compared with what tableDue gives, so this pins which figure the card shows and
    // how it is written, not how the rent is calculated.
    EXPECT_EQ(tableCardTexts(rented, *state, kassa()),
              (TableCardTexts{true, "2 мест", "⏱ 1:05 · 50 000/ч", sum(kassa().tableDue(rented.id))}));
    // With hourly rent switched off the rent text disappears even though the table has a rate and
    // is still open.
    state->hourlyRentEnabled = false;
    EXPECT_EQ(tableCardTexts(rented, *state, kassa()).rent, QString());
    // A table opened without lines is occupied with a due of 0.
    EXPECT_EQ(tableCardTexts(plain, *state, kassa()).state, QStringLiteral("свободен"));
    kassa().openTable(0, 1, plain.id);
    EXPECT_EQ(tableCardTexts(plain, *state, kassa()), (TableCardTexts{true, "4 мест", "", sum(0)}));
    // Hall 1 has two tables, so the next name is number 3. Hall 5 is not in the state and has no
    // tables, so its numbering starts at 1.
    EXPECT_EQ(proposedTableName(*state, 1), QStringLiteral("Стол 3"));
    EXPECT_EQ(proposedTableName(*state, 5), QStringLiteral("Стол 1"));
}

TEST_F(HallsView_, AFreeTableAsksForGuestsStartingAtItsSeats)
{
    openRegister();
    KassaDesktop* desk = unlock();
    ASSERT_NE(card(QStringLiteral("Стол 2")), nullptr);
    card(QStringLiteral("Стол 2"))->click();
    settle();
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    auto* count = shown<QLabel>(dialog, QStringLiteral("stepperValue"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    // The count starts at 2, so the first press reaches 1 and the second must change nothing.
    ASSERT_TRUE(press(dialog, QStringLiteral("−1")));
    ASSERT_TRUE(press(dialog, QStringLiteral("−1")));
    EXPECT_EQ(count->text(), QStringLiteral("1"));  // never below 1
    // Going from 1 up to 3 passes the table's two seats: the seats are only the starting value,
    // not an upper limit.
    ASSERT_TRUE(press(dialog, QStringLiteral("+1")));
    ASSERT_TRUE(press(dialog, QStringLiteral("+1")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Открыть стол")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_FALSE(desk->view().hallMode());
    EXPECT_EQ(kassa().activeCheck().tableId, 12);
    EXPECT_EQ(kassa().activeCheck().hallId, 1);
    EXPECT_EQ(kassa().activeCheck().guests, 3);
    auto* strip = shown<QLabel>(desk, QStringLiteral("contextText"));
    ASSERT_NE(strip, nullptr);
    // The strip's full wording is read from its accessible name, not from the label's text.
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("🍽 Стол 2 · Основной · 3 гост. · ⏱ 50 000/ч"));

    // Back in the halls the table is occupied; a tap returns to its check without a question.
    ASSERT_TRUE(press(desk, QStringLiteral("сменить")));
    EXPECT_TRUE(desk->view().hallMode());
    // Makes another check active first. Without it the table's check would still be the active
    // one, and the tap below would prove nothing.
    kassa().newCheck();
    settle();
    QAbstractButton* occupied = card(QStringLiteral("Стол 2"));
    ASSERT_NE(occupied, nullptr);
    EXPECT_TRUE(occupied->property("occupied").toBool());
    occupied->click();
    settle();
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(kassa().activeCheck().tableId, 12);
    EXPECT_EQ(kassa().activeCheck().guests, 3);
}

TEST_F(HallsView_, WithoutTheGuestsQuestionATableOpensAtOnceAndTakeawayToo)
{
    // Set before the register opens. A table opened without the question records 0 guests, as
    // checked below.
    state->askGuests = false;
    openRegister();
    KassaDesktop* desk = unlock();
    card(QStringLiteral("Стол 1"))->click();
    settle();
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(kassa().activeCheck().tableId, 11);
    EXPECT_EQ(kassa().activeCheck().guests, 0);
    EXPECT_FALSE(desk->view().hallMode());

    // Opening the table left the halls view, so the test goes back to it to reach the takeaway
    // button.
    desk->view().setHallMode(true);
    ASSERT_TRUE(press(desk, QStringLiteral("🥡 Навынос (без стола)")));
    EXPECT_FALSE(desk->view().hallMode());
    EXPECT_EQ(kassa().activeCheck().orderType, kTakeaway);
    // A takeaway check has an empty optional for its table, not a table id of 0.
    EXPECT_FALSE(kassa().activeCheck().tableId.has_value());
    EXPECT_EQ(kassa().checks().size(), 2);  // the table's check had a table, so a new one started
}

TEST_F(HallsView_, AddTableValidatesItsNameAndParsesTheRate)
{
    openRegister();
    KassaDesktop* desk = unlock();
    ASSERT_TRUE(press(desk, QStringLiteral("＋ стол")));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    auto* name = shown<QLineEdit>(dialog, QStringLiteral("tableNameInput"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Стол 3"));
    // Spaces alone count as no name. The dialog must stay open so that the cashier can correct it,
    // and the three tables must stay as they were.
    enterText(name, QStringLiteral("   "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Добавить стол")));
    EXPECT_EQ(toastText(), QStringLiteral("Введите название"));
    EXPECT_EQ(openRoutes(), 1);
    EXPECT_EQ(state->tables.size(), 3);

    enterText(name, QStringLiteral("  Стол 1 "));
    // One press has to give the 5 seats expected below, so a new table is proposed with 4.
    ASSERT_TRUE(press(dialog, QStringLiteral("+1")));
    enterText(shown<QLineEdit>(dialog, QStringLiteral("tableRateInput")), QStringLiteral("50 000 сум"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Добавить стол")));
    EXPECT_EQ(openRoutes(), 0);
    ASSERT_EQ(state->tables.size(), 4);
    const RestTable added = state->tables.last();
    EXPECT_EQ(added.name, QStringLiteral("Стол 1"));  // names need not be unique
    EXPECT_EQ(added.hallId, 1);
    EXPECT_EQ(added.seats, 5);
    EXPECT_EQ(added.hourlyRate, 50000);
}

TEST_F(HallsView_, EditTableShowsTheRateGroupedAndMovesItToAnotherHall)
{
    openRegister();
    KassaDesktop* desk = unlock();
    settle();
    // Confirms that the card is on show before the move; otherwise its absence at the end would
    // say nothing.
    QAbstractButton* rented = card(QStringLiteral("Стол 2"));
    ASSERT_NE(rented, nullptr);
    desk->hallsView()->openTableEditDialog(state->tables[1]);
    settle();
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shown<QLineEdit>(dialog, QStringLiteral("tableRateInput"))->text(), groupNum(50000));
    // A blank name is handled differently here than when adding: the edit is saved and the old
    // name stays.
    enterText(shown<QLineEdit>(dialog, QStringLiteral("tableNameInput")), QStringLiteral(" "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Терраса")));
    // An emptied rate field parses to 0, which takes the hourly rate off the table.
    enterText(shown<QLineEdit>(dialog, QStringLiteral("tableRateInput")), QString());
    ASSERT_TRUE(press(dialog, QStringLiteral("Сохранить")));
    EXPECT_EQ(openRoutes(), 0);
    // The table is read from the same index as before, so the edit must change it in place and not
    // append a new one.
    const RestTable moved = state->tables[1];
    EXPECT_EQ(moved.name, QStringLiteral("Стол 2"));  // an empty name keeps the old one
    EXPECT_EQ(moved.hallId, 2);
    EXPECT_EQ(moved.hourlyRate, 0);
    EXPECT_EQ(card(QStringLiteral("Стол 2")), nullptr);  // it left the grid of the selected hall
    EXPECT_EQ(desk->view().hallId(), 1);
}

TEST_F(HallsView_, DeletingHallsSelectsTheFirstRemainingAndTheLastBringsTheEmptyState)
{
    openRegister();
    KassaDesktop* desk = unlock();
    kassa().openTable(2, 2, 21);  // an open check on the terrace
    desk->view().setHallMode(true);
    desk->view().setHallId(2);
    settle();
    desk->hallsView()->openHallEditDialog(state->halls[1]);
    settle();
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Удалить зал и его столы")));
    EXPECT_EQ(state->halls.size(), 1);
    // The deleted hall was the selected one, so the selection has to move to hall 1, the one that
    // remains.
    EXPECT_EQ(desk->view().hallId(), 1);
    EXPECT_EQ(kassa().checks().size(), 1);  // the check on a deleted table stays open
    EXPECT_EQ(kassa().activeCheck().tableId, 21);

    desk->hallsView()->openHallEditDialog(state->halls[0]);
    settle();
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Удалить зал и его столы")));
    EXPECT_TRUE(state->halls.isEmpty());
    // With no halls left the selected id is 0, the same value shownHallId gives for an empty list.
    EXPECT_EQ(desk->view().hallId(), 0);
    settle();
    EXPECT_NE(shown(desk, QStringLiteral("hallEmpty")), nullptr);
    EXPECT_EQ(shown(desk, QStringLiteral("tableGrid")), nullptr);

    // Called directly on the view, because the table grid is no longer shown once the halls are
    // gone.
    desk->hallsView()->openTableAddDialog();
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("Сначала создайте зал"));
    EXPECT_EQ(openRoutes(), 0);

    ASSERT_TRUE(press(desk, QStringLiteral("＋ Создать зал")));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(press(dialog, QStringLiteral("Создать")));
    EXPECT_EQ(toastText(), QStringLiteral("Введите название"));
    enterText(shown<QLineEdit>(dialog, QStringLiteral("hallNameInput")), QStringLiteral(" Терраса "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Создать")));
    ASSERT_EQ(state->halls.size(), 1);
    EXPECT_EQ(state->halls[0].name, QStringLiteral("Терраса"));
    // The new hall becomes the selected one. Its id is taken from the state, so the test does not
    // depend on how ids are given out.
    EXPECT_EQ(desk->view().hallId(), state->halls[0].id);
}

// The row of hall chips is built anew when a hall is picked, which starts it at its left end: the
// picked hall's chip stays in view all the same.
TEST_F(HallsView_, ThePickedHallsChipStaysInViewWhenTheRowIsBuiltAnew)
{
    // Twelve long names on top of the fixture's two halls make the row wider than its view.
    for (qint64 id = 3; id <= 14; ++id)
        state->halls.append(Hall{id, QStringLiteral("Летняя веранда %1").arg(id)});
    openRegister();
    KassaDesktop* desk = unlock();
    desk->view().setHallMode(true);
    // The picks go from the far end to the middle and back to the first hall, so chips at both
    // ends and in between are tried.
    for (const qint64 picked : {qint64(14), qint64(8), qint64(1)}) {
        desk->view().setHallId(picked);
        settle();
        QWidget* chip = nullptr;
        for (QWidget* candidate : desk->findChildren<QWidget*>(QStringLiteral("hallChip")))
            if (candidate->isVisible() && candidate->property("shownHall").toBool())
                chip = candidate;
        ASSERT_NE(chip, nullptr) << picked;
        // A scroll area's widget is a child of the viewport, which is a child of the area. The
        // three steps are therefore row, viewport, scroll area. If the chip gets nested deeper,
        // the cast gives null and the next check stops the test.
        auto* scroll = qobject_cast<QScrollArea*>(chip->parentWidget()->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        // If everything fitted, any chip would be in view without scrolling and the test would
        // pass for nothing.
        ASSERT_GT(scroll->widget()->width(), scroll->viewport()->width()) << "the row must be wider than its view";
        // The chip's place is taken in viewport coordinates. QRect::right() is left + width - 1,
        // the last column inside, hence the strict comparison with the width.
        const QRect inView(chip->mapTo(scroll->viewport(), QPoint(0, 0)), chip->size());
        EXPECT_TRUE(inView.left() >= 0 && inView.right() < scroll->viewport()->width())
            << picked << ": chip at " << inView.x() << ".." << inView.right() << ", view " << scroll->viewport()->width();
    }
}

TEST_F(HallsView_, ScreenshotOfTheHalls)
{
    state->serviceFeePct = 10;
    openRegister();
    unlock();
    kassa().openTable(3, 1, 12);
    kassa().addProduct(plov);
    kassa().addProduct(tea);
    // Lets 75 minutes pass so that the picture shows an occupied table with time on it.
    clock = clock.addSecs(75 * 60);
    settle();
    ASSERT_NE(card(QStringLiteral("Стол 2")), nullptr);
    screenshot(QStringLiteral("register_halls"));
}

}  // namespace
