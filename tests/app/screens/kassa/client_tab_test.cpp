// The client picker: which clients a query lists, the group discount and the toasts, attaching
// and detaching, the debt link, and the client form that creates a client and attaches it.
#include "app/screens/kassa/client_tab.h"
#include "app/register/client_tab_figures.h"
#include "app/screens/shared/client_form.h"
#include "app/utils/format.h"
#include "tests/app/screens/form_look.h"
#include "tests/app/screens/kassa/register_screen_fixture.h"

#include <QComboBox>

namespace {

// Builds a client with a phone on top of makeClient(). The phone is kept exactly as passed,
// brackets and dashes included, which the search cases rely on.
Client client(qint64 id, const QString& name, const QString& phone, const QString& group = QString())
{
    Client c = makeClient(id, name, group);
    c.phone = phone;
    return c;
}

TEST(ClientSearch, NameIgnoringCaseOrTheDigitsOfThePhone)
{
    // Three shapes of phone: one with brackets and dashes, one with blanks only, and one with just
    // the country prefix and a dash, whose digits are 998 and nothing more.
    const QList<Client> clients = {
        client(1, QStringLiteral("Анна Каримова"), QStringLiteral("+998 (90) 123-45-67")),
        client(2, QStringLiteral("Иван"), QStringLiteral("+998 91 555 00 11")),
        client(3, QStringLiteral("Bobur"), QStringLiteral("+998 —")),
    };
    // Each case lists the expected ids in the order of the clients above. A query without digits
    // must not be tried against the phones, since an empty run of digits would match everyone:
    // "Пётр" and two blanks therefore find nobody.
    const struct {
        QString query;
        QList<qint64> ids;
    } cases[] = {
        {QString(), {1, 2, 3}},
        {QStringLiteral("ан"), {1, 2}},
        {QStringLiteral("АН"), {1, 2}},
        {QStringLiteral("bob"), {3}},
        {QStringLiteral("90 123"), {1}},         // digits and blanks against brackets and dashes
        {QStringLiteral("(90)12345"), {1}},
        {QStringLiteral("ян 12"), {1}},          // no name matches, so the digits decide
        {QStringLiteral("55500"), {2}},
        {QStringLiteral("998"), {1, 2, 3}},
        {QStringLiteral(" "), {1}},              // blanks only match names that hold them
        {QStringLiteral("  "), {}},
        {QStringLiteral("Пётр"), {}},
        {QStringLiteral("91-"), {2}},
    };
    // The query is printed with a failure, as all cases share this one expectation.
    for (const auto& c : cases) {
        QList<qint64> ids;
        for (const Client& found : matchingClients(clients, c.query))
            ids.append(found.id);
        EXPECT_EQ(ids, c.ids) << c.query.toStdString();
    }
}

TEST(ClientAttachRules, TheGroupByNameGivesTheDiscountAndTheToast)
{
    // Two groups share the name VIP with different types and percents, so the table can show which
    // of them a client's group name resolves to.
    const QList<ClientGroup> groups = {{1, QStringLiteral("Новые клиенты"), QStringLiteral("скидочная"), 0},
                                       {2, QStringLiteral("VIP"), QStringLiteral("бонусная"), 10},
                                       {3, QStringLiteral("VIP"), QStringLiteral("скидочная"), 20}};
    const struct {
        QString group;
        qint64 percent;
        QString toast;
        QString pill;
    } cases[] = {
        {QStringLiteral("VIP"), 10, QStringLiteral("Анна — скидка 10%"), QStringLiteral("−10%")},  // the first of that name, any type
        {QStringLiteral("Новые клиенты"), 0, QStringLiteral("Анна прикреплён"), QStringLiteral("−0%")},
        {QStringLiteral("Удалённая"), 0, QStringLiteral("Анна прикреплён"), QStringLiteral("−0%")},
        {QStringLiteral("vip"), 0, QStringLiteral("Анна прикреплён"), QStringLiteral("−0%")},
    };
    // The percent found from the group feeds both texts. An unknown name, or one in another case
    // such as "vip", gives 0; the toast then says only that the client is attached, while the pill
    // still reads −0%.
    for (const auto& c : cases) {
        const qint64 percent = groupDiscountOf(groups, makeClient(1, QStringLiteral("Анна"), c.group));
        EXPECT_EQ(percent, c.percent) << c.group.toStdString();
        EXPECT_EQ(attachedToastText(QStringLiteral("Анна"), percent), c.toast);
        EXPECT_EQ(discountPillText(percent), c.pill);
    }
}

TEST(ClientRowTexts, BonusAndDebtOnlyAboveZero)
{
    // The expected text goes through groupNum() as well, so the test fixes the words and marks
    // around the number but not how its digits are grouped. Zero and negative figures give an
    // empty string.
    EXPECT_EQ(clientBonusText(1200), QStringLiteral("💎 ") + groupNum(1200) + QStringLiteral(" бон."));
    EXPECT_EQ(clientBonusText(0), QString());
    EXPECT_EQ(clientBonusText(-5), QString());
    EXPECT_EQ(clientDebtText(50000), QStringLiteral("📒 долг ") + groupNum(50000) + QStringLiteral(" · погасить"));
    EXPECT_EQ(clientDebtText(0), QString());
    EXPECT_EQ(clientDetailsText(client(1, QStringLiteral("А"), QStringLiteral("+998 90"), QStringLiteral("VIP"))),
              QStringLiteral("+998 90 · VIP"));
}

TEST(ClientFormRules, PhoneAndDefaultGroup)
{
    // The two functions are a pair: one trims the field and puts "+998 " in front for storing, the
    // other takes the prefix off for editing. A blank field is stored as "+998 —", which comes
    // back as a lone dash.
    EXPECT_EQ(clientPhoneFromField(QStringLiteral("  90 123-45-67 ")), QStringLiteral("+998 90 123-45-67"));
    EXPECT_EQ(clientPhoneFromField(QStringLiteral("   ")), QStringLiteral("+998 —"));
    EXPECT_EQ(clientPhoneForField(QStringLiteral("+998 —")), QStringLiteral("—"));
    // The prefix is taken off as often as it repeats, so a phone stored with it twice still shows
    // only "90" in the field.
    EXPECT_EQ(clientPhoneForField(QStringLiteral("+998 +998 90")), QStringLiteral("90"));
    const QList<ClientGroup> groups = {{1, QStringLiteral("Новые"), {}, 0}, {2, QStringLiteral("Постоянные"), {}, 5},
                                       {3, QStringLiteral("Тоже пять"), {}, 5}};
    // Of two groups at 5% the earlier one is the default. A lone group at 0% is still chosen, and
    // with no groups the name is empty.
    EXPECT_EQ(defaultClientGroup(groups), QStringLiteral("Постоянные"));
    EXPECT_EQ(defaultClientGroup(groups.mid(0, 1)), QStringLiteral("Новые"));
    EXPECT_EQ(defaultClientGroup({}), QString());
}

// The picker on a page of its own, over a register controller.
class ClientTabWidget : public SheetsFixture {
public:
    // The state is filled before the tab is built, so the tab's first drawing already has the
    // groups and clients and no changed() is needed. The base SetUp() must come first, as it
    // provides the state and the page used here.
    void SetUp() override
    {
        SheetsFixture::SetUp();
        state->clientGroups = {{1, QStringLiteral("Новые клиенты"), QStringLiteral("скидочная"), 0},
                               {2, QStringLiteral("Постоянные"), QStringLiteral("скидочная"), 5},
                               {3, QStringLiteral("VIP"), QStringLiteral("скидочная"), 10}};
        // The two clients are opposites: Анна has a bonus, no debt and a 10% group, Иван a debt,
        // no bonus and a 0% group. Each test can thus check a figure on one row and its absence on
        // the other.
        Client anna = client(1, QStringLiteral("Анна Каримова"), QStringLiteral("+998 90 123-45-67"), QStringLiteral("VIP"));
        anna.bonus = 1200;
        Client ivan = client(2, QStringLiteral("Иван"), QStringLiteral("+998 91 555-00-11"), QStringLiteral("Новые клиенты"));
        ivan.debt = 30000;
        state->clients = {anna, ivan};
        kassa = &makeController();
        // The callback only counts. The tests read done to tell actions that should leave the tab,
        // such as attaching, from those that should stay on it.
        tab = new ClientTab(*state, *kassa, [this] { ++done; });
        auto* layout = new QVBoxLayout(registerPage);
        layout->addWidget(tab);
        testsupport::drainEvents();
    }

    // Finds the row by the client's name, or returns null when the query has filtered it out. Rows
    // may be replaced when the list is redrawn, so the tests ask again after each change and do
    // not keep the pointer.
    QAbstractButton* row(const QString& name) const
    {
        for (QAbstractButton* b : tab->findChildren<QAbstractButton*>(QStringLiteral("clientRow")))
            if (!b->isHidden() && b->accessibleName() == name)
                return b;
        return nullptr;
    }

    // Gives an empty string for a missing row, a missing label and an empty label alike, so an
    // empty result means that no such figure is shown, whatever the cause.
    QString rowText(const QString& name, const QString& part) const
    {
        QAbstractButton* r = row(name);
        QLabel* label = r ? r->findChild<QLabel*>(part) : nullptr;
        return label ? label->text() : QString();
    }

    KassaController* kassa = nullptr;
    ClientTab* tab = nullptr;
    int done = 0;
};

TEST_F(ClientTabWidget, RowsShowTheirFiguresAndTheQueryFilters)
{
    ASSERT_NE(row("Анна Каримова"), nullptr);
    EXPECT_EQ(rowText("Анна Каримова", "clientBonus"), clientBonusText(1200));
    // Without a debt the link is absent from the row, not merely blank.
    EXPECT_EQ(row("Анна Каримова")->findChild<QAbstractButton*>("clientDebt"), nullptr);
    EXPECT_EQ(rowText("Иван", "clientBonus"), QString());
    auto* debt = row("Иван")->findChild<QAbstractButton*>("clientDebt");
    ASSERT_NE(debt, nullptr);
    EXPECT_EQ(debt->accessibleName(), clientDebtText(30000));
    EXPECT_EQ(row("Иван")->findChild<StatusBadge*>("clientDiscount")->label(), QStringLiteral("−0%"));
    EXPECT_EQ(row("Анна Каримова")->findChild<StatusBadge*>("clientDiscount")->label(), QStringLiteral("−10%"));

    // "555" is in no name, so the digits of the phone decide: 998915550011 holds it, 998901234567
    // does not.
    tab->findChild<QLineEdit*>("clientSearch")->setText(QStringLiteral("555"));
    testsupport::drainEvents();
    EXPECT_EQ(tab->query(), QStringLiteral("555"));
    EXPECT_EQ(row("Анна Каримова"), nullptr);
    EXPECT_NE(row("Иван"), nullptr);
    tab->findChild<QLineEdit*>("clientSearch")->setText(QStringLiteral("Пётр"));
    EXPECT_TRUE(texts(tab).contains(QStringLiteral("Клиент не найден")));
    // A snapshot of the clients redraws the list; the query stays as typed.
    state->clients.append(client(3, QStringLiteral("Пётр"), QStringLiteral("+998 93")));
    // The new client matches the query still in the field, so the redraw has to filter again with
    // that text for his row to appear.
    emit state->changed();
    testsupport::drainEvents();
    EXPECT_EQ(tab->query(), QStringLiteral("Пётр"));
    EXPECT_NE(row("Пётр"), nullptr);
}

TEST_F(ClientTabWidget, AttachReplacesAndReturnsDetachStays)
{
    ASSERT_TRUE(tap(tab, "Иван"));
    // The check is tested for a client before it is read: dereferencing an empty optional is
    // undefined, so this must be an ASSERT that stops the test.
    ASSERT_TRUE(kassa->activeCheck().client.has_value());
    EXPECT_EQ(kassa->activeCheck().client->id, 2);
    EXPECT_EQ(toastText(), QStringLiteral("Иван прикреплён"));
    EXPECT_EQ(done, 1);

    ASSERT_TRUE(tap(tab, "Анна Каримова"));  // replaces the client of the check
    // The check carries both the client record and its id, and the two must change together, here
    // when replaced and below when detached.
    EXPECT_EQ(kassa->activeCheck().client->id, 1);
    EXPECT_EQ(kassa->activeCheck().clientId, 1);
    EXPECT_EQ(toastText(), QStringLiteral("Анна Каримова — скидка 10%"));
    EXPECT_EQ(done, 2);
    // The group's 10% reaches the controller's discount as well as the toast.
    EXPECT_EQ(kassa->discountPct(), 10);
    EXPECT_TRUE(row("Анна Каримова")->property("attached").toBool());
    EXPECT_FALSE(row("Иван")->property("attached").toBool());
    EXPECT_NE(row("Анна Каримова")->findChild<QLabel*>("clientAttached"), nullptr);

    ASSERT_TRUE(tap(tab, "Анна Каримова"));  // the attached one: detached, the tab stays
    EXPECT_FALSE(kassa->activeCheck().client.has_value());
    EXPECT_FALSE(kassa->activeCheck().clientId.has_value());
    EXPECT_EQ(toastText(), QStringLiteral("Клиент откреплён"));
    // The count stays at 2: detaching does not call the callback, so the cashier can pick another
    // client straight away.
    EXPECT_EQ(done, 2);
}

TEST_F(ClientTabWidget, TheDebtLinkRepaysWithoutAttaching)
{
    // The link is tapped by its accessible name, which is the debt text itself. It sits inside the
    // client's row, so the checks below make sure the tap was not also taken as one on the row.
    ASSERT_TRUE(tap(tab, clientDebtText(30000)));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(kassa->activeCheck().client.has_value());
    EXPECT_EQ(done, 0);
    auto* field = dialog->findChild<LabeledField*>("repayAmount");
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("10000"));
    ASSERT_TRUE(tap(dialog, "Принять наличными"));
    // Paying 10000 of 30000 leaves 20000 on Иван, the second client in the state.
    EXPECT_EQ(state->clients[1].debt, 20000);
    testsupport::drainEvents();
    // The row is looked up anew after the events are drained, and its link has to show the
    // remaining debt.
    EXPECT_EQ(row("Иван")->findChild<QAbstractButton*>("clientDebt")->accessibleName(), clientDebtText(20000));
    EXPECT_FALSE(kassa->activeCheck().client.has_value());
}

// Every caption of the client form is the back-office caption in upper case, and the group box
// and the percent field beside it are drawn from the same top to the same bottom.
TEST_F(ClientTabWidget, TheClientFormCaptionsAreOneStyleAndItsGroupLineIsEven)
{
    ASSERT_TRUE(tap(tab, "＋ Новый"));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    testsupport::drainEvents();
    const QList<testsupport::ShownCaption> captions = testsupport::shownCaptions(sheet);
    // Inside this test the local list hides the fixture's texts() function.
    QStringList texts;
    for (const testsupport::ShownCaption& caption : captions) {
        texts.append(caption.text);
        EXPECT_TRUE(caption.kit) << caption.text.toStdString();
        EXPECT_EQ(caption.text, caption.text.toUpper());
    }
    // One comparison covers the wording, the number and the creation order of the captions, so a
    // field added to or moved within the form needs this list changed too.
    EXPECT_EQ(texts, (QStringList{"ИМЯ *", "ПОЛ", "ДАТА РОЖДЕНИЯ", "ГРУППА", "СКИДКА %", "ТЕЛЕФОН · +998", "НОМЕР КАРТЫ",
                                  "E-MAIL", "КОММЕНТАРИЙ", "АДРЕС ДОСТАВКИ"}));

    QWidget* group = sheet->findChild<QComboBox*>("clientGroup");
    auto* percent = sheet->findChild<LabeledField*>("clientPercent");
    ASSERT_TRUE(group && percent);
    // The percent field's box is drawn by the widget around the editor, so that parent is
    // measured; the field as a whole would include its caption.
    QWidget* percentBox = percent->lineEdit()->parentWidget();
    const QImage shown = window->grab().toImage();
    const QRect groupRect(group->mapTo(window.get(), QPoint(0, 0)), group->size());
    const QRect percentRect(percentBox->mapTo(window.get(), QPoint(0, 0)), percentBox->size());
    // The search runs 4 px past the taller of the two boxes, so an edge drawn slightly outside its
    // widget is still seen.
    const int from = std::min(groupRect.top(), percentRect.top()) - 4;
    const int to = std::max(groupRect.bottom(), percentRect.bottom()) + 4;
    // The background is sampled 5 px left of the percent box, a spot that must stay clear of both
    // boxes for the spans to be right.
    const QColor paper = shown.pixelColor(percentRect.left() - 5, percentRect.center().y());
    // Each span holds the first and last row that differs from the paper in the box's middle
    // column. Text inside does not matter, as the border rows lie further out. Both use window
    // coordinates, so one comparison checks top and bottom.
    const auto groupSpan = testsupport::drawnSpan(shown, groupRect.center().x(), from, to, paper);
    const auto percentSpan = testsupport::drawnSpan(shown, percentRect.center().x(), from, to, paper);
    EXPECT_EQ(groupSpan, percentSpan);
}

TEST_F(ClientTabWidget, ANewClientFromTheFormIsAttachedAtOnce)
{
    state->welcome = 500;
    ASSERT_TRUE(tap(tab, "＋ Новый"));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("Новый клиент")));
    // A new client starts in the default group, the one at 5%, and the box shows the percent
    // beside the name.
    EXPECT_EQ(sheet->findChild<QComboBox*>("clientGroup")->currentText(), QStringLiteral("Постоянные · 5%"));

    testsupport::drainEvents();
    const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens");
    // The folder is created first, since saving the picture does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window->grab().save(folder + QStringLiteral("/client_form.png")));

    // A name of blanks counts as empty: the form stays open with a toast and no client is added.
    sheet->findChild<LabeledField*>("clientName")->setText(QStringLiteral("   "));
    ASSERT_TRUE(tap(sheet, "Добавить клиента"));
    EXPECT_EQ(toastText(), QStringLiteral("Введите имя"));
    EXPECT_EQ(topRoute(), sheet);
    EXPECT_EQ(state->clients.size(), 2);

    sheet->findChild<LabeledField*>("clientName")->setText(QStringLiteral(" Дилноза "));
    sheet->findChild<LabeledField*>("clientPhone")->setText(QStringLiteral("97 000-11-22"));
    auto* group = sheet->findChild<QComboBox*>("clientGroup");
    group->setCurrentIndex(2);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it to act as the cashier. Index 2 is the third group, VIP.
    emit group->activated(2);
    ASSERT_TRUE(tap(sheet, "Добавить клиента"));
    EXPECT_EQ(openRoutes(), 0);
    ASSERT_EQ(state->clients.size(), 3);
    const Client added = state->clients.last();
    EXPECT_EQ(added.id, 3);
    // The blanks typed around the name are gone in the stored record, and the phone has received
    // its prefix.
    EXPECT_EQ(added.name, QStringLiteral("Дилноза"));
    EXPECT_EQ(added.phone, QStringLiteral("+998 97 000-11-22"));
    EXPECT_EQ(added.group, QStringLiteral("VIP"));
    EXPECT_EQ(added.card, QStringLiteral("1003"));
    EXPECT_EQ(added.bonus, 500);
    EXPECT_EQ(toastText(), QStringLiteral("Клиент добавлен: Дилноза"));
    ASSERT_TRUE(kassa->activeCheck().client.has_value());
    EXPECT_EQ(*kassa->activeCheck().client, added) << "the record as the state keeps it, welcome bonus included";
    EXPECT_EQ(done, 1);

    // Leaving the form without saving changes nothing.
    ASSERT_TRUE(tap(tab, "＋ Новый"));
    ModalRoute* again = topRoute();
    ASSERT_NE(again, nullptr);
    // Closes the route directly, as leaving the form would, without pressing its button.
    again->close();
    testsupport::drainEvents();
    EXPECT_EQ(state->clients.size(), 3);
    EXPECT_EQ(done, 1);
}

TEST_F(ClientTabWidget, EditingAClientKeepsItsPhoneWhenTheFieldIsEmptied)
{
    // A copy of the record is handed to the form as the client to edit; that argument turns the
    // form for a new client into one that changes an existing client.
    Client anna = state->clients[0];
    std::optional<Client> saved;
    showClientForm(registerPage, *state, [&](const Client& c) { saved = c; }, anna);
    testsupport::drainEvents();
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("Клиент")));
    EXPECT_EQ(sheet->findChild<LabeledField*>("clientPhone")->text(), QStringLiteral("90 123-45-67"));
    sheet->findChild<LabeledField*>("clientPhone")->setText(QString());
    sheet->findChild<LabeledField*>("clientName")->setText(QStringLiteral("Анна К."));
    ASSERT_TRUE(tap(sheet, "Сохранить"));
    ASSERT_TRUE(saved.has_value());
    // An emptied phone field keeps the old number when editing; it does not fall back to "+998 —",
    // the text that clientPhoneFromField() gives for a blank.
    EXPECT_EQ(saved->phone, QStringLiteral("+998 90 123-45-67"));
    EXPECT_EQ(saved->group, QStringLiteral("VIP"));
    EXPECT_EQ(state->clients[0].name, QStringLiteral("Анна К."));
    // The bonus is not edited here, so saving must carry it over from the old record.
    EXPECT_EQ(state->clients[0].bonus, 1200);
    EXPECT_EQ(toastText(), QStringLiteral("Клиент сохранён"));
}

// The desktop check panel shows the picker under its "Клиент" tab; the query survives redraws
// while the tab is chosen and starts empty on the next visit.
class DesktopClientTab : public RegisterScreenFixture {};

TEST_F(DesktopClientTab, PickerUnderTheTabAttachesAndReturnsToTheCheck)
{
    state->clientGroups = {{3, QStringLiteral("VIP"), QStringLiteral("скидочная"), 10}};
    state->clients = {client(1, QStringLiteral("Анна Каримова"), QStringLiteral("+998 90 123"), QStringLiteral("VIP"))};
    openRegister();
    unlock();
    ASSERT_NE(desktop(), nullptr);
    // The hall mode is switched off and a product added first, so there is a check with a sum for
    // the client's discount to act on.
    desktop()->view().setHallMode(false);
    kassa().addProduct(plov);
    settle();
    ASSERT_TRUE(press(desktop(), QStringLiteral("Клиент")));
    ClientTab* picker = desktop()->checkPanel()->clientTab();
    ASSERT_NE(picker, nullptr);
    picker->setQuery(QStringLiteral("анна"));
    emit state->changed();
    settle();
    // The same pointer after changed() shows that the panel kept its picker; a new one would have
    // lost the typed query.
    EXPECT_EQ(desktop()->checkPanel()->clientTab(), picker);
    EXPECT_EQ(picker->query(), QStringLiteral("анна"));
    screenshot(QStringLiteral("desktop_client_tab"));

    ASSERT_TRUE(press(picker, QStringLiteral("Анна Каримова")));
    EXPECT_EQ(desktop()->view().leftTab(), 0);
    // Attaching returns the panel to its first tab and the picker is gone, so the earlier pointer
    // must not be used from here on.
    EXPECT_EQ(desktop()->checkPanel()->clientTab(), nullptr);
    // At 10% the discount of 3500 corresponds to a check of 35000.
    EXPECT_EQ(kassa().discountAmount(), 3500);
    EXPECT_NE(shown(desktop(), QStringLiteral("clientTick")), nullptr);
    ASSERT_TRUE(press(desktop(), QStringLiteral("Клиент")));
    ASSERT_NE(desktop()->checkPanel()->clientTab(), nullptr);
    // The panel is asked for its picker again, and the one made for this visit starts with an
    // empty query.
    EXPECT_EQ(desktop()->checkPanel()->clientTab()->query(), QString());
}

}  // namespace
