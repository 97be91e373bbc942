// The marketing screen over a real state: adding, showing and deleting clients, editing a group's
// percent and seeing the register's discount follow, the loyalty card's checks, promotions kept
// by id, and screenshots of the client list, the client form and the loyalty tab.
#include "app/register/check_doc.h"
#include "app/screens/marketing/client_list_model.h"
#include "app/screens/marketing/clients_tab.h"
#include "app/screens/marketing/marketing_screen.h"
#include "app/screens/shared/client_form.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

#include <QComboBox>
#include <QDir>
#include <QListView>
#include <array>

namespace {

// Drives the real marketing screen inside the inherited window. Tests change `state` or press
// widgets, then read back the state, the list model, the shown texts or the toast. The helpers
// look widgets up afresh on each call and skip hidden ones, because the screen redraws parts of
// itself and may hold several widgets with the same name.
class MarketingScreenTest : public SheetsFixture {
public:
    void SetUp() override
    {
        // `window` and `state` belong to the base fixture, so its set-up has to run before either
        // is used.
        SheetsFixture::SetUp();
        window->resize(1000, 800);
        // Tests address these groups by position, so order matters: index 2 is VIP with 10
        // percent. Clients refer to a group by its name, which is why renaming one here would cut
        // it off from the clients below.
        state->clientGroups = {{1, QStringLiteral("Новые клиенты"), QStringLiteral("скидочная"), 0},
                               {2, QStringLiteral("Постоянные"), QStringLiteral("скидочная"), 5},
                               {3, QStringLiteral("VIP"), QStringLiteral("бонусная"), 10}};
        // The three clients differ on purpose: Anna has spending and a birthday, Ivan has a debt,
        // and Bobur's phone is just a prefix and a dash.
        Client anna = makeClient(1, QStringLiteral("Анна Каримова"), QStringLiteral("VIP"), 1200);
        anna.phone = QStringLiteral("+998 90 123-45-67");
        anna.totalSpent = 1250000;
        anna.birthday = QStringLiteral("03.07.1985");
        Client ivan = makeClient(2, QStringLiteral("Иван Петров"), QStringLiteral("Постоянные"));
        ivan.phone = QStringLiteral("+998 91 555-00-11");
        ivan.debt = 30000;
        Client bobur = makeClient(3, QStringLiteral("Бобур"), QStringLiteral("Новые клиенты"));
        bobur.phone = QStringLiteral("+998 —");
        state->clients = {anna, ivan, bobur};
    }

    // Call it once per test, after any state the screen should start from has been set. The layout
    // hands the screen to `registerPage`, and a widget takes just one layout, so a second call
    // would not place its screen.
    MarketingScreen* open()
    {
        screen = new MarketingScreen(*state);
        auto* layout = new QVBoxLayout(registerPage);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        testsupport::drainEvents();
        return screen;
    }

    // Counts the rows of the list model, so it reflects the search and the group filter, unlike
    // `state->clients.size()`. It needs `open()` first, since it goes through `screen`.
    int listed() const { return screen->clientsTab()->model()->rowCount(); }

    // Pending events run first so that the picture shows the latest state. A failed assertion in
    // here marks the test as failed but leaves just this helper, and the calling test goes on.
    void shoot(const QString& name)
    {
        testsupport::drainEvents();
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens/marketing");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + name));
    }

    // Returns the first match that is not hidden, or null. Because it settles before searching,
    // widgets that were replaced meanwhile are destroyed, so a pointer from an earlier lookup may
    // no longer be valid. `root` must not be null.
    template <class T = QWidget>
    T* named(QWidget* root, const QString& name)
    {
        settle();
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisibleTo(root->window()))
                return w;
        return nullptr;
    }

    // Lets queued redraws run and the replaced content go.
    void settle()
    {
        testsupport::drainEvents();
        // Plain event processing does not carry out `deleteLater()` requests made at the same loop
        // level, so they are flushed by hand. The first drain lets redraws make those requests,
        // and the last one handles what the deletions cause. Without this, lookups could still
        // find replaced widgets.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::drainEvents();
    }

    // Clicks the shown button of that name or text under `root`.
    bool press(QWidget* root, const QString& name)
    {
        settle();
        // Accepting null lets a test pass `topRoute()` or `named()` straight in: a missing sheet
        // or card then shows up as a failed assertion, not a crash.
        if (!root)
            return false;
        // The match is on the whole text, and the first visible button wins. Choose `root`
        // narrowly where a caption repeats, as "Сохранить" does on the loyalty cards and "Удалить"
        // in the client card and its dialog.
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if ((b->accessibleName() == name || b->text() == name) && b->isVisibleTo(root->window())) {
                // Qt ignores `click()` on a disabled button, yet true is still returned, so true
                // means that the button was found, not that it did something.
                b->click();
                settle();
                // The click may have led to the button's own deletion during `settle()`, so the
                // loop must end here without touching `b` or the rest of the list again.
                return true;
            }
        return false;
    }

    // The label texts shown under `root`.
    QStringList shownTexts(QWidget* root)
    {
        settle();
        QStringList out;
        if (root)
            for (QLabel* label : root->findChildren<QLabel*>())
                if (label->isVisibleTo(root->window()))
                    out.append(label->text());
        return out;
    }

    // Replaces the whole text at once and does not simulate single keys, so Qt emits `textChanged`
    // but not `textEdited`. On a null field the assertion records a failure and returns from this
    // helper, and the test continues.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }

    // Null until `open()` runs. Afterwards the widget tree owns it, so it is not deleted here.
    MarketingScreen* screen = nullptr;
};

TEST_F(MarketingScreenTest, ClientsAreAddedFromThePlusAndFilteredBySearchAndGroup)
{
    open();
    EXPECT_EQ(listed(), 3);
    shoot(QStringLiteral("client_list.png"));

    ASSERT_TRUE(press(screen, QStringLiteral("＋")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    // A new client starts in "Постоянные", although "Новые клиенты" comes first in the list, and
    // the percent field starts with that group's 5.
    EXPECT_EQ(sheet->findChild<QComboBox*>("clientGroup")->currentText(), QStringLiteral("Постоянные · 5%"));
    EXPECT_EQ(sheet->findChild<LabeledField*>("clientPercent")->text(), QStringLiteral("5"));
    auto* group = sheet->findChild<QComboBox*>("clientGroup");
    group->setCurrentIndex(2);
    // `setCurrentIndex()` does not emit `activated`, which Qt reserves for a choice made by the
    // user. It is emitted by hand so that the form reacts as to a real pick: index 2 is VIP, and
    // the percent turns from 5 to 10.
    emit group->activated(2);
    EXPECT_EQ(sheet->findChild<LabeledField*>("clientPercent")->text(), QStringLiteral("10"));
    sheet->findChild<LabeledField*>("clientName")->setText(QStringLiteral("Дилноза"));
    sheet->findChild<LabeledField*>("clientPhone")->setText(QStringLiteral("+998 97 000-11-22"));
    // The blanks around the address are there to be trimmed on saving.
    sheet->findChild<LabeledField*>("clientEmail")->setText(QStringLiteral(" d@mail.uz "));
    sheet->findChild<LabeledField*>("clientAddress")->setText(QStringLiteral("ул. Навои, 5"));
    // The second address is not stored separately: "ул. Навои, 5" and "офис" are joined to "ул.
    // Навои, 5 · офис".
    ASSERT_TRUE(press(sheet, QStringLiteral("＋ Добавить адрес")));
    sheet->findChild<LabeledField*>("clientSecondAddress")->setText(QStringLiteral("офис"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Ж")));
    shoot(QStringLiteral("client_form.png"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Добавить клиента")));

    ASSERT_EQ(state->clients.size(), 4);
    const Client added = state->clients.last();
    // Ids 1 to 3 are taken by the fixture, so the new client gets 4, and its card reads 1004.
    EXPECT_EQ(added.id, 4);
    EXPECT_EQ(added.phone, QStringLiteral("+998 97 000-11-22")) << "the typed prefix is not doubled";
    EXPECT_EQ(added.group, QStringLiteral("VIP"));
    EXPECT_EQ(added.card, QStringLiteral("1004"));
    EXPECT_EQ(added.email, QStringLiteral("d@mail.uz"));
    EXPECT_EQ(added.address, QStringLiteral("ул. Навои, 5 · офис"));
    EXPECT_EQ(added.gender, QStringLiteral("Ж"));
    EXPECT_EQ(toastText(), QStringLiteral("Клиент добавлен: Дилноза"));
    testsupport::drainEvents();
    EXPECT_EQ(listed(), 4);

    // The search ignores case and outer blanks, so "  ДИЛ " finds Дилноза alone among the four
    // clients. The model filters right away, which is why no events are drained before counting.
    screen->findChild<QLineEdit*>("clientSearch")->setText(QStringLiteral("  ДИЛ "));
    EXPECT_EQ(listed(), 1);
    screen->findChild<QLineEdit*>("clientSearch")->setText(QStringLiteral("nobody"));
    EXPECT_EQ(listed(), 0);
    EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Клиенты не найдены")));
    // The search is emptied so that the counts below depend on the group filter alone.
    screen->findChild<QLineEdit*>("clientSearch")->clear();

    ASSERT_TRUE(press(screen, QStringLiteral("Группа ▾")));
    ModalRoute* filter = topRoute();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(press(filter, QStringLiteral("VIP")));
    // Anna and the newly added Дилноза are the two clients in VIP.
    EXPECT_EQ(listed(), 2);
    EXPECT_EQ(screen->state().groupFilter, QStringLiteral("VIP"));
    EXPECT_EQ(named<QAbstractButton>(screen, "groupFilterChip")->text(), QStringLiteral("VIP ▾"));
}

TEST_F(MarketingScreenTest, TheCardShowsTheFiguresAndDeletingTellsTheDebt)
{
    // The clock is set before the screen opens. It stands in July, the month of Anna's birthday.
    clock = QDateTime(QDate(2026, 7, 15), QTime(12, 0));
    open();
    // `openCard()` takes a row of the list, and with no filter set the rows follow the fixture's
    // order, so 0 is Anna. Her 10% comes from the VIP group, as the fixture gives her no percent
    // of her own.
    screen->clientsTab()->openCard(0);
    ModalRoute* card = topRoute();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(valueOf(card, QStringLiteral("Скидка")), QStringLiteral("10%"));
    EXPECT_EQ(valueOf(card, QStringLiteral("E-mail")), QStringLiteral("—"));
    EXPECT_EQ(valueOf(card, QStringLiteral("Потрачено")), sum(1250000));
    EXPECT_EQ(valueOf(card, QStringLiteral("День рождения")), QStringLiteral("🎂 03.07.1985"));
    EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Всего покупок на ") + sum(1250000)));
    card->close();
    testsupport::drainEvents();

    screen->clientsTab()->openCard(1);  // Иван owes 30 000
    card = topRoute();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Покупок пока нет")));
    ASSERT_TRUE(press(card, QStringLiteral("Удалить")));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    // The confirmation has to be a route of its own above the card. If the card were still on top,
    // the press on "Удалить" would have asked nothing.
    ASSERT_NE(dialog, card);
    EXPECT_TRUE(shownTexts(dialog).join('\n').contains(QStringLiteral("Клиент должен ") + sum(30000)));
    ASSERT_TRUE(press(dialog, QStringLiteral("Отмена")));
    EXPECT_EQ(state->clients.size(), 3);
    // Cancelling closes the dialog alone: the card is on top again and all three clients remain.
    EXPECT_EQ(topRoute(), card);

    ASSERT_TRUE(press(card, QStringLiteral("Удалить")));
    dialog = topRoute();
    ASSERT_TRUE(press(dialog, QStringLiteral("Удалить")));
    testsupport::drainEvents();
    EXPECT_EQ(state->clients.size(), 2);
    // Confirming closes both the dialog and the card under it, since the card's client no longer
    // exists.
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Клиент удалён"));
    EXPECT_EQ(listed(), 2);
}

TEST_F(MarketingScreenTest, AClientRemovedMeanwhileIsNotWrittenAgain)
{
    bind();
    state->clientGroups = {{3, QStringLiteral("VIP"), QStringLiteral("скидочная"), 10}};
    Client olga = makeClient(state->newClientId(), QStringLiteral("Ольга"), QStringLiteral("VIP"));
    state->addClient(olga);
    // Waits for the client to reach the store. Otherwise the later wait for its absence could
    // succeed merely because it had not been written yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return venueCollection("clients").contains(QString::number(olga.id)); }, 5000));
    open();
    std::optional<Client> saved;
    // The form hands its result to this callback, so an empty `saved` proves that it was not
    // called. The lambda holds a reference to the local, which therefore has to outlive the form.
    showClientForm(screen, *state, [&](const Client& c) { saved = c; }, olga);
    testsupport::drainEvents();
    ModalRoute* form = topRoute();
    ASSERT_NE(form, nullptr);
    state->removeClient(olga.id);  // as another register's removal arrives
    ASSERT_TRUE(testsupport::waitUntil([&] { return !venueCollection("clients").contains(QString::number(olga.id)); }, 5000));
    // A changed name gives the form something to save, so the refusal cannot be put down to an
    // unchanged client.
    form->findChild<LabeledField*>("clientName")->setText(QStringLiteral("Ольга Н."));
    ASSERT_TRUE(press(form, QStringLiteral("Сохранить")));
    EXPECT_FALSE(saved.has_value());
    EXPECT_EQ(toastText(), QStringLiteral("Клиент удалён на другой кассе — изменения не сохранены"));
    // Gives a late write the chance to arrive. Without the extra wait, the checks below could pass
    // before the client came back.
    testsupport::drainEvents(20);
    for (const Client& c : state->clients)
        EXPECT_NE(c.id, olga.id);
    EXPECT_FALSE(venueCollection("clients").contains(QString::number(olga.id)));
}

// A client whose group was deleted: the form shows that group, marked, and saves what it shows;
// once another group is picked it saves that one.
TEST_F(MarketingScreenTest, TheFormShowsAndKeepsAGroupThatNoLongerExists)
{
    Client kept = makeClient(4, QStringLiteral("Дилноза"), QStringLiteral("Студенты"));
    state->clients.append(kept);
    open();
    // Both passes start from the same `kept`, as the callback writes just to `saved`. The first
    // saves the form untouched and expects "Студенты", the second picks VIP and expects VIP.
    for (const bool pickAnother : {false, true}) {
        std::optional<Client> saved;
        showClientForm(screen, *state, [&](const Client& c) { saved = c; }, kept);
        testsupport::drainEvents();
        ModalRoute* form = topRoute();
        ASSERT_NE(form, nullptr);
        auto* group = form->findChild<QComboBox*>("clientGroup");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->currentText(), QStringLiteral("Студенты — нет в списке"));
        EXPECT_TRUE(group->property("missing").toBool());
        if (!pickAnother)
            shoot(QStringLiteral("client_form_missing_group.png"));
        if (pickAnother) {
            // The entries carry the bare group name as data, while their text also has a percent
            // or a mark, so the lookup goes by data. `findData()` gives -1 when nothing matches,
            // which the next assertion catches.
            const int vip = group->findData(QStringLiteral("VIP"));
            ASSERT_GT(vip, 0);
            group->setCurrentIndex(vip);
            emit group->activated(vip);
            EXPECT_FALSE(group->property("missing").toBool());
            EXPECT_EQ(form->findChild<LabeledField*>("clientPercent")->text(), QStringLiteral("10"));
        }
        ASSERT_TRUE(press(form, QStringLiteral("Сохранить")));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->group, pickAnother ? QStringLiteral("VIP") : QStringLiteral("Студенты"));
        // Lets the closed form finish before the next pass, which takes whatever route is on top
        // as its form.
        testsupport::drainEvents();
    }
}

TEST_F(MarketingScreenTest, AGroupPercentEditIsCheckedAndChangesTheRegistersDiscount)
{
    KassaController& kassa = makeController();
    kassa.attachClient(state->clients.at(0));  // VIP, 10 %
    // With no lines left the discount is still 10, so the percent comes from the client's group
    // and not from what is on the check.
    kassa.activeCheck().lines.clear();
    EXPECT_EQ(kassa.activeCheck().discountPctFor(*state), 10);
    open();
    screen->showTab(QStringLiteral("groups"));
    testsupport::drainEvents();
    QWidget* row = nullptr;
    // The group rows share one object name, so the accessible name tells them apart. A row is a
    // plain widget and not a button, hence the mouse click instead of `press()`.
    for (QWidget* w : screen->findChildren<QWidget*>("groupRow"))
        if (w->accessibleName() == QStringLiteral("VIP"))
            row = w;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(shownTexts(row).contains(QStringLiteral("Бонусная")));
    QTest::mouseClick(row, Qt::LeftButton);
    testsupport::drainEvents();
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);

    type(named<QLineEdit>(sheet, "groupPercentField"), QStringLiteral("150"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Сохранить")));
    // With 150 the sheet stays open, shows an error and leaves the stored 10 alone. The same sheet
    // can then be corrected.
    EXPECT_EQ(topRoute(), sheet);
    EXPECT_NE(named<QLabel>(sheet, "fieldError"), nullptr);
    EXPECT_EQ(state->clientGroups.at(2).percent, 10);

    type(named<QLineEdit>(sheet, "groupPercentField"), QStringLiteral("25"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Сохранить")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Группа сохранена"));
    EXPECT_EQ(state->clientGroups.at(2).percent, 25);
    EXPECT_EQ(state->clientGroups.at(2).type, QStringLiteral("бонусная")) << "untouched type stays";
    // `discountPctFor()` is given the state on each call, so the check opened earlier answers 25
    // without the client being attached again.
    EXPECT_EQ(kassa.activeCheck().discountPctFor(*state), 25);

    // A new group gets the next id; a name of blanks is refused.
    ASSERT_TRUE(press(screen, QStringLiteral("＋")));
    sheet = topRoute();
    type(named<QLineEdit>(sheet, "groupName"), QStringLiteral("   "));
    ASSERT_TRUE(press(sheet, QStringLiteral("Сохранить")));
    // The name of blanks adds no group and leaves the sheet open, so the next lines go on typing
    // into it.
    EXPECT_EQ(state->clientGroups.size(), 3);
    type(named<QLineEdit>(sheet, "groupName"), QStringLiteral("Гости кухни"));
    // An empty percent counts as 0 for a group, whereas the loyalty card refuses an empty welcome
    // amount.
    type(named<QLineEdit>(sheet, "groupPercentField"), QString());
    ASSERT_TRUE(press(sheet, QStringLiteral("Сохранить")));
    ASSERT_EQ(state->clientGroups.size(), 4);
    EXPECT_EQ(state->clientGroups.last().id, 4);
    EXPECT_EQ(state->clientGroups.last().percent, 0);
}

TEST_F(MarketingScreenTest, StoredPercentsOutOfRangeAreClampedAtTheRegister)
{
    KassaController& kassa = makeController();
    Client anna = state->clients.at(0);
    // The bonus balance is far above the check's 40 000, so the caps below are set by the percent
    // and the amount due, not by the balance.
    anna.bonus = 1000000;
    kassa.attachClient(anna);
    CheckDoc& check = kassa.activeCheck();
    check.lines = {CheckLine{}};
    check.lines[0].product = makeProduct(1, QStringLiteral("Плов"), 40000);
    check.lines[0].qty = 1;
    // Written straight into the state, because the group sheet refuses 150. Unclamped, a 40 000
    // check would come to 40 000 - 60 000 = -20 000. Clamped to 100, the amount due cannot drop
    // below zero.
    state->clientGroups[2].percent = 150;
    EXPECT_EQ(check.discountPctFor(*state), 100);
    EXPECT_GE(check.dueFor(*state), 0);
    // Unclamped, a discount of -20 would raise the price to 48 000. As 0 it leaves the full 40
    // 000.
    state->clientGroups[2].percent = -20;
    EXPECT_EQ(check.discountPctFor(*state), 0);
    EXPECT_EQ(check.dueFor(*state), 40000);
    // The group still stands at -20, so the full 40 000 is due. 300 percent of that would allow
    // 120 000 in bonuses, and the clamp to 100 stops at 40 000.
    state->maxPayPct = 300;
    EXPECT_EQ(bonusCapFor(check, 0, *state), 40000);
    // Here -10 percent would give a cap of -4 000, and the clamp makes it 0.
    state->maxPayPct = -10;
    EXPECT_EQ(bonusCapFor(check, 0, *state), 0);
}

TEST_F(MarketingScreenTest, TheLoyaltyCardChecksPercentsAndReadsTheWelcomeAmount)
{
    // Set before `open()`, because the fields take their first texts from the state. The refused
    // cases below compare against these same three values.
    state->earnPct = 5;
    state->maxPayPct = 50;
    state->welcome = 0;
    open();
    screen->showTab(QStringLiteral("loyal"));
    testsupport::drainEvents();
    EXPECT_EQ(named<QLineEdit>(screen, "earnPct")->text(), QStringLiteral("5"));
    EXPECT_FALSE(named<QWidget>(screen, "marketingAdd")) << "no add button on this tab";
    shoot(QStringLiteral("loyalty.png"));

    // Any field that is not a number it takes: its error, nothing saved, no success toast.
    const struct {
        const char* field;
        const char* text;
        const char* error;
    } refused[] = {
        {"earnPct", "150", "Введите целое число от 0 до 100"},
        {"earnPct", "7,5", "Введите целое число от 0 до 100"},
        {"maxPayPct", "-10", "Введите целое число от 0 до 100"},
        {"maxPayPct", "nan", "Введите целое число от 0 до 100"},
        {"welcome", "-500", "Сумма не может быть отрицательной"},
        {"welcome", "inf", "Введите сумму цифрами, например 1 500"},
        {"welcome", "", "Введите число"},
        {"bonusRuleAmount", "пятьсот", "Введите сумму цифрами, например 1 500"},
    };
    // Each case spoils one field and leaves the others valid, so the first visible error must
    // belong to it. "nan" and "inf" are included because common text-to-number conversions, Qt's
    // among them, accept them as numbers.
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        // An old toast would make `toastText()` non-empty and hide whether this save announced
        // success. Deleting null is harmless when there is none.
        delete currentToast(window.get());
        type(named<QLineEdit>(screen, QString::fromLatin1(c.field)), QString::fromUtf8(c.text));
        ASSERT_TRUE(press(named<QWidget>(screen, "bonusCard"), QStringLiteral("Сохранить")));
        auto* error = named<QLabel>(screen, "fieldError");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), QString::fromUtf8(c.error));
        EXPECT_TRUE(named<QLineEdit>(screen, QString::fromLatin1(c.field))->property("error").toBool());
        // One bad field blocks the whole card: none of the three values may change, including
        // those whose own text was valid.
        EXPECT_EQ(state->earnPct, 5);
        EXPECT_EQ(state->maxPayPct, 50);
        EXPECT_EQ(state->welcome, 0);
        EXPECT_TRUE(toastText().isEmpty()) << toastText().toStdString();
        if (QString::fromLatin1(c.field) == QStringLiteral("bonusRuleAmount"))
            shoot(QStringLiteral("loyalty_rule_error.png"));
        // Puts valid texts back so that the next case again has a single bad field.
        type(named<QLineEdit>(screen, "earnPct"), QStringLiteral("5"));
        type(named<QLineEdit>(screen, "maxPayPct"), QStringLiteral("50"));
        type(named<QLineEdit>(screen, "welcome"), QStringLiteral("0"));
        type(named<QLineEdit>(screen, "bonusRuleAmount"), QStringLiteral("500 000"));
    }

    // Outer blanks and the space between thousands are accepted: " 7 " is stored as 7 and "1 500"
    // as 1500.
    type(named<QLineEdit>(screen, "earnPct"), QStringLiteral(" 7 "));
    type(named<QLineEdit>(screen, "welcome"), QStringLiteral("1 500"));
    ASSERT_TRUE(press(named<QWidget>(screen, "bonusCard"), QStringLiteral("Сохранить")));
    EXPECT_EQ(state->earnPct, 7);
    EXPECT_EQ(state->maxPayPct, 50);
    EXPECT_EQ(state->welcome, 1500);
    EXPECT_EQ(toastText(), QStringLiteral("Бонусная система сохранена — применяется на Кассе"));
    EXPECT_EQ(named<QLabel>(screen, "fieldError"), nullptr);

    // The discount card checks its percent and thresholds alike before it says anything.
    delete currentToast(window.get());
    // Both cards have a "Сохранить" button, so the press has to be limited to `discountCard`.
    type(named<QLineEdit>(screen, "defaultDiscount"), QStringLiteral("двадцать"));
    ASSERT_TRUE(press(named<QWidget>(screen, "discountCard"), QStringLiteral("Сохранить")));
    ASSERT_NE(named<QLabel>(screen, "fieldError"), nullptr);
    EXPECT_TRUE(toastText().isEmpty());
    type(named<QLineEdit>(screen, "defaultDiscount"), QStringLiteral("20"));
    ASSERT_TRUE(press(named<QWidget>(screen, "discountCard"), QStringLiteral("Сохранить")));
    EXPECT_EQ(named<QLabel>(screen, "fieldError"), nullptr);
    EXPECT_FALSE(toastText().isEmpty());

    // Typed text and rules survive a change of tab.
    type(named<QLineEdit>(screen, "maxPayPct"), QStringLiteral("7.5"));
    ASSERT_TRUE(press(named<QWidget>(screen, "bonusCard"), QStringLiteral("＋ Добавить")));
    // The bonus card had two rules and now has three, while the discount card's two are untouched,
    // so the lists are separate.
    EXPECT_EQ(screen->state().bonusRules.size(), 3);
    EXPECT_EQ(screen->state().discountRules.size(), 2);
    screen->showTab(QStringLiteral("groups"));
    screen->showTab(QStringLiteral("loyal"));
    testsupport::drainEvents();
    EXPECT_EQ(named<QLineEdit>(screen, "maxPayPct")->text(), QStringLiteral("7.5"));
}

TEST_F(MarketingScreenTest, PromotionsAreSavedOnceAndHeldById)
{
    open();
    screen->showTab(QStringLiteral("promos"));
    EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("Акций пока нет")));
    ASSERT_TRUE(press(screen, QStringLiteral("＋")));
    ASSERT_TRUE(press(screen, QStringLiteral("Сохранить")));
    EXPECT_TRUE(state->promotions.isEmpty());
    // Saving without a name stores nothing and marks the name field.
    EXPECT_TRUE(named<QLineEdit>(screen, "promoName")->property("error").toBool());
    type(named<QLineEdit>(screen, "promoName"), QStringLiteral(" Счастливые часы "));
    ASSERT_TRUE(press(screen, QStringLiteral("Сохранить")));
    ASSERT_EQ(state->promotions.size(), 1);
    const QVariantMap saved = state->promotions.first();
    EXPECT_EQ(saved.value("name").toString(), QStringLiteral("Счастливые часы"));
    // Only the name was typed, so the condition text is built from the editor's initial days and
    // hours. The start date is stored year first.
    EXPECT_EQ(saved.value("condition").toString(), QStringLiteral("Пн-Пт с 15:00 до 18:00"));
    EXPECT_EQ(saved.value("dateStart").toString(), QStringLiteral("2026-07-01"));
    EXPECT_TRUE(saved.value("active").toBool());
    EXPECT_EQ(toastText(), QStringLiteral("Акция сохранена"));

    // Saved again unchanged, twice: the summary stays as it was.
    for (int i = 0; i < 2; ++i) {
        QWidget* card = named<QWidget>(screen, "promoCard");
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        ASSERT_TRUE(press(screen, QStringLiteral("Сохранить")));
    }
    EXPECT_EQ(state->promotions.first().value("condition").toString(), QStringLiteral("Пн-Пт с 15:00 до 18:00"));

    // Removed while the editor is open: the save says so and adds nothing.
    QTest::mouseClick(named<QWidget>(screen, "promoCard"), Qt::LeftButton);
    testsupport::drainEvents();
    ASSERT_TRUE(screen->state().editingPromo.has_value());
    // Replaces the list with a promotion of another id while the editor still holds the old one.
    // The save then finds no entry with its id, and must neither add the old promotion nor
    // overwrite id 9.
    state->promotions = {QVariantMap{{"id", qint64(9)}, {"name", "Другая"}, {"active", false}}};
    ASSERT_TRUE(press(screen, QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Акция удалена на другой кассе — изменения не сохранены"));
    ASSERT_EQ(state->promotions.size(), 1);
    EXPECT_EQ(state->promotions.first().value("name").toString(), QStringLiteral("Другая"));
    auto* badge = named<StatusBadge>(screen, "promoState");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->label(), QStringLiteral("Выключена"));
}

// The amount of a "sum" condition and the percent of a discount are checked before a promotion
// is stored; a refused one keeps the editor open with the error under the field.
TEST_F(MarketingScreenTest, APromotionWithANumberItCannotTakeIsNotSaved)
{
    open();
    screen->showTab(QStringLiteral("promos"));
    ASSERT_TRUE(press(screen, QStringLiteral("＋")));
    type(named<QLineEdit>(screen, "promoName"), QStringLiteral("Большой чек"));
    // Switches the condition from hours to a minimum sum, which is what `promoSum` belongs to.
    ASSERT_TRUE(press(screen, QStringLiteral("При сумме чека от")));
    const struct {
        const char* field;
        const char* text;
        const char* error;
    } refused[] = {
        {"promoSum", "пятьдесят", "Введите сумму цифрами, например 1 500"},
        {"promoSum", "-50 000", "Сумма не может быть отрицательной"},
        {"promoPercent", "150", "Введите целое число от 0 до 100"},
        {"promoPercent", "inf", "Введите целое число от 0 до 100"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        // Both fields are made valid first and then one is spoiled, so the error shown is that of
        // the case and not a leftover.
        type(named<QLineEdit>(screen, "promoSum"), QStringLiteral("50 000"));
        type(named<QLineEdit>(screen, "promoPercent"), QStringLiteral("10"));
        type(named<QLineEdit>(screen, QString::fromLatin1(c.field)), QString::fromUtf8(c.text));
        ASSERT_TRUE(press(screen, QStringLiteral("Сохранить")));
        EXPECT_TRUE(state->promotions.isEmpty());
        EXPECT_TRUE(screen->state().editingPromo.has_value());
        auto* error = named<QLabel>(screen, "fieldError");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), QString::fromUtf8(c.error));
        EXPECT_TRUE(toastText().isEmpty());
    }
    shoot(QStringLiteral("promo_editor_error.png"));
    type(named<QLineEdit>(screen, "promoSum"), QStringLiteral("50 000"));
    type(named<QLineEdit>(screen, "promoPercent"), QStringLiteral("10"));
    ASSERT_TRUE(press(screen, QStringLiteral("Сохранить")));
    ASSERT_EQ(state->promotions.size(), 1);
    // The sum takes the place of the hours while the days stay: "Пн-Пт с 15:00 до 18:00" for hours
    // becomes "Чек от 50 000 сум · Пн-Пт".
    EXPECT_EQ(state->promotions.first().value("condition").toString(), QStringLiteral("Чек от 50 000 сум · Пн-Пт"));
    EXPECT_EQ(toastText(), QStringLiteral("Акция сохранена"));
}

TEST_F(MarketingScreenTest, ExclusionsArePickedOnceAndRemoved)
{
    state->categories = {Category{}, Category{}};
    state->categories[0].id = 1;
    state->categories[0].name = QStringLiteral("Напитки");
    state->categories[1].id = 2;
    state->categories[1].name = QStringLiteral("Десерты");
    open();
    screen->showTab(QStringLiteral("excl"));
    ASSERT_TRUE(press(screen, QStringLiteral("＋ Добавить категорию")));
    ModalRoute* pick = topRoute();
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(press(pick, QStringLiteral("Десерты")));
    // The screen keeps excluded categories by name, not by id.
    EXPECT_EQ(screen->state().exclCategories, QStringList({QStringLiteral("Десерты")}));
    EXPECT_EQ(toastText(), QStringLiteral("Исключение добавлено"));
    ASSERT_TRUE(press(screen, QStringLiteral("＋ Добавить категорию")));
    pick = topRoute();
    // A category that is already excluded is no longer offered, so there is no button to press.
    // Nothing gets picked, which is why the sheet is closed by hand.
    EXPECT_FALSE(press(pick, QStringLiteral("Десерты")));
    pick->close();
    testsupport::drainEvents();
    ASSERT_TRUE(press(screen, QStringLiteral("✕ Десерты")));
    EXPECT_TRUE(screen->state().exclCategories.isEmpty());
}

// A sale or an edit on another register changes the venue while someone types here: the field
// keeps its focus and its cursor, in the loyalty card and in the promotion editor, and a renamed
// group still reaches the rules' choices.
TEST_F(MarketingScreenTest, TypingSurvivesChangesOfTheVenue)
{
    bind();
    put("cafes/" + kVenue + "/clientGroups/2", {{"id", 2}, {"name", "Постоянные"}, {"type", "скидочная"}, {"percent", 5}});
    // The fixture set three groups, so a size of 1 shows that the stored data has replaced them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->clientGroups.size() == 1; }, 5000));
    open();
    int renames = 0;
    const auto venueChanges = [&](bool renameGroup) {
        // Each call uses a fresh name, so the wait below cannot be satisfied by a value left from
        // an earlier call.
        const QString name = QStringLiteral("Kafe %1").arg(++renames);
        put("cafes/" + kVenue, {{"name", name}, {"code", "123456"}});
        if (renameGroup)
            put("cafes/" + kVenue + "/clientGroups/2", {{"id", 2}, {"name", name}, {"type", "скидочная"}, {"percent", 5}});
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return state->cafeInfo.value("name") == name && (!renameGroup || state->clientGroups.value(0).name == name);
        }, 5000));
        settle();
    };
    struct Case {
        const char* tab;
        const char* field;
        bool renameGroup;
    };
    // Without a renamed group the very same field must survive. With one, the page may be rebuilt,
    // and then just the focus, cursor and text have to carry over.
    for (const Case& c : {Case{"loyal", "welcome", false}, Case{"loyal", "welcome", true}, Case{"promos", "promoName", true}}) {
        SCOPED_TRACE(std::string(c.tab) + (c.renameGroup ? " with a group renamed" : ""));
        screen->showTab(QString::fromLatin1(c.tab));
        if (QString::fromLatin1(c.tab) == QStringLiteral("promos")) {
            // The name field belongs to the promotion editor, so a new promotion is started first.
            ASSERT_TRUE(press(screen, QStringLiteral("＋")));
        }
        QLineEdit* field = named<QLineEdit>(screen, QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->setText(QStringLiteral("1500"));
        // The cursor goes into the middle because `setText()` leaves it at the end. A rebuilt
        // field that merely got its text back would report 4, not 2.
        field->setCursorPosition(2);
        ASSERT_TRUE(field->hasFocus());

        venueChanges(c.renameGroup);
        // Looked up again, since `field` may have been deleted with the old page. From here on it
        // is compared as an address but not dereferenced.
        QLineEdit* now = named<QLineEdit>(screen, QString::fromLatin1(c.field));
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->hasFocus());
        EXPECT_EQ(now->cursorPosition(), 2);
        EXPECT_EQ(now->text(), QStringLiteral("1500"));
        if (!c.renameGroup) {
            EXPECT_EQ(now, field) << "the page is kept, not drawn anew";
        }
    }
    ASSERT_TRUE(press(screen, QStringLiteral("‹")));
    screen->showTab(QStringLiteral("loyal"));
    settle();
    QStringList choices;
    for (QComboBox* box : screen->findChildren<QComboBox*>("bonusRuleGroup"))
        if (box->isVisibleTo(window.get()))
            for (int i = 0; i < box->count(); ++i)
                choices.append(box->itemText(i));
    // The last of the three changes renamed the group to "Kafe 3", and the choices must offer that
    // name although it arrived while another tab was shown.
    EXPECT_TRUE(choices.contains(state->clientGroups.value(0).name)) << choices.join(", ").toStdString();
}

// Every tab, at a wide and at a narrow window, as pictures under the build folder.
TEST_F(MarketingScreenTest, EveryTabIsPicturedWideAndNarrow)
{
    // One promotion is active with a short name, the other is off with a long name and condition,
    // which puts the narrow layout to the test.
    state->promotions = {QVariantMap{{"id", qint64(1)}, {"name", "Счастливые часы"}, {"dateStart", "2026-07-01"},
                                     {"dateEnd", "2026-07-31"}, {"condition", "Пн-Пт с 15:00 до 18:00"}, {"active", true}},
                         QVariantMap{{"id", qint64(2)}, {"name", "Десерт в подарок к кофе навынос по выходным"},
                                     {"dateStart", "2026-08-01"}, {"dateEnd", "2026-08-31"},
                                     {"condition", "Чек от 150 000 сум · Сб-Вс"}, {"active", false}}};
    state->categories = {Category{}};
    state->categories[0].id = 1;
    state->categories[0].name = QStringLiteral("Напитки");
    open();
    for (const int width : {1000, 600}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        const QString suffix = QStringLiteral("_%1.png").arg(width);
        screen->showTab(QStringLiteral("clients"));
        shoot(QStringLiteral("clients") + suffix);
        for (const QString& tab : {QStringLiteral("groups"), QStringLiteral("loyal"), QStringLiteral("promos"), QStringLiteral("excl")}) {
            screen->showTab(tab);
            shoot(tab + suffix);
        }
        screen->showTab(QStringLiteral("excl"));
        // The exclusion stays in the screen's state, so this runs in the 1000 pass alone. At 600
        // the first picture of the tab already shows the filled list.
        if (screen->state().exclCategories.isEmpty()) {
            ASSERT_TRUE(press(screen, QStringLiteral("＋ Добавить категорию")));
            ASSERT_TRUE(press(topRoute(), QStringLiteral("Напитки")));
            // Removes the toast so that it does not cover part of the picture.
            delete currentToast(window.get());
            shoot(QStringLiteral("excl_filled") + suffix);
        }
        screen->showTab(QStringLiteral("promos"));
        QTest::mouseClick(named<QWidget>(screen, "promoCard"), Qt::LeftButton);
        shoot(QStringLiteral("promo_editor") + suffix);
        // Leaves the editor so that the next width starts from the list of promotions.
        ASSERT_TRUE(press(screen, QStringLiteral("‹")));
    }
}

// A group name wider than the 124 px box of a threshold rule ends with "…", not mid-letter: the
// last inked columns of the text hold only the dots near its baseline.
TEST_F(MarketingScreenTest, ALongGroupNameInARuleEndsWithAnEllipsis)
{
    window->resize(600, 800);
    open();
    screen->showTab(QStringLiteral("loyal"));
    ASSERT_TRUE(press(named<QWidget>(screen, "bonusCard"), QStringLiteral("＋ Добавить")));
    QComboBox* box = nullptr;
    // Each rule has a box with this object name, so the box is picked by its current group, the
    // long "Новые клиенты".
    for (QComboBox* candidate : screen->findChildren<QComboBox*>("bonusRuleGroup"))
        if (candidate->isVisibleTo(window.get()) && candidate->currentText() == QStringLiteral("Новые клиенты"))
            box = candidate;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width(), 124);
    shoot(QStringLiteral("loyal_rule_600.png"));
    const QImage image = box->grab().toImage();
    // The grabbed image is in device pixels. An image 248 wide for a box of 124 gives a scale of
    // 2, and the limits below are multiplied by it.
    const int scale = image.width() / box->width();
    const int textEnd = (box->width() - 30) * scale;  // the arrow lies beyond
    int right = -1, top = image.height(), bottom = -1;
    // Finds the last inked column and the top and bottom of the text. Four pixels at the upper and
    // lower edge are left out so that the border does not count as ink.
    for (int x = 0; x < textEnd; ++x)
        for (int y = 4 * scale; y < image.height() - 4 * scale; ++y)
            if (qGray(image.pixel(x, y)) < 140) {
                right = x;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, 0) << "no text painted";
    // Marks where the lowest third of the text begins: with ink from row 10 to 22 it is 22 - 12 /
    // 3 = 18. Rows 10 to 17 must then be free of ink in the last columns, where a cut letter would
    // reach up and the dots do not.
    const int lowerPart = bottom - (bottom - top) / 3;
    for (int x = right - 2 * scale; x <= right; ++x)
        for (int y = top; y < lowerPart; ++y)
            EXPECT_GE(qGray(image.pixel(x, y)), 140) << "ink of a cut letter at " << x << "," << y;
}

// The white box of the client list as painted: with no client it holds its notice clear of its
// border, with one client it ends under that client instead of filling the page.
TEST_F(MarketingScreenTest, TheClientBoxFitsWhatItHolds)
{
    // Keeps the full list, because `measure` overwrites `state->clients` and later calls still
    // need to take clients from it.
    const QList<Client> all = state->clients;
    open();
    const auto measure = [&](qsizetype count) {
        state->clients = all.mid(0, count);
        // Assigning to the list tells nobody, so the signal is sent by hand to make the screen
        // redraw.
        emit state->changed();
        shoot(QStringLiteral("clients_%1.png").arg(count));
        ClientsTab* tab = screen->clientsTab();
        // The whole window is grabbed, so the tab's rectangle is converted to window coordinates
        // before pixels are read.
        const QRect area(tab->mapTo(window.get(), QPoint(0, 0)), tab->size());
        const QImage image = window->grab().toImage();
        const int scale = image.width() / window->width();
        // Below the search row: rows of the box's white fill (at its left edge, inside the border),
        // and rows with dark text pixels across the middle.
        const int left = (area.left() + 6) * scale;
        int whiteTop = -1, whiteBottom = -1, inkTop = -1, inkBottom = -1;
        // Starts 44 pixels down to pass the search row, whose own white and text would otherwise
        // be measured as part of the box.
        for (int y = (area.top() + 44) * scale; y < area.bottom() * scale; ++y) {
            if (image.pixel(left, y) == qRgb(255, 255, 255)) {
                whiteTop = whiteTop < 0 ? y : whiteTop;
                whiteBottom = y;
            }
            // Looks at the middle third of the width. One dark pixel is enough to count the row,
            // hence the `break`.
            for (int x = (area.left() + area.width() / 3) * scale; x < (area.right() - area.width() / 3) * scale; ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    inkTop = inkTop < 0 ? y : inkTop;
                    inkBottom = y;
                    break;
                }
        }
        // Results go back to logical pixels in the order box top, box bottom, text top, text
        // bottom, so the limits below hold at different screen scales.
        return std::array<int, 5>{whiteTop / scale, whiteBottom / scale, inkTop / scale, inkBottom / scale, scale};
    };
    const auto none = measure(0);
    ASSERT_GE(none[0], 0) << "no box painted";
    ASSERT_GE(none[2], 0) << "no notice painted";
    EXPECT_GE(none[2] - none[0], 12) << "the notice keeps clear of the box's top";
    EXPECT_GE(none[1] - none[3], 12) << "the notice keeps clear of the box's bottom";

    const auto one = measure(1);
    ASSERT_GE(one[0], 0);
    // Both rows belong to the box, hence the + 1: rows 100 to 163 make a height of 64.
    const int height = one[1] - one[0] + 1;
    // The range leaves a few pixels for borders and rounding, but is far too small for a box that
    // fills the page.
    EXPECT_GE(height, ClientRowDelegate::kRowHeight - 4);
    EXPECT_LE(height, ClientRowDelegate::kRowHeight + 8) << "one client, one row of box";
}

}  // namespace
