// The settings page over a real state on the embedded store: the fee chips and the register's
// due, interface settings stored whole from any card, the company save, the cash-shift switch,
// the search, the order sources and payment methods, the owner's password change on a register
// without a cloud project and the reset e-mail with one, and screenshots of every card.
#include "app/screens/settings/receipt_preview.h"
#include "app/screens/settings/settings_screen.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/pill_toggle.h"
#include "app/screens/settings/owner_password.h"
#include "cloud/auth/cloud_auth_backend.h"
#include "cloud/auth/embedded_auth_backend.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

#include <QDir>
#include <QKeyEvent>
#include <QScrollArea>
#include <QUuid>

namespace {

// A cloud sign-in whose mail always fails on the way (no network).
class UnreachableCloudAuth : public AuthBackend {
public:
    // Reports a signed-in user at any time, even after signOut(), which does nothing here. Tests
    // make this user the owner or a stranger by choosing the venue's ownerUid.
    std::optional<AuthUser> currentUser() const override { return AuthUser{QStringLiteral("uid1"), QStringLiteral("owner@cafe.uz")}; }
    // The callback is dropped, so no sign-in change is ever announced; code under test has to read
    // currentUser().
    AuthStateRegistration addAuthStateListener(AuthStateCallback) override { return {}; }
    QCoro::Task<AuthResult<UserCredential>> signInWithEmailAndPassword(QString, QString) override { co_return {}; }
    QCoro::Task<AuthResult<UserCredential>> createUserWithEmailAndPassword(QString, QString) override { co_return {}; }
    QCoro::Task<AuthError> sendEmailVerification() override { co_return failure(); }
    // The address is recorded before the failure is returned, so a test can check both whom the
    // mail was meant for and how the failure is shown.
    QCoro::Task<AuthError> sendPasswordResetEmail(QString email) override
    {
        resetAsked.append(email);
        co_return failure();
    }
    void signOut() override {}
    QCoro::Task<AuthResult<QString>> getIdToken(bool) override { co_return {}; }

    // Addresses in the order they were asked for. An empty list proves that no reset was
    // attempted.
    QStringList resetAsked;

private:
    static AuthError failure() { return makeAuthError(autherror::kNetworkRequestFailed, QStringLiteral("offline")); }
};

// Puts a SettingsScreen on the fixture's register page and drives it as a user does: widgets are
// found by object name, accessible name or caption, then clicked or typed into. Tests that need
// their own sign-in call useAuth() and bindOwnedBy() before open(); the others use the fixture's
// state. Outcomes are read from the toast, the state and the stored venue document.
class SettingsScreenTest : public SheetsFixture {
public:
    // The base creates the window, so it can be resized only after the base has been set up.
    void SetUp() override
    {
        SheetsFixture::SetUp();
        window->resize(760, 900);
    }

    // The order matters. The screen pointer is dropped before the base tears down, and the state
    // goes before the accounts, because it was given a plain pointer to the sign-in backend and
    // does not keep it alive.
    void TearDown() override
    {
        screen = nullptr;
        SheetsFixture::TearDown();
        state.reset();
        accounts.reset();
    }

    // A state over the fixture's store whose sign-in is `auth`, bound to the venue.
    void useAuth(AuthBackend* auth)
    {
        // Replaces the fixture's state, so it has to run before the venue is bound and the page
        // opened: anything made from the earlier state would be left with a dead reference. The
        // caller keeps ownership of the backend through the accounts member. The clocks read the
        // fixture's fields at each call, so a test can still move the time later.
        PlatformServices services;
        services.documents = store.get();
        services.auth = auth;
        state = std::make_unique<AppState>(services);
        state->setClock([this] { return clock; });
        state->setMicroClock([this] { return micros; });
        state->setPreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
        state->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(3000));
    }

    // Binds the fixture's venue with that owner.
    void bindOwnedBy(const QString& ownerUid)
    {
        // The venue, owner included, is written before binding, so the state finds the owner's uid
        // in the first data it reads.
        put("cafes/" + kVenue, {{"name", "Kafe"}, {"code", "123456"}, {"ownerUid", ownerUid}});
        bind();
    }

    // Needs a register page without a layout, since Qt does not replace a layout already
    // installed. To open a second time, delete the screen and its layout first and let settle()
    // run. The layout gives the page ownership of the screen.
    SettingsScreen* open()
    {
        screen = new SettingsScreen(*state);
        screen->setPrinting(printing);
        auto* layout = new QVBoxLayout(registerPage);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        settle();
        return screen;
    }

    // Objects passed to deleteLater() may survive ordinary event processing, so their deletion is
    // sent explicitly. The second drain handles what those deletions post in turn.
    void settle()
    {
        testsupport::drainEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::drainEvents();
    }

    // Finds a widget by object name, but only if nothing between it and its window hides it, so a
    // null result also means "present but hidden". A null root gives null too, which lets the
    // result of a failed lookup be passed straight in.
    template <class T = QWidget>
    T* shownNamed(QWidget* root, const QString& name)
    {
        settle();
        if (root)
            for (T* w : root->findChildren<T*>(name))
                if (w->isVisibleTo(root->window()))
                    return w;
        return nullptr;
    }

    // Types as a user would (any letters, not only those with keys of their own), after clearing.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // A fatal check leaves only this helper: the test is marked failed but carries on after
        // the call.
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The old text is removed with a key press, not clear(), so the field sees an edit by the
        // user. With an empty text the field simply stays cleared, as the last search case uses.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Each letter is sent as a key event that carries its own text, with no key code needed.
        // This is how Cyrillic letters and signs such as "№" get in.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }

    // Switches are matched by accessible name, and a hidden one is not returned. Call it again
    // after a change instead of keeping the pointer, as the page may have rebuilt its rows.
    PillToggle* toggle(const QString& label)
    {
        settle();
        for (PillToggle* t : screen->findChildren<PillToggle*>())
            if (t->accessibleName() == label && t->isVisibleTo(window.get()))
                return t;
        return nullptr;
    }

    // Clicks with the mouse, so the switch goes through its normal signal path. It inverts the
    // present position and does not set a given one; a test has to know where the switch stands.
    void flip(const QString& label)
    {
        PillToggle* t = toggle(label);
        ASSERT_NE(t, nullptr) << label.toStdString();
        QTest::mouseClick(t, Qt::LeftButton);
        settle();
    }

    // Returns false when there was nothing to tap, which one test relies on to show that a button
    // is absent. Settling before finds freshly built buttons, and settling after lets the effects
    // finish.
    bool press(QWidget* root, const QString& name)
    {
        settle();
        const bool tapped = tap(root, name);
        settle();
        return tapped;
    }

    // Matches by title whether or not the card is shown, so a card filtered out by the search is
    // still found here.
    QWidget* card(const QString& title)
    {
        for (QWidget* w : screen->findChildren<AppCard*>())
            if (w->accessibleName() == title)
                return w;
        return nullptr;
    }

    // The titles come in the order of the widget tree, so comparing the list checks the order of
    // the cards as well as which ones are shown. Cards without an accessible name are left out.
    QStringList shownCards()
    {
        settle();
        QStringList out;
        for (QWidget* w : screen->findChildren<AppCard*>())
            if (!w->accessibleName().isEmpty() && w->isVisibleTo(window.get()))
                out.append(w->accessibleName());
        return out;
    }

    // The fallback text tells a missing or hidden group from one where nothing is selected.
    QString chipSelected(const QString& caption)
    {
        for (ChipGroup* group : screen->findChildren<ChipGroup*>())
            if (group->accessibleName() == caption && group->isVisibleTo(window.get()))
                return group->selected();
        return QStringLiteral("(none)");
    }

    // Settles first, because choosing a chip can rebuild the group. An empty list means that no
    // visible group has this caption.
    QStringList chipLabels(const QString& caption)
    {
        settle();
        QStringList out;
        for (ChipGroup* group : screen->findChildren<ChipGroup*>())
            if (group->accessibleName() == caption && group->isVisibleTo(window.get()))
                for (Chip* chip : group->findChildren<Chip*>())
                    out.append(chip->text());
        return out;
    }

    // Reads the store, not the state, so it shows what was really written. A venue without
    // settings gives an empty map.
    QVariantMap storedUiSettings() { return read(QStringLiteral("cafes/cafeA")).value(QStringLiteral("uiSettings")).toMap(); }

    // Lets the switches end their slide, so a picture shows where they stop.
    void settleAnimations()
    {
        // A fixed wait, as the slide runs on real time and draining events alone would not finish
        // it.
        QTest::qWait(250);
        settle();
    }

    // Grabs the card by itself, so the picture is whole even when the card is partly scrolled out
    // of the window.
    void shootCard(const QString& title, const QString& file)
    {
        settleAnimations();
        QWidget* c = card(title);
        ASSERT_NE(c, nullptr) << title.toStdString();
        save(c->grab(), file);
    }

    void shootWindow(const QString& file)
    {
        settleAnimations();
        save(window->grab(), file);
    }

    // mkpath() also succeeds when the folder exists, so repeated runs overwrite their pictures.
    static void save(const QPixmap& picture, const QString& file)
    {
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens/settings");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + file));
    }

    // Owns the backend handed to useAuth() and must outlive the state. It stays empty in tests
    // that keep the fixture's own sign-in.
    std::unique_ptr<AuthBackend> accounts;
    // Not owned here: the register page deletes the screen as its child.
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, AFeeChipChangesTheRegistersDueAtOnce)
{
    bind();
    // 7% is not among the standard choices, so the page has to offer an extra chip for it.
    ASSERT_TRUE(state->setServiceFeePct(7));
    KassaController& kassa = makeController();
    kassa.openTable(2, 1, 5);
    kassa.addProduct(makeProduct(1, QStringLiteral("Плов"), 45000));
    // 45000 plus 7% is 45000 + 3150 = 48150.
    EXPECT_EQ(kassa.tableDue(5), 48150);

    open();
    const QString fee = QStringLiteral("Процент за обслуживание");
    EXPECT_EQ(chipLabels(fee), QStringList({"Не использовать", "5%", "10%", "15%", "7%"}));
    EXPECT_EQ(chipSelected(fee), QStringLiteral("7%"));
    // The controller was made before the page opened and is not told anything by the test, so the
    // new due shows that it reads the fee from the shared state: 45000 + 4500 = 49500.
    ASSERT_TRUE(press(card(QStringLiteral("🕐 Общие")), QStringLiteral("10%")));
    EXPECT_EQ(state->serviceFeePct, 10);
    EXPECT_EQ(kassa.tableDue(5), 49500);
    // The extra 7% chip exists only while 7 is the fee in force; once 10% is chosen it is gone.
    EXPECT_EQ(chipLabels(fee), QStringList({"Не использовать", "5%", "10%", "15%"}));
    EXPECT_EQ(chipSelected(fee), QStringLiteral("10%"));
    ASSERT_TRUE(press(card(QStringLiteral("🕐 Общие")), QStringLiteral("Не использовать")));
    EXPECT_EQ(kassa.tableDue(5), 45000);
    settle();
    // Choosing no fee stores 0. The missing key would also read as 0 here, so the due of 45000
    // above is the stronger check.
    EXPECT_EQ(read(QStringLiteral("cafes/cafeA")).value("serviceFeePct").toLongLong(), 0);
    EXPECT_TRUE(storedUiSettings().isEmpty()) << "the fee is not part of the interface settings";
}

TEST_F(SettingsScreenTest, AnyCardSavesAllInterfaceSettingsIntoTheVenue)
{
    // Two stored values have the wrong type, a text for the boolean rcAuto and a number for the
    // text tz, while lang is valid. Loading must fall back to the default for the first two and
    // keep the third.
    put(QStringLiteral("cafes/cafeA"), {{"name", "Kafe"}, {"code", "123456"}, {"uiSettings", QVariantMap{{"rcAuto", "false"}, {"tz", 5}, {"lang", "English"}}}});
    bind();
    open();
    EXPECT_TRUE(toggle(QStringLiteral("Автопечать чека"))->isOn()) << "a text where a boolean is due keeps the default";
    // Changes are made in different cards, and the save button of only one of them is pressed
    // further down.
    flip(QStringLiteral("Суммы налогов"));  // in the Чек card
    flip(QStringLiteral("Работать с доставкой"));
    auto* lang = shownNamed<Dropdown>(screen, QStringLiteral("lang"));
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->currentText(), QStringLiteral("English"));
    ASSERT_TRUE(lang->pick(QStringLiteral("O'zbekcha")));
    // Picking a language answers with a toast at once, before any save.
    EXPECT_EQ(toastText(), QStringLiteral("Язык изменится после перезапуска приложения"));
    ASSERT_TRUE(press(card(QStringLiteral("🛵 Доставка")), QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Доставка — настройки сохранены"));
    settle();
    const QVariantMap stored = storedUiSettings();
    // The complete set of 40 settings is written, not only the changed ones, so the values that
    // fell back to defaults are stored too and replace the badly typed ones.
    EXPECT_EQ(stored.size(), 40);
    EXPECT_EQ(stored.value("rcTaxes"), QVariant(true));
    EXPECT_EQ(stored.value("delivery"), QVariant(true));
    EXPECT_EQ(stored.value("tz"), QVariant("+05:00 Asia/Samarkand"));
    EXPECT_EQ(stored.value("lang"), QVariant("O'zbekcha"));
    EXPECT_EQ(stored.value("rcAuto"), QVariant(true));
    // The state has to hold the same map as the store, or other screens would work with older
    // settings.
    EXPECT_EQ(state->uiSettings, stored);
    EXPECT_EQ(read(QStringLiteral("cafes/cafeA")).value("code").toString(), "123456") << "merged into the venue";

    // Opened again, the page shows what was saved.
    delete screen;
    // The page refuses a second layout while the old one is there. Its deletion is deferred, so
    // settle() must run before open().
    registerPage->layout()->deleteLater();
    settle();
    open();
    EXPECT_TRUE(toggle(QStringLiteral("Суммы налогов"))->isOn());
    EXPECT_TRUE(toggle(QStringLiteral("Работать с доставкой"))->isOn());
}

TEST_F(SettingsScreenTest, TheCompanyIsStoredTrimmedAndABlankNameIsRefused)
{
    bind();
    open();
    EXPECT_EQ(shownNamed<QLineEdit>(screen, QStringLiteral("companyName"))->text(), QStringLiteral("Kafe"));
    EXPECT_EQ(valueOf(screen, QStringLiteral("ID заведения")), QStringLiteral("cafeA"));

    // A refused name leaves the state as it was: "Kafe" stays.
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("companyName")), QStringLiteral("   "));
    ASSERT_TRUE(press(card(QStringLiteral("🏠 Компания")), QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Название не может быть пустым"));
    EXPECT_EQ(state->cafeInfo.value("name").toString(), QStringLiteral("Kafe"));

    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("companyName")), QStringLiteral("  Чайхана №1 "));
    auto* preview = screen->findChild<ReceiptPreview*>();
    ASSERT_NE(preview, nullptr);
    // The preview shows the text exactly as typed, spaces included. Trimming happens only on
    // saving, as the stored name below shows.
    EXPECT_EQ(preview->lines().first().text, QStringLiteral("  Чайхана №1 ")) << "the header follows before any save";
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("companyAddress")), QStringLiteral("   "));
    ASSERT_TRUE(press(card(QStringLiteral("🏠 Компания")), QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Компания — настройки сохранены"));
    settle();
    const QVariantMap venue = read(QStringLiteral("cafes/cafeA"));
    EXPECT_EQ(venue.value("name").toString(), QStringLiteral("Чайхана №1"));
    // Unlike the name, the address may be blank: spaces are stored as an empty text and do not
    // block the save.
    EXPECT_EQ(venue.value("address").toString(), QString());
    EXPECT_FALSE(venue.contains("uiSettings")) << "the company button stores only the company";
}

TEST_F(SettingsScreenTest, CashShiftsApplyAtOnceOnEveryTap)
{
    bind();
    open();
    ASSERT_TRUE(state->cashShiftsEnabled);
    // No save button is involved: the state changes within the tap and the store follows after
    // settling.
    flip(QStringLiteral("Кассовые смены"));
    EXPECT_FALSE(state->cashShiftsEnabled);
    EXPECT_EQ(toastText(), QStringLiteral("Настройка «Кассовые смены» применена к разделу «Финансы»"));
    settle();
    EXPECT_EQ(read(QStringLiteral("cafes/cafeA")).value("cashShiftsEnabled"), QVariant(false));
    state->setCashShifts(true);  // from another screen: the switch follows
    settle();
    EXPECT_TRUE(toggle(QStringLiteral("Кассовые смены"))->isOn());
    // Switching off again right after the outside change shows that the tap starts from the
    // followed position and not from the one last set by hand.
    flip(QStringLiteral("Кассовые смены"));
    EXPECT_FALSE(state->cashShiftsEnabled);
    EXPECT_FALSE(toggle(QStringLiteral("Кассовые смены"))->isOn());
}

TEST_F(SettingsScreenTest, TheSearchShowsTheMatchingCardsOnly)
{
    open();
    // The cases cover a part of a word in lower case, capitals with spaces around them that match
    // two cards, a query without results and an empty one. They run on one open page, so the last
    // case also proves that the cards hidden before come back.
    const struct {
        const char* query;
        QStringList cards;
    } cases[] = {{"wi", {"🧾 Чек"}},
                 {" НАЛОГ ", {"🗂 Администрирование", "🧾 Чек"}},
                 {"курьер", {"🛵 Доставка"}},
                 {"zzz", {}},
                 {"", {"🏠 Компания", "🕐 Общие", "🗂 Администрирование", "🧾 Заказы", "🛵 Доставка", "🔒 Безопасность", "🧾 Чек"}}};
    for (const auto& c : cases) {
        typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("settingsSearch")), QString::fromUtf8(c.query));
        EXPECT_EQ(shownCards(), c.cards) << c.query;
    }
}

TEST_F(SettingsScreenTest, SourcesAndPaymentMethodsAreAddedToThePage)
{
    bind();
    open();
    QWidget* orders = card(QStringLiteral("🧾 Заказы"));
    ASSERT_TRUE(press(orders, QStringLiteral("Добавить свой метод")));
    // Kept to compare with the top route after the refused tap: the same pointer means that the
    // sheet was neither closed nor replaced.
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    shootWindow(QStringLiteral("payment_method_sheet.png"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Добавить")));
    EXPECT_EQ(topRoute(), sheet) << "a blank name does nothing";
    // The spaces around the name must be gone both in the toast and in the list of methods.
    typeInto(shownNamed<QLineEdit>(sheet, QStringLiteral("methodName")), QStringLiteral("  Uzum  "));
    ASSERT_TRUE(press(sheet, QStringLiteral("Добавить")));
    EXPECT_EQ(toastText(), QStringLiteral("Метод «Uzum» добавлен"));
    ASSERT_TRUE(press(orders, QStringLiteral("Добавить свой метод")));
    // A ready-made method is added by this single tap, which closes the sheet as well; no name and
    // no "Добавить" are needed.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Click")));
    EXPECT_EQ(screen->state().payMethods, QStringList({"Наличными", "Карточкой", "Uzum", "Click"}));
    EXPECT_EQ(openRoutes(), 0);

    ASSERT_TRUE(press(orders, QStringLiteral("Добавить источник")));
    EXPECT_EQ(toastText(), QStringLiteral("Источник добавлен"));
    ASSERT_TRUE(press(orders, QStringLiteral("Добавить источник")));
    // Two sources were added, so the page starts with four. The new ones go to the end: the second
    // is at index 5, is numbered 2 and is switched on from the start.
    ASSERT_EQ(screen->state().sources.size(), 6);
    EXPECT_EQ(screen->state().sources[5].value("name").toString(), QStringLiteral("Агрегатор №2"));
    EXPECT_TRUE(toggle(QStringLiteral("Агрегатор №2"))->isOn());
    flip(QStringLiteral("Навынос"));
    // Up to here the changes live only in the page's own state. The save below writes them to the
    // venue.
    EXPECT_FALSE(screen->state().sources[1].value("on").toBool());

    ASSERT_TRUE(press(orders, QStringLiteral("Сохранить")));
    settle();
    EXPECT_EQ(storedUiSettings().value("payMethods").toStringList(), QStringList({"Наличными", "Карточкой", "Uzum", "Click"}));
    EXPECT_EQ(storedUiSettings().value("sources").toList().size(), 6);
}

TEST_F(SettingsScreenTest, TheReceiptPreviewFollowsTheSwitchesAndFields)
{
    // The clock is set before the page opens, because the preview takes its date from it.
    clock = QDateTime(QDate(2027, 3, 5), QTime(10, 0));
    open();
    auto* preview = screen->findChild<ReceiptPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->lines().at(2).amount, QStringLiteral("05.03.2027"));
    EXPECT_EQ(shownNamed<QLineEdit>(screen, QStringLiteral("wifiName")), nullptr) << "hidden while Wi-Fi is off";
    flip(QStringLiteral("Wi-Fi для гостей"));
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("wifiPass")), QStringLiteral("plov2027"));
    // With the network name still empty the line shows a dash in its place, and the password
    // appears as it is typed.
    EXPECT_TRUE(preview->lines().contains({ReceiptPreviewLine::Kind::Note, QStringLiteral("📶 Wi-Fi: — · plov2027")}));
    flip(QStringLiteral("Адрес заведения"));
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("rcZip")), QStringLiteral("140100"));
    // Only the postcode has been typed, and it is not part of this line. City, street and phone
    // are empty, so just the separators between them remain.
    EXPECT_TRUE(preview->lines().contains({ReceiptPreviewLine::Kind::Note, QStringLiteral(",  · ")}));
    // Switched off and then on again, so the full comparison at the end includes the receipt
    // number.
    flip(QStringLiteral("Номер чека"));
    EXPECT_NE(preview->lines().at(2).text, QStringLiteral("Чек №42"));
    flip(QStringLiteral("Номер чека"));
    flip(QStringLiteral("Комментарий к чеку"));
    flip(QStringLiteral("Суммы налогов"));
    flip(QStringLiteral("Телефон и адрес клиента"));
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("rcCity")), QStringLiteral("Самарканд"));
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("rcStreet")), QStringLiteral("ул. Регистан, 5"));
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("rcPhone")), QStringLiteral("+998 66 233-00-00"));
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("wifiName")), QStringLiteral("Cafe"));
    // The preview is updated piece by piece as the fields change. Comparing it with lines built
    // afresh from the same state catches a switch or field that fails to refresh it.
    EXPECT_EQ(preview->lines(), receiptPreviewLines(screen->state(), QDate(2027, 3, 5)));
    shootCard(QStringLiteral("🧾 Чек"), QStringLiteral("receipt_card.png"));
}

// The phone of the receipt's address is drawn whole in its field, from its "+" to its last digit.
TEST_F(SettingsScreenTest, TheReceiptPhoneFieldShowsTheWholeNumber)
{
    open();
    flip(QStringLiteral("Адрес заведения"));
    QLineEdit* phone = shownNamed<QLineEdit>(screen, QStringLiteral("rcPhone"));
    ASSERT_NE(phone, nullptr);
    typeInto(phone, QStringLiteral("+998 66 233-00-00"));
    // Checked in a wide window and in a narrow one, where the field has less room.
    for (const int width : {1366, 600}) {
        SCOPED_TRACE(width);
        window->resize(width, 900);
        // Without focus there is no text cursor to be mistaken for ink. Putting the position at 0
        // scrolls a long text back to its start, so a field that is too narrow would lose the last
        // digits.
        phone->clearFocus();
        phone->setCursorPosition(0);
        testsupport::drainEvents();
        const QImage face = phone->grab().toImage();
        // The background is sampled near the top edge, above the text, so the check does not
        // depend on a fixed theme colour.
        const QColor paper = face.pixelColor(face.width() / 2, 3);
        int first = -1, last = -1;
        // Columns are scanned from left to right, so first keeps the leftmost column with ink and
        // last ends at the rightmost. The outer pixels are skipped to leave the frame out.
        for (int x = 3; x < face.width() - 3; ++x)
            for (int y = 4; y < face.height() - 4; ++y) {
                const QColor c = face.pixelColor(x, y);
                // The three channel differences are added up, and only a sum above 120 counts as
                // ink, so faint smoothing at the edge of a glyph is ignored.
                if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > 120) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        // The advance width includes the small blank margins of the outer glyphs, hence the 4 px
        // of tolerance. With no ink found, last - first + 1 is -1 + 1 + 1 = 1 and the check fails
        // as it should.
        const int needed = phone->fontMetrics().horizontalAdvance(phone->text());
        EXPECT_GE(last - first + 1, needed - 4) << "drawn from " << first << " to " << last << " of " << face.width();
        // Ink that reaches the right edge would mean a cut number, so at least a few pixels must
        // stay free there.
        EXPECT_LT(last, face.width() - 8);
    }
}

TEST_F(SettingsScreenTest, ThePrinterRowOpensThePickerWithTheSavedPrinter)
{
    // The printer is saved before the page opens, so the picker has an address to start from.
    connectPrinter();
    open();
    ASSERT_TRUE(press(card(QStringLiteral("🧾 Чек")), QStringLiteral("Wi-Fi принтер — найти и подключить")));
    // The picker may open a little after the tap, so the test waits for a route to appear.
    ASSERT_TRUE(testsupport::waitUntil([&] { return topRoute() != nullptr; }));
    settle();
    EXPECT_TRUE(texts(topRoute()).contains(QStringLiteral("Принтер чеков")));
    // Any field of the picker may hold the address; the check does not depend on the field's name
    // or place.
    bool prefilled = false;
    for (QLineEdit* edit : topRoute()->findChildren<QLineEdit*>())
        prefilled = prefilled || edit->text() == QStringLiteral("127.0.0.1");
    EXPECT_TRUE(prefilled) << "the address saved on this device";
}

TEST_F(SettingsScreenTest, ScreenshotsOfEveryCard)
{
    bind();
    open();
    shootWindow(QStringLiteral("settings_page.png"));
    // Naming std::pair in the first entry gives the list its element type; the plain braces after
    // it are converted to that type.
    for (const auto& [title, file] : {std::pair{"🏠 Компания", "company_card.png"}, {"🕐 Общие", "general_card.png"},
                                      {"🗂 Администрирование", "admin_card.png"}, {"🧾 Заказы", "orders_card.png"},
                                      {"🛵 Доставка", "delivery_card.png"}, {"🔒 Безопасность", "security_card.png"},
                                      {"🧾 Чек", "receipt_card_defaults.png"}})
        shootCard(QString::fromUtf8(title), QString::fromUtf8(file));
}

// --- The owner's password -------------------------------------------------------------------------

TEST_F(SettingsScreenTest, WithoutACloudProjectTheOwnersLocalPasswordIsChangedInASheet)
{
    // Both files lie in the fixture's own folder, so the account made here does not reach other
    // tests.
    auto* local = new EmbeddedAuthBackend(EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path()));
    accounts.reset(local);
    // Creating the account also signs it in, which is why its uid can be read from currentUser()
    // right after and written as the venue's owner.
    ASSERT_TRUE(testsupport::runTask(local->createUserWithEmailAndPassword(QStringLiteral("owner@cafe.uz"), QStringLiteral("secret1")))->ok());
    useAuth(local);
    bindOwnedBy(local->currentUser()->uid);
    open();
    EXPECT_FALSE(shownNamed<QLabel>(screen, QStringLiteral("ownerOnlyPassword")));
    ASSERT_TRUE(press(card(QStringLiteral("🔒 Безопасность")), QStringLiteral("Изменить")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr) << "no mail leaves the register: the sheet opens instead";
    EXPECT_TRUE(toastText().isEmpty()) << "nothing claims a link was sent";

    // Fills the three fields anew on each call and presses the button, so one sheet serves for
    // several attempts in a row.
    auto fill = [&](const QString& current, const QString& fresh, const QString& repeat) {
        typeInto(shownNamed<LabeledField>(sheet, QStringLiteral("currentPassword"))->lineEdit(), current);
        typeInto(shownNamed<LabeledField>(sheet, QStringLiteral("newPassword"))->lineEdit(), fresh);
        typeInto(shownNamed<LabeledField>(sheet, QStringLiteral("repeatPassword"))->lineEdit(), repeat);
        ASSERT_TRUE(press(sheet, QStringLiteral("Сменить пароль")));
    };
    // Error labels are named after their field with "Error" added. A hidden label reads as an
    // empty text, so "no error" needs no separate check.
    auto errorOf = [&](const QString& field) {
        auto* label = shownNamed<QLabel>(sheet, field + QStringLiteral("Error"));
        return label ? label->text() : QString();
    };
    // Five characters, one fewer than the minimum of six. The current password is right here, so
    // the length alone causes the refusal.
    fill(QStringLiteral("secret1"), QStringLiteral("new12"), QStringLiteral("new12"));
    EXPECT_EQ(errorOf(QStringLiteral("newPassword")), QStringLiteral("Не короче 6 символов"));
    fill(QStringLiteral("secret1"), QStringLiteral("newpass1"), QStringLiteral("newpass2"));
    EXPECT_EQ(errorOf(QStringLiteral("repeatPassword")), QStringLiteral("Пароли не совпадают"));
    shootWindow(QStringLiteral("password_sheet.png"));
    fill(QStringLiteral("wrong11"), QStringLiteral("newpass1"), QStringLiteral("newpass1"));
    // The length and repeat errors show straight after the press, but the current password is
    // checked by the backend, so this answer has to be waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !errorOf(QStringLiteral("currentPassword")).isEmpty(); }, 15000));
    EXPECT_EQ(errorOf(QStringLiteral("currentPassword")), QStringLiteral("Неверный текущий пароль"));
    // A wrong password leaves the sheet open, so the owner can try again.
    EXPECT_EQ(topRoute(), sheet);

    fill(QStringLiteral("secret1"), QStringLiteral("newpass1"), QStringLiteral("newpass1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Пароль администратора изменён"); }, 15000));
    settle();
    EXPECT_EQ(openRoutes(), 0);
    // Signing in again asks the backend itself: the old password must now be refused and the new
    // one accepted, whatever the toast claimed.
    local->signOut();
    EXPECT_EQ(testsupport::runTask(local->signInWithEmailAndPassword(QStringLiteral("owner@cafe.uz"), QStringLiteral("secret1")))->error.code,
              QStringLiteral("wrong-password"));
    EXPECT_TRUE(testsupport::runTask(local->signInWithEmailAndPassword(QStringLiteral("owner@cafe.uz"), QStringLiteral("newpass1")))->ok());
}

TEST_F(SettingsScreenTest, AResetMailThatFailsIsReportedAsAFailure)
{
    auto* cloud = new UnreachableCloudAuth;
    accounts.reset(cloud);
    useAuth(cloud);
    // The signed-in user has this same uid, so the row treats that user as the owner and offers
    // the change.
    bindOwnedBy(QStringLiteral("uid1"));
    open();
    // A different address is typed into the notification field, so a mix-up of the two would show
    // in resetAsked.
    typeInto(shownNamed<QLineEdit>(screen, QStringLiteral("notifyEmail")), QStringLiteral("alerts@cafe.uz"));
    ASSERT_TRUE(press(card(QStringLiteral("🔒 Безопасность")), QStringLiteral("Изменить")));
    // The mail is sent by a coroutine, so its failure can reach the toast after the tap has
    // returned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(cloud->resetAsked, QStringList({"owner@cafe.uz"})) << "the signed-in owner's address, not the notification one";
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Письмо не отправлено: "))) << toastText().toStdString();
    EXPECT_EQ(openRoutes(), 0);
}

// A manager signed in on the register: neither the reset mail nor the sheet acts on the manager's
// account under the owner's title.
TEST_F(SettingsScreenTest, WithAManagerSignedInThePasswordRowSaysOnlyTheOwnerChangesIt)
{
    auto* local = new EmbeddedAuthBackend(EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path()));
    accounts.reset(local);
    ASSERT_TRUE(testsupport::runTask(local->createUserWithEmailAndPassword(QStringLiteral("owner@cafe.uz"), QStringLiteral("secret1")))->ok());
    // The owner's uid is read before signing out. Creating the second account then leaves the
    // manager signed in, while the venue belongs to the owner.
    const QString ownerUid = local->currentUser()->uid;
    local->signOut();
    ASSERT_TRUE(testsupport::runTask(local->createUserWithEmailAndPassword(QStringLiteral("manager@cafe.uz"), QStringLiteral("secret2")))->ok());
    useAuth(local);
    bindOwnedBy(ownerUid);
    open();
    auto* note = shownNamed<QLabel>(screen, QStringLiteral("ownerOnlyPassword"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Пароль меняет только владелец"));
    // The note takes the button's place, so the tap must find nothing to press.
    EXPECT_FALSE(press(card(QStringLiteral("🔒 Безопасность")), QStringLiteral("Изменить")));
    save(card(QStringLiteral("🔒 Безопасность"))->grab(), QStringLiteral("password_row_manager.png"));

    // Reached anyway, the change opens nothing and changes nobody's password.
    changeOwnerPassword(screen, *state);
    settle();
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Пароль меняет только владелец"));
    // The manager's own password still works, so the refused change did not touch the account that
    // is signed in.
    EXPECT_TRUE(testsupport::runTask(local->signInWithEmailAndPassword(QStringLiteral("manager@cafe.uz"), QStringLiteral("secret2")))->ok());
}

TEST_F(SettingsScreenTest, WithAManagerSignedInNoResetMailGoesOut)
{
    auto* cloud = new UnreachableCloudAuth;  // signed in as "uid1"
    accounts.reset(cloud);
    useAuth(cloud);
    // The backend reports "uid1", so an owner with another uid makes the signed-in user a stranger
    // to the password row.
    bindOwnedBy(QStringLiteral("owner-uid"));
    open();
    EXPECT_NE(shownNamed<QLabel>(screen, QStringLiteral("ownerOnlyPassword")), nullptr);
    // Called directly, because the row offers no button here. The function has to check the owner
    // itself and not rely on the page hiding the way in.
    changeOwnerPassword(screen, *state);
    settle();
    EXPECT_TRUE(cloud->resetAsked.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("Пароль меняет только владелец"));
}

// Repeats the reset with a real cloud backend against a local Auth emulator, and is skipped where
// none is configured.
class SettingsAuthEmulator : public SettingsScreenTest {
public:
    void SetUp() override
    {
        // The skip returns before the base is set up. Googletest then leaves out the test body but
        // still calls TearDown(), which therefore has to cope with members that were never filled.
        if (qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST"))
            GTEST_SKIP() << "FIREBASE_AUTH_EMULATOR_HOST is not set: start the Auth emulator (scripts/emulators/auth.sh)";
        SettingsScreenTest::SetUp();
    }
};

TEST_F(SettingsAuthEmulator, TheResetMailGoesToTheSignedInOwner)
{
    auto* cloud = new CloudAuthBackend(CloudAuthBackend::optionsFor(QStringLiteral("fake-api-key"), QStringLiteral("demo-tolmaro"), dir.path()));
    accounts.reset(cloud);
    // Twelve random hex digits make the address new on each run, since the emulator may still hold
    // accounts from earlier runs.
    const QString email = QStringLiteral("owner-%1@cafe.uz").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // The result is empty when the task does not finish within 15 seconds, so it is tested before
    // the answer inside it is read.
    const auto created = testsupport::runTask(cloud->createUserWithEmailAndPassword(email, QStringLiteral("secret1")), 15000);
    ASSERT_TRUE(created && created->ok()) << (created ? created->error.code.toStdString() : "timeout");
    useAuth(cloud);
    bindOwnedBy(cloud->currentUser()->uid);
    open();
    ASSERT_TRUE(press(card(QStringLiteral("🔒 Безопасность")), QStringLiteral("Изменить")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); }, 15000));
    EXPECT_EQ(toastText(), QStringLiteral("Ссылка для смены пароля отправлена на ") + email);
}

}  // namespace
