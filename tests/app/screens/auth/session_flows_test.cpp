// The sign-in flows of AppState on the embedded store and the local accounts.
#include "tests/app/screens/auth/session_fixture.h"

#include "app/data/serializers.h"

#include <QRegularExpression>
#include <QSettings>

using namespace sessiontest;

namespace {

// Runs AppState's session calls against the embedded store and the local accounts, without
// widgets, and compares the state's fields, the stored documents and the preferences file.
// Failures are staged in HeldStore, which refuses or holds chosen reads and writes, while db()
// goes round it straight to the embedded store to prepare and read documents. Time limits pass
// only when a test calls timers.fire(), and a restart is a new state over the same files. A task
// kept in a variable instead of being passed to run() is one that stays open while the test
// changes something around it.
class SessionFlows : public SessionFixture {};

TEST_F(SessionFlows, RegistrationCreatesTheVenueAndBindsIt)
{
    const QString cafeId = registerVenue(*state);
    ASSERT_FALSE(cafeId.isEmpty());
    EXPECT_TRUE(state->isFirestore());
    EXPECT_FALSE(state->authBusy);
    EXPECT_FALSE(state->authError);
    EXPECT_EQ(read("cafes/" + cafeId).value("name").toString(), "Кофейня");
    ASSERT_TRUE(state->currentEmployee);
    EXPECT_EQ(state->currentEmployee->role, "Владелец");
    EXPECT_TRUE(state->currentEmployee->matchesPin("1234"));
    // The sign-in time reaches the owner's employee document as "dd.MM HH:mm".
    const QString employeePath = "cafes/" + cafeId + "/employees/" + *state->currentEmployee->uid;
    // Polled because the field may reach the document after registerCafe() has returned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return read(employeePath).contains("lastLogin"); }));
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d \\d\\d:\\d\\d$")
                    .match(read(employeePath).value("lastLogin").toString())
                    .hasMatch());
    // With this flag set, a later restore without a user waits 15 seconds instead of 3.
    EXPECT_TRUE(QSettings(preferencesFile(), QSettings::IniFormat).value("auth.wasSignedIn").toBool());
    // A second registration with the same address is refused by the accounts.
    finish(state->logout());
    // The password is the right one, so the refusal comes from the address belonging to a finished
    // registration.
    const auto again = run(state->registerCafe("Другое", "owner@cafe.uz", "Имя", "secret1", "1234"));
    EXPECT_FALSE(again);
    EXPECT_EQ(state->authError, "E-mail уже зарегистрирован");
}

TEST_F(SessionFlows, RegistrationInputIsCheckedBeforeAnyAccountIsMade)
{
    struct Case {
        QString cafe, email, owner, password, pin, error;
    };
    // One field is wrong in each row: a name of one space counts as empty, five characters are one
    // too few, and "12a4" has four characters but not four digits.
    const Case cases[] = {
        {" ", "a@b.uz", "Имя", "secret1", "1234", "Заполните поля (пароль ≥ 6 символов)"},
        {"Кафе", "a@b.uz", "Имя", "12345", "1234", "Заполните поля (пароль ≥ 6 символов)"},
        {"Кафе", "a@b.uz", "Имя", "123456", "12a4", "PIN — ровно 4 цифры"},
        {"Кафе", "a@b.uz", "Имя", "123456", "", "PIN — ровно 4 цифры"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        EXPECT_FALSE(run(state->registerCafe(c.cafe, c.email, c.owner, c.password, c.pin)));
        EXPECT_EQ(state->authError, c.error);
        // An early refusal must release the busy flag too, or the state would look as if a call
        // were still running.
        EXPECT_FALSE(state->authBusy);
        EXPECT_FALSE(accounts->currentUser());
    }
    // Six characters are enough.
    EXPECT_TRUE(run(state->registerCafe("Кафе", "a@b.uz", "Имя", "123456", "1234")));
}

TEST_F(SessionFlows, OwnerSignInMapsWrongPasswordAndAcceptsSpacesAroundTheEMail)
{
    registerVenue(*state);
    finish(state->logout());
    EXPECT_FALSE(state->isFirestore());
    EXPECT_FALSE(state->cafeId);

    EXPECT_FALSE(run(state->loginByEmail("owner@cafe.uz", "wrong!")));
    EXPECT_EQ(state->authError, "Неверный логин или пароль");
    EXPECT_FALSE(state->authBusy);
    // The two spaces count as no login at all, and this answer replaces the error left by the
    // attempt above.
    EXPECT_FALSE(run(state->loginByEmail("  ", "x")));
    EXPECT_EQ(state->authError, "Введите логин и пароль");

    EXPECT_EQ(run(state->loginByEmail("  owner@cafe.uz ", "secret1")), std::optional<QString>("Дилноза"));
    EXPECT_TRUE(state->isFirestore());
    EXPECT_FALSE(state->authError);
}

TEST_F(SessionFlows, StaffSignInFindsTheVenueByItsCode)
{
    const QString cafeId = registerVenue(*state);
    // Read before logout(), which empties the code in `cafeInfo`.
    const QString code = state->cafeInfo.value("code").toString();
    ASSERT_EQ(code.size(), 6);
    finish(state->logout());

    // A staff account and its active employee record, as the back office creates them.
    const auto staff = run(accounts->createUserWithEmailAndPassword(AuthService::employeeEmail("aziz", cafeId), "kassa1"));
    ASSERT_TRUE(staff.ok());
    accounts->signOut();
    Employee cashier;
    cashier.id = 2;
    cashier.name = "Азиз";
    cashier.role = "Кассир";
    cashier.uid = staff.value.user->uid;
    cashier.login = "aziz";
    // The record is stored under the account's uid, which ties the employee to the account. It is
    // written through db(), as no state is bound now.
    ASSERT_TRUE(run(db().document("cafes/" + cafeId + "/employees/" + *cashier.uid).set(employeeToMap(cashier))).ok());

    // An unknown code ends the attempt before any account is signed in, although the login and
    // password are right.
    EXPECT_FALSE(run(state->loginByStaffCode("aziz", "000000", "kassa1")));
    EXPECT_EQ(state->authError, "Заведение с кодом 000000 не найдено");
    EXPECT_FALSE(accounts->currentUser());
    EXPECT_FALSE(run(state->loginByStaffCode("aziz", code, "wrong1")));
    EXPECT_EQ(state->authError, "Неверный логин или пароль");
    EXPECT_FALSE(run(state->loginByStaffCode("", code, "kassa1")));
    EXPECT_EQ(state->authError, "Заполните логин, код заведения и пароль");

    // Spaces and capitals in the login do not matter: " Aziz " reaches the account made for
    // "aziz".
    EXPECT_EQ(run(state->loginByStaffCode(" Aziz ", code, "kassa1")), std::optional<QString>("Азиз"));
    EXPECT_EQ(state->cafeId, cafeId);
    EXPECT_TRUE(state->isFirestore());

    // An inactive record: the sign-in succeeds, the binding refuses and signs out again.
    finish(state->logout());
    cashier.active = false;
    ASSERT_TRUE(run(db().document("cafes/" + cafeId + "/employees/" + *cashier.uid).set(employeeToMap(cashier))).ok());
    EXPECT_FALSE(run(state->loginByStaffCode("aziz", code, "kassa1")));
    EXPECT_EQ(state->authError, "Кафе не найдено или доступ отключён");
    EXPECT_FALSE(accounts->currentUser());
    EXPECT_FALSE(state->isFirestore());
}

TEST_F(SessionFlows, RestoreAfterRestartBindsWithoutSignIn)
{
    const QString cafeId = registerVenue(*state);
    // The state goes before the accounts object it points to is replaced. There is no logout()
    // here, so the session file still names the user.
    state.reset();

    // The next start: new accounts object and state over the same files.
    accounts = makeAccounts();
    state = makeState();
    // A new state counts as restoring from the start, before restoreSession() is called.
    ASSERT_TRUE(state->restoring);
    finish(state->restoreSession());
    EXPECT_FALSE(state->restoring);
    EXPECT_TRUE(state->isFirestore());
    EXPECT_EQ(state->cafeId, cafeId);
    EXPECT_FALSE(state->authError);
    // The list holds the registration's waits as well as the restore's. An entry of 3 or 15
    // seconds would mean that the restore had waited for a user to appear.
    for (auto waited : timers.requested)
        EXPECT_EQ(waited, std::chrono::milliseconds(25000)) << "a signed-in user needs no wait for the stream";
}

TEST_F(SessionFlows, RestoreWithoutUserWaitsThreeOrFifteenSeconds)
{
    // First start on a device: the short wait, then the sign-in screen.
    auto restore = state->restoreSession();
    ASSERT_TRUE(timers.waitForPending());
    EXPECT_EQ(timers.requested.back(), std::chrono::milliseconds(3000));
    timers.fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->restoring; }));
    EXPECT_FALSE(state->isFirestore());
    EXPECT_FALSE(state->authError);

    // A device that was signed in waits longer, and forgets the flag when nobody comes.
    QSettings(preferencesFile(), QSettings::IniFormat).setValue("auth.wasSignedIn", true);
    // `restoring` has already ended in the old state; a new one begins with it set, as at a
    // program start.
    state = makeState();
    auto second = state->restoreSession();
    ASSERT_TRUE(timers.waitForPending());
    EXPECT_EQ(timers.requested.back(), std::chrono::milliseconds(15000));
    timers.fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->restoring; }));
    EXPECT_FALSE(QSettings(preferencesFile(), QSettings::IniFormat).value("auth.wasSignedIn").toBool());
}

TEST_F(SessionFlows, PinSignInTakesTheFirstActiveMatch)
{
    // With no venue bound there is no employees list to search, and this is the one PIN refusal
    // here that sets an error.
    EXPECT_FALSE(state->loginByPin("1234"));
    EXPECT_EQ(state->authError, "Сначала войдите по e-mail");

    registerVenue(*state);
    state->lock();
    EXPECT_FALSE(state->currentEmployee);
    EXPECT_TRUE(state->isFirestore()) << "locking keeps the venue bound";

    Employee inactive;
    inactive.id = 7;
    inactive.name = "Ушёл";
    inactive.active = false;
    inactive.setPin("5555");
    Employee first;
    first.id = 8;
    first.name = "Первый";
    first.setPin("4321");
    // The copy takes the PIN along, so ids 8 and 9 both answer to 4321 and only their order in the
    // list decides.
    Employee second = first;
    second.id = 9;
    second.name = "Второй";
    // The right side is built before the assignment, so value(0) is still the owner, who moves to
    // the end. The listeners stay live: an event loop turn between here and the checks could let a
    // snapshot replace this list.
    state->employees = {inactive, first, second, state->employees.value(0)};
    // Cleared so that the check below proves that a PIN without an active match sets no error of
    // its own.
    state->authError.reset();

    // This PIN does belong to a record, but an inactive one, so it is refused like the unknown
    // 0000.
    EXPECT_FALSE(state->loginByPin("5555"));
    EXPECT_FALSE(state->loginByPin("0000"));
    EXPECT_FALSE(state->authError);
    EXPECT_EQ(state->loginByPin("4321"), std::optional<QString>("Первый"));
    EXPECT_EQ(state->currentEmployee->id, 8);
    EXPECT_EQ(state->loginByPin("1234"), std::optional<QString>("Дилноза"));
}

TEST_F(SessionFlows, LogoutUnbindsAndSignsOut)
{
    registerVenue(*state);
    // Without this, the zero after logout() would prove nothing.
    ASSERT_GT(store->liveListeners, 0);
    finish(state->logout());
    EXPECT_FALSE(state->isFirestore());
    EXPECT_FALSE(state->cafeId);
    EXPECT_FALSE(state->currentEmployee);
    EXPECT_FALSE(accounts->currentUser());
    EXPECT_EQ(store->liveListeners, 0);
    // After a deliberate sign-out the next start has nobody to expect and uses the short wait
    // again.
    EXPECT_FALSE(QSettings(preferencesFile(), QSettings::IniFormat).value("auth.wasSignedIn").toBool());
    // The venue's information goes with it: the next venue never shows this one's name or code.
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Моё заведение");
    EXPECT_EQ(state->cafeInfo.value("code").toString(), "");
    EXPECT_EQ(state->cafeInfo.value("spot").toString(), "");
}

// A registration that fails after the account exists leaves an owner without a venue: signing in
// says how to finish, and registering again with the same e-mail and password creates the venue.
TEST_F(SessionFlows, ARegistrationStoppedAfterTheAccountIsCompletedByRegisteringAgain)
{
    struct Case {
        const char* name;
        QString refusedWrites;
    };
    for (const Case& c : {Case{"owner document not written", "owners/"}, Case{"venue not written", "cafes/"}}) {
        SCOPED_TRACE(c.name);
        const QString email = QStringLiteral("%1@cafe.uz").arg(c.refusedWrites.chopped(1));
        // HeldStore refuses a whole commit when one of its writes lies under this prefix, so
        // nothing from that commit is stored.
        store->refuseWritesUnder = c.refusedWrites;
        EXPECT_FALSE(run(state->registerCafe("Кофейня", email, "Дилноза", "secret1", "1234")));
        EXPECT_EQ(state->authError, "Не удалось создать заведение. Проверьте соединение.");
        EXPECT_FALSE(state->isFirestore());
        store->refuseWritesUnder.clear();
        finish(state->logout());

        // Signing in does not bind a venue that does not exist, and says what to do.
        EXPECT_FALSE(run(state->loginByEmail(email, "secret1")));
        ASSERT_TRUE(state->authError);
        EXPECT_TRUE(state->authError->startsWith("Регистрация не завершена")) << state->authError->toStdString();
        EXPECT_FALSE(state->isFirestore());
        // The password was right, so the account was signed in for a moment; refusing to bind has
        // to sign it out again.
        EXPECT_FALSE(accounts->currentUser());

        // Another password does not take the account over.
        EXPECT_FALSE(run(state->registerCafe("Чужое", email, "Имя", "other12", "4321")));
        EXPECT_EQ(state->authError, "E-mail уже зарегистрирован");
        EXPECT_FALSE(accounts->currentUser());

        // The same call as the first one now finds the account, accepts its password and creates
        // what was not written.
        EXPECT_EQ(run(state->registerCafe("Кофейня", email, "Дилноза", "secret1", "1234")),
                  std::optional<QString>("Дилноза"))
            << state->authError.value_or("").toStdString();
        ASSERT_TRUE(state->isFirestore());
        EXPECT_EQ(read("cafes/" + *state->cafeId).value("name").toString(), "Кофейня");
        // The owner's document has to name the venue, so that the account and the venue stay
        // linked after this session.
        EXPECT_EQ(read("owners/" + accounts->currentUser()->uid).value("cafeId").toString(), *state->cafeId);
        ASSERT_TRUE(state->currentEmployee);
        // The PIN is the one from the completing call, not the 4321 of the refused attempt.
        EXPECT_TRUE(state->currentEmployee->matchesPin("1234"));

        // A finished registration keeps its address taken, even with the right password.
        finish(state->logout());
        EXPECT_FALSE(run(state->registerCafe("Третье", email, "Дилноза", "secret1", "1234")));
        EXPECT_EQ(state->authError, "E-mail уже зарегистрирован");
        EXPECT_FALSE(accounts->currentUser());
    }
}

// A venue that cannot be read leaves nothing bound, whichever way in was taken.
TEST_F(SessionFlows, AVenueThatCannotBeReadLeavesTheSessionUnbound)
{
    const QString cafeId = registerVenue(*state);
    finish(state->logout());
    // Only this venue's documents become unreadable; the account itself can still sign in.
    store->refuseReadsUnder = "cafes/" + cafeId;
    // Captures by reference, so after `state` is replaced below it examines the new one.
    const auto unbound = [&] {
        EXPECT_EQ(state->authError, "Не удалось загрузить данные. Проверьте соединение.");
        EXPECT_FALSE(state->isFirestore());
        EXPECT_FALSE(state->cafeId);
        EXPECT_FALSE(state->currentEmployee);
        EXPECT_FALSE(state->repo().isBound());
        // A binding given up halfway must not leave listeners behind that would go on feeding the
        // state.
        EXPECT_EQ(store->liveListeners, 0);
    };
    {
        SCOPED_TRACE("sign-in");
        EXPECT_FALSE(run(state->loginByEmail("owner@cafe.uz", "secret1")));
        unbound();
    }
    {
        SCOPED_TRACE("restore at start");
        // Unlike a venue that was never created, a failed read keeps the account signed in, and
        // the restore below needs that user.
        ASSERT_TRUE(accounts->currentUser());
        state = makeState();
        finish(state->restoreSession());
        unbound();
    }
    // Once the venue can be read, the same sign-in binds it.
    store->refuseReadsUnder.clear();
    EXPECT_EQ(run(state->loginByEmail("owner@cafe.uz", "secret1")), std::optional<QString>("Дилноза"));
    EXPECT_TRUE(state->isFirestore());
}

// Offline, a staff-code claim (a create-only write) and the owner's venue write-back wait for the
// server: the binding does not wait for them, and they complete when the connection returns.
TEST_F(SessionFlows, BindingOfflineWaitsNeitherForTheStaffCodeNorForTheOwnerWriteBack)
{
    const auto created = run(accounts->createUserWithEmailAndPassword("owner@cafe.uz", "secret1"));
    ASSERT_TRUE(created.ok() && created.value.user);
    const QString uid = created.value.user->uid;
    accounts->signOut();
    // The owner's document has no cafeId and the venue has no code, so the sign-in finds both
    // still to be written.
    ASSERT_TRUE(run(db().document("owners/" + uid).set({{"name", "Дилноза"}, {"email", "owner@cafe.uz"}})).ok());
    ASSERT_TRUE(run(db().document("cafes/cafeA").set({{"name", "Кафе"}, {"ownerUid", uid}})).ok());
    ASSERT_TRUE(run(db().document("cafes/cafeA/employees/" + uid).set({{"name", "Дилноза"}, {"role", "Владелец"}})).ok());

    // Writes under these prefixes hang until release(); the reads that the binding needs go
    // through.
    store->holdWritesUnder = {"cafeCodes/", "owners/"};
    EXPECT_EQ(run(state->loginByEmail("owner@cafe.uz", "secret1")), std::optional<QString>("Дилноза"))
        << state->authError.value_or("").toStdString();
    EXPECT_TRUE(state->isFirestore());
    EXPECT_EQ(state->cafeId, "cafeA");
    EXPECT_EQ(state->cafeInfo.value("code").toString(), "");
    // Before release() a waiting commit counts once, so two means that both writes were started
    // and are still open while the venue is already bound.
    EXPECT_GE(store->held, 2);

    store->release();
    // The code shows up in the state only after its claim has gone through, hence six characters
    // now and none above.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->cafeInfo.value("code").toString().size() == 6; }));
    EXPECT_EQ(read("cafes/cafeA").value("code").toString(), state->cafeInfo.value("code").toString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return read("owners/" + uid).value("cafeId").toString() == "cafeA"; }));
}

// An empty employees list opens the register without a PIN; an empty cache on a device that has
// not reached the server yet is no proof of that.
TEST_F(SessionFlows, OnlyAConfirmedEmptyEmployeesListCountsAsLoaded)
{
    struct Case {
        const char* name;
        bool fromCache;
        bool withEmployee;
        bool loaded;
    };
    // Only an empty list from the cache stays unconfirmed. A cached record is enough, since it
    // proves that the venue has employees and needs a PIN.
    const Case cases[] = {
        {"empty cache", true, false, false},
        {"cached record", true, true, true},
        {"empty from the server", false, false, true},
    };
    int venue = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own venue, cafe1 to cafe3, so the employee written for the second
        // does not show up in the third.
        const QString cafeId = QStringLiteral("cafe%1").arg(++venue);
        ASSERT_TRUE(run(db().document("cafes/" + cafeId).set({{"name", "Кафе"}})).ok());
        if (c.withEmployee) {
            ASSERT_TRUE(run(db().document("cafes/" + cafeId + "/employees/e1").set({{"name", "Анна"}, {"pin", "1234"}})).ok());
        }
        // HeldStore looks at this switch when a snapshot arrives, so it has to be set before
        // bootstrap() starts listening.
        store->snapshotsFromCache = c.fromCache;
        state = makeState();
        ASSERT_TRUE(run(state->repo().bootstrap(cafeId)).ok());
        EXPECT_EQ(state->employeesLoaded, c.loaded);
        EXPECT_EQ(state->employees.size(), c.withEmployee ? 1 : 0);
    }
}

TEST_F(SessionFlows, ALateBindingStillTakesEffectWhenNobodyRetried)
{
    registerVenue(*state);
    finish(state->logout());

    store->holding = true;
    auto attempt = state->loginByEmail("owner@cafe.uz", "secret1");
    // Both conditions matter: the read must be hanging and the time limit running, or fire() would
    // have nothing to end.
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->held > 0 && timers.pending > 0; }));
    timers.fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->authBusy; }));
    EXPECT_EQ(state->authError, "Сервер не отвечает. Проверьте интернет и попробуйте снова.");
    EXPECT_FALSE(state->isFirestore());

    // The time limit ended only the waiting call, not the binding behind it. When the held read
    // returns and no newer attempt has begun, the venue is bound after all.
    store->release();
    EXPECT_TRUE(testsupport::waitUntil([&] { return state->isFirestore(); }));
}

TEST_F(SessionFlows, ALateBindingDoesNotJoinARetry)
{
    registerVenue(*state);
    finish(state->logout());

    // The first attempt hangs in its binding until its time limit passes.
    store->holding = true;
    auto first = state->loginByEmail("owner@cafe.uz", "secret1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->held > 0 && timers.pending > 0; }));
    timers.fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->authBusy; }));

    // The retry binds; then the first attempt's read comes back late.
    store->holding = false;
    EXPECT_TRUE(run(state->loginByEmail("owner@cafe.uz", "secret1")));
    ASSERT_TRUE(state->isFirestore());
    // Taken after the retry has bound. isFirestore() is true whether or not the late attempt joins
    // in, so only a higher count would reveal a second binding.
    const int listeners = store->liveListeners;
    store->release();
    testsupport::drainEvents(50);
    // The condition never holds; the call just keeps events running for 200 ms, so that a late
    // binding has time to show itself.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(store->liveListeners, listeners);
    EXPECT_TRUE(state->isFirestore());
}

TEST_F(SessionFlows, DeviceSwitchesLiveInThePreferencesAndAreCopiedToTheVenue)
{
    // Unbound: stored locally only.
    state->setHourlyRentEnabled(false);
    testsupport::drainEvents();
    // The default passed here is true, so a key that was never written fails the check.
    EXPECT_FALSE(QSettings(preferencesFile(), QSettings::IniFormat).value("kassa.hourlyRent", true).toBool());

    auto other = makeState();
    finish(other->loadKassaPrefs());
    EXPECT_FALSE(other->hourlyRentEnabled);
    // A switch that was never stored keeps its default, which is on.
    EXPECT_TRUE(other->askGuests);

    const QString cafeId = registerVenue(*state);
    state->setAskGuests(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return read("cafes/" + cafeId).contains("kassa"); }));
    const QVariantMap kassa = read("cafes/" + cafeId).value("kassa").toMap();
    // Set before the venue existed, this switch must still reach its copy. Comparing with
    // QVariant(false) also catches a missing key, which toBool() would turn into false.
    EXPECT_EQ(kassa.value("hourlyRent"), QVariant(false));
    EXPECT_EQ(kassa.value("askGuests"), QVariant(false));
}

TEST(SessionErrors, AuthErrorsBecomeRussianTexts)
{
    const QString layoutHint = "Неверный логин или пароль.\nЕсли данные точно верны — проверьте раскладку клавиатуры и "
                               "Caps Lock, либо войдите через веб-версию.";
    // An unknown address and a wrong password share one text, so the answer does not tell which it
    // was. The last two rows have codes without a text of their own: the error's message is shown,
    // or a general one if it is empty, with the code in brackets.
    const std::pair<AuthError, QString> cases[] = {
        {{"invalid-email", ""}, "Неверный e-mail"},
        {{"user-disabled", ""}, "Учётная запись отключена"},
        {{"user-not-found", ""}, "Неверный логин или пароль"},
        {{"wrong-password", ""}, "Неверный логин или пароль"},
        {{"invalid-credential", ""}, "Неверный логин или пароль"},
        {{"email-already-in-use", ""}, "E-mail уже зарегистрирован"},
        {{"weak-password", ""}, "Слишком простой пароль"},
        {{"network-request-failed", ""}, "Нет соединения с сетью"},
        {{"internal-error", ""}, layoutHint},
        {{"unknown-error", ""}, layoutHint},
        {{"too-many-requests", "Слишком много попыток"}, "Слишком много попыток [too-many-requests]"},
        {{"odd", ""}, "Ошибка авторизации [odd]"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(AppState::_mapAuthError(error), text) << error.code.toStdString();
}

TEST_F(SessionFlows, PasswordResetReturnsItsText)
{
    // The result is the text to show the user and not a sign of success: a missing address is
    // answered the same way, through the return value.
    EXPECT_EQ(run(state->resetPassword("  ")), std::optional<QString>("Введите e-mail"));
    // The local accounts send no mail: the answer says so instead of claiming a sent one.
    const auto answer = run(state->resetPassword("owner@cafe.uz"));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->startsWith("Письмо не отправлено")) << answer->toStdString();
    EXPECT_FALSE(state->authError);
}

}  // namespace
