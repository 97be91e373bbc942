// The staff screen over a real state on the embedded store, with the staff functions served
// locally over the embedded accounts: create a cashier, unlock the register with the cashier's
// PIN, edit and delete; positions, registers, sessions and tokens.
#include "app/screens/employees/employee_sheet.h"
#include "app/screens/employees/employees_screen.h"
#include "app/screens/employees/position_sheet.h"
#include "app/screens/employees/staff_widgets.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/theme.h"
#include "app/widgets/ui.h"
#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/auth/staff_email.h"
#include "cloud/functions/embedded_functions.h"
#include "tests/app/register/kassa_fixture.h"
#include "tests/app/screens/test_window.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Goes into both EmbeddedFunctions, which creates the staff accounts, and staffSignInEmail in
// signInCode. The two must get the same value, or a sign-in check would build another address than
// the account was created with.
const QString kDomain = QStringLiteral("staff.test");

// Each test starts with one venue, one signed-in owner who is also the current employee, and the
// screen shown in a window. Store, state, clock and the document helpers come from KassaFixture;
// this class adds the accounts, the functions and the window.
class EmployeesScreenTest : public KassaFixture {
public:
    // The steps build on each other: the functions need the auth backend and the store, the seeded
    // documents need the owner's uid, and the screen needs a state that is already bound to the
    // venue and has a current employee.
    void SetUp() override
    {
        // The program's fonts and palette, so the pictures show the page as users see it.
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(dir.isValid());
        store = openStore();
        ASSERT_TRUE(store);
        // The functions below and signInCode open this same accounts file, so an account created
        // or deleted by one is seen by the others.
        auth = std::make_unique<EmbeddedAuthBackend>(EmbeddedAuthBackend::accountsFile(dir.path()),
                                                     EmbeddedAuthBackend::sessionFile(dir.path()));
        functions = std::make_unique<EmbeddedFunctions>(EmbeddedAuthBackend::accountsFile(dir.path()), auth.get(),
                                                        store.get(), kDomain);
        // Creating the account also signs it in: the uid is read from currentUser right after,
        // with no separate sign-in call.
        auto created = testsupport::runTask(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1"));
        ASSERT_TRUE(created && created->ok());
        ownerUid = auth->currentUser()->uid;
        put("cafes/" + kVenue, {{"name", "Kafe"}, {"code", "123456"}, {"ownerUid", ownerUid}});
        // The document id is the account's uid, the same value as ownerUid of the venue. This ties
        // the sign-in, the venue's owner and the staff record together.
        put("cafes/" + kVenue + "/employees/" + ownerUid,
            {{"id", 1}, {"name", "Алия Каримова"}, {"role", "Владелец"}, {"uid", ownerUid}, {"active", true}});

        PlatformServices services;
        services.documents = store.get();
        services.auth = auth.get();
        services.functions = functions.get();
        state = std::make_unique<AppState>(services);
        // The state asks the fixture's clock for the time, so times follow what the test sets and
        // not the machine.
        state->setClock([this] { return clock; });
        state->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(3000));
        bind();
        // Confirms that the seeded owner has arrived before first() is called, which must not run
        // on an empty list.
        ASSERT_EQ(state->employees.size(), 1);
        // The screen acts on behalf of this person. An owner is needed here because the role and
        // deletion rules depend on who acts.
        state->currentEmployee = state->employees.first();

        window = std::make_unique<TestWindow>();
        screen = new EmployeesScreen(*state);
        window->setContent(screen);
        window->show();
        testsupport::drainEvents();
    }

    // The window goes first because its screen works on a reference to the state. The functions go
    // before the accounts, since they were given a raw pointer to them.
    void TearDown() override
    {
        window.reset();
        KassaFixture::TearDown();
        functions.reset();
        auth.reset();
    }

    // Gives an empty string when no toast is up, so a test can both compare the text and check
    // that nothing was said.
    QString toastText()
    {
        QWidget* toast = currentToast(window.get());
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("toastMessage")) : nullptr;
        return label ? label->text() : QString();
    }

    // Polls for up to two seconds for a visible child of type T and gives null on timeout. Without
    // a name any child of that type matches; if several are visible in one pass, the last one
    // found wins.
    template <class T>
    T* shown(const QString& name = {})
    {
        // A closed sheet stays hidden until it is deleted: only a visible one counts.
        T* found = nullptr;
        testsupport::waitUntil([&] {
            for (T* candidate : window->findChildren<T*>(name))
                if (candidate->isVisible())
                    found = candidate;
            return found != nullptr;
        }, 2000);
        return found;
    }

    // Finds a row by its accessible name, which is the person's or the position's name. Null means
    // no such row is shown now. The result is good until the next redraw, so look it up again
    // after redrawn().
    QWidget* rowOf(const QString& objectName, const QString& accessible)
    {
        // A redraw leaves the old rows hidden until they are deleted: only a shown one counts.
        for (QWidget* row : screen->findChildren<QWidget*>(objectName))
            if (row->accessibleName() == accessible && row->isVisibleTo(screen))
                return row;
        return nullptr;
    }

    // Lets queued work run, so that the list is rebuilt before a test looks at it. Row and label
    // pointers taken earlier should be fetched again afterwards.
    void redrawn() { testsupport::drainEvents(10); }

    // Works on the employees tab only: the same button opens a PositionSheet on the positions tab
    // and adds a register on the registers tab.
    EmployeeSheet* openNewEmployee()
    {
        screen->findChild<QAbstractButton*>("staffAdd")->click();
        return shown<EmployeeSheet>();
    }

    // setText alone does not emit textEdited, which Qt keeps for input by the user. Sending it by
    // hand runs the handlers that typing would, such as the one that clears a field's error.
    static void fill(staff::SheetField* field, const QString& text)
    {
        field->lineEdit()->setText(text);
        emit field->lineEdit()->textEdited(text);
    }

    // Goes through the real sheet and returns once the new person is in the state's list and the
    // toast is up. A failed ASSERT leaves this helper only, not the calling test, so callers check
    // the result with listed() where it matters.
    void createCashier(const QString& name, const QString& login, const QString& password, const QString& pin)
    {
        EmployeeSheet* sheet = openNewEmployee();
        ASSERT_TRUE(sheet);
        fill(sheet->nameField(), name);
        fill(sheet->loginField(), login);
        fill(sheet->passwordField(), password);
        fill(sheet->pinField(), pin);
        ASSERT_TRUE(sheet->roleBox()->pick("Официант"));
        // Counted before the click, so the wait below sees the list grow by one however soon the
        // creation finishes.
        const qsizetype before = state->employees.size();
        sheet->saveButton()->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return state->employees.size() == before + 1; }))
            << toastText().toStdString();
        // The toast follows once the sheet has closed.
        EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == "Сотрудник создан"; })) << toastText().toStdString();
        redrawn();
    }

    // Tries a staff login the way another device would. An empty result means the sign-in was
    // accepted, an error code means it was refused, and "no answer" means the task did not finish.
    QString signInCode(const QString& login, const QString& password)
    {
        // A backend of its own over the shared accounts, with a separate session file, so that the
        // trial sign-in does not replace the owner's session.
        EmbeddedAuthBackend other(EmbeddedAuthBackend::accountsFile(dir.path()),
                                  QDir(dir.path()).filePath("other_session.json"));
        auto result = testsupport::runTask(other.signInWithEmailAndPassword(staffSignInEmail(login, kVenue, kDomain), password));
        return result ? result->error.code : QStringLiteral("no answer");
    }

    // The pointer leads into the state's list and dies when the next snapshot refills it. Copy the
    // record, or take the needed value at once, before running more events.
    const Employee* listed(const QString& name)
    {
        for (const Employee& e : state->employees)
            if (e.name == name)
                return &e;
        return nullptr;
    }

    // Fails if the picture cannot be written, but compares it with nothing: the pictures are for
    // people to look at.
    void screenshot(const QString& name)
    {
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens/employees");
        QDir().mkpath(folder);
        ASSERT_TRUE(window->grab().save(folder + "/" + name + ".png"));
    }

    // Declared before the functions that point to it: members are destroyed in reverse order, so
    // the pointer would stay good even without the resets in TearDown.
    std::unique_ptr<EmbeddedAuthBackend> auth;
    std::unique_ptr<EmbeddedFunctions> functions;
    QString ownerUid;
    std::unique_ptr<TestWindow> window;
    // Handed to the window in SetUp and not deleted by this class; not to be used once the window
    // is reset.
    EmployeesScreen* screen = nullptr;
};

TEST_F(EmployeesScreenTest, CashierCreatedWithAPinUnlocksTheRegisterAndIsGoneAfterDeletion)
{
    createCashier("Бек Насыров", "bek", "secret22", "4321");
    ASSERT_TRUE(listed("Бек Насыров"));
    const Employee bek = *listed("Бек Насыров");  // the list is refilled by every snapshot
    EXPECT_EQ(bek.role, "Официант");
    EXPECT_TRUE(bek.pin.isEmpty());  // stored hashed
    EXPECT_TRUE(bek.pinHash.has_value());
    // The login and password work for a real sign-in, not just as fields of the staff record.
    EXPECT_EQ(signInCode("bek", "secret22"), "");
    ASSERT_TRUE(rowOf("employeeRow", "Бек Насыров"));

    KassaController& register1 = makeController(true);
    // The typed digits are matched against the stored hash, and the answer is the name of the
    // person they unlock for. Digits that belong to nobody give nullopt.
    EXPECT_EQ(register1.tryLogin("4321"), std::optional<QString>("Бек Насыров"));
    EXPECT_EQ(register1.tryLogin("1234"), std::nullopt);
    register1.lock();
    // The cashier's unlock made them the current employee; the owner takes the back office again.
    const Employee owner = *std::find_if(state->employees.cbegin(), state->employees.cend(),
                                         [](const Employee& e) { return e.name != "Бек Насыров"; });
    // With Бек still current, the deletion below would be a person deleting themselves, which the
    // deletion rules refuse.
    state->currentEmployee = owner;
    redrawn();

    // The button is looked up inside the row, because each row has a delete button with the same
    // object name.
    rowOf("employeeRow", "Бек Насыров")->findChild<QAbstractButton*>("deleteEmployee")->click();
    auto* confirm = shown<QAbstractButton>("confirmButton");
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !listed("Бек Насыров"); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == "Сотрудник удалён"; }));
    EXPECT_FALSE(exists("cafes/" + kVenue + "/employees/" + bek.uid.value_or("x")));
    // Deleting has to remove the account as well as the document: otherwise the person could still
    // sign in with the old password.
    EXPECT_NE(signInCode("bek", "secret22"), "");
    // The same register that accepted this PIN before must refuse it now, without being reopened.
    EXPECT_EQ(register1.tryLogin("4321"), std::nullopt);
}

// The sheet checks the name first, then the PIN, then login and password, and each save below gets
// one step further than the last.
TEST_F(EmployeesScreenTest, SheetRefusesBadInputInOrderAndCreatesOneAccountPerTap)
{
    createCashier("Вера", "vera", "secret33", "5555");
    EmployeeSheet* sheet = openNewEmployee();
    sheet->saveButton()->click();
    EXPECT_TRUE(sheet->nameField()->isErrored());
    // A missing name is marked on the field without a toast. The text may still be the one left
    // over from creating Вера, so both cases are accepted.
    EXPECT_TRUE(toastText().isEmpty() || toastText() == "Сотрудник создан");
    fill(sheet->nameField(), "Гуля");
    EXPECT_FALSE(sheet->nameField()->isErrored());
    fill(sheet->pinField(), "5555");  // Вера's PIN
    sheet->saveButton()->click();
    EXPECT_TRUE(sheet->pinField()->isErrored());
    EXPECT_EQ(toastText(), "PIN — 4 цифры, уникальный для каждого");
    fill(sheet->pinField(), "6666");
    fill(sheet->loginField(), "gulya");
    // Five characters, one short of the minimum of six. The value typed later has exactly six and
    // passes.
    fill(sheet->passwordField(), "12345");
    sheet->saveButton()->click();
    EXPECT_EQ(toastText(), "Укажите логин и пароль (мин. 6 символов)");
    fill(sheet->passwordField(), "123456");
    // The creation may finish within save() and take the sheet with it. The guarded pointer turns
    // null in that case, and the checks of the running state are skipped.
    QPointer<EmployeeSheet> open(sheet);
    sheet->save();
    if (open) {
        EXPECT_TRUE(sheet->isCreating());
        EXPECT_FALSE(sheet->saveButton()->isEnabled());
        // Called directly because a click on the disabled button would do nothing: this way the
        // guard inside save() itself is tested.
        sheet->save();  // a second tap while the first call runs makes nothing
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed("Гуля"); }));
    redrawn();
    // The owner, Вера and Гуля. A second creation from the repeated save would make four.
    EXPECT_EQ(venueCollection("employees").size(), 3);
    EXPECT_EQ(signInCode("gulya", "123456"), "");
}

TEST_F(EmployeesScreenTest, ATakenLoginIsToldAsSuchAndTheSheetKeepsItsInput)
{
    createCashier("Вера", "vera", "secret33", "5555");
    EmployeeSheet* sheet = openNewEmployee();
    ASSERT_TRUE(sheet);
    fill(sheet->nameField(), "Вера Вторая");
    // Differs from "vera" by case and outer spaces only. It has to count as the same login, so
    // both are normalised before the comparison.
    fill(sheet->loginField(), " VERA ");
    fill(sheet->passwordField(), "secret44");
    // A free PIN, so that the sheet's own checks pass and the refusal comes from the creation
    // call.
    fill(sheet->pinField(), "6666");
    sheet->saveButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == "Логин уже занят"; })) << toastText().toStdString();
    // After a refusal the user can correct the login and try again, so the sheet stays open with
    // its text and an enabled button.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "Вера Вторая");
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(venueCollection("employees").size(), 2);
}

TEST_F(EmployeesScreenTest, EditingWritesOnlyTheProfileAndKeepsCountersLoginAndPin)
{
    createCashier("Бек", "bek", "secret22", "4321");
    // Taken by value at once, since the pointer from listed() does not outlive the next refill of
    // the list.
    const QString uid = listed("Бек")->uid.value();
    const QString path = "cafes/" + kVenue + "/employees/" + uid;
    // The whole row is a button and a click on it opens the sheet; rowOf gives it as a plain
    // widget, hence the cast.
    static_cast<QAbstractButton*>(rowOf("employeeRow", "Бек"))->click();
    EmployeeSheet* sheet = shown<EmployeeSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->loginField()->lineEdit()->isEnabled());
    EXPECT_EQ(sheet->loginField()->text(), "bek");
    // An empty PIN field on an existing employee means that the current PIN is kept. It is not a
    // request to remove it.
    EXPECT_TRUE(sheet->pinField()->text().isEmpty());
    // A sale on another register counts meanwhile.
    ASSERT_TRUE(testsupport::runTask(db().document(path).update({{"revenue", firestore::increment(qint64(5000))},
                                                                 {"checks", firestore::increment(qint64(1))}}))
                    ->ok());
    fill(sheet->nameField(), "Бек Насыров");
    fill(sheet->phoneField(), "+998 90 123 45 67");
    ASSERT_TRUE(sheet->roleBox()->pick("Повар"));
    sheet->saveButton()->click();
    EXPECT_EQ(toastText(), "Сотрудник сохранён");
    // The toast appears at once, so the write is given time to reach the store before the document
    // is read.
    settle();
    const QVariantMap doc = read(path);
    EXPECT_EQ(doc.value("name").toString(), "Бек Насыров");
    EXPECT_EQ(doc.value("role").toString(), "Повар");
    EXPECT_EQ(doc.value("phone").toString(), "+998 90 123 45 67");
    EXPECT_EQ(doc.value("login").toString(), "bek");
    // The sheet was opened while the counters did not yet have this sale. Writing the whole record
    // back from it would undo the increment; writing the profile fields alone leaves 5000 and 1 in
    // place.
    EXPECT_EQ(doc.value("revenue").toLongLong(), 5000);
    EXPECT_EQ(doc.value("checks").toLongLong(), 1);
    KassaController& register1 = makeController(true);
    EXPECT_EQ(register1.tryLogin("4321"), std::optional<QString>("Бек Насыров"));  // the PIN was kept
}

TEST_F(EmployeesScreenTest, AnEmployeeRemovedMeanwhileIsNotRecreated)
{
    createCashier("Бек", "bek", "secret22", "4321");
    const QString path = "cafes/" + kVenue + "/employees/" + listed("Бек")->uid.value();
    static_cast<QAbstractButton*>(rowOf("employeeRow", "Бек"))->click();
    EmployeeSheet* sheet = shown<EmployeeSheet>();
    ASSERT_TRUE(sheet);
    // The document goes while its sheet is open, as when another device deletes the person.
    // Settling afterwards lets the state learn of it before the save.
    remove(path);
    settle();
    fill(sheet->nameField(), "Бек Н.");
    sheet->saveButton()->click();
    EXPECT_EQ(toastText(), "Сотрудник уже удалён");
    // A write still under way would bring the document back only now, so its absence is checked
    // after settling again.
    settle();
    EXPECT_FALSE(exists(path));
}

TEST_F(EmployeesScreenTest, OwnerCannotBeDeletedAndPinsAreNeverShown)
{
    // A record with a plain PIN and no hash. The screen must neither show the digits nor lose them
    // when the record is saved.
    put("cafes/" + kVenue + "/employees/legacy",
        {{"id", 7}, {"name", "Старый"}, {"role", "Официант"}, {"pin", "9876"}, {"uid", "legacy"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed("Старый"); }));
    redrawn();
    rowOf("employeeRow", "Алия Каримова")->findChild<QAbstractButton*>("deleteEmployee")->click();
    EXPECT_EQ(toastText(), "Нельзя удалить владельца");
    // The refusal comes before any question is asked. Hidden buttons of closed dialogs are
    // allowed, and having none at all passes too.
    for (QAbstractButton* confirm : window->findChildren<QAbstractButton*>("confirmButton"))
        EXPECT_FALSE(confirm->isVisible());

    QWidget* row = rowOf("employeeRow", "Старый");
    row->findChild<QAbstractButton*>("pinToggle")->click();
    redrawn();
    // The toggle redraws the list, so the row found before the click may no longer be the one
    // shown.
    row = rowOf("employeeRow", "Старый");
    EXPECT_EQ(row->findChild<QLabel*>("pinText")->text(), "PIN задан · скрыт");
    static_cast<QAbstractButton*>(row)->click();
    EmployeeSheet* sheet = shown<EmployeeSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->pinField()->text().isEmpty());
    sheet->saveButton()->click();  // saved with its PIN kept: now hashed
    settle();
    const QVariantMap doc = read("cafes/" + kVenue + "/employees/legacy");
    EXPECT_EQ(doc.value("pin").toString(), "");
    // Only the length of the hash is checked here. That it belongs to 9876 is shown by the unlock
    // below.
    EXPECT_EQ(doc.value("pinHash").toString().size(), 64);
    KassaController& register1 = makeController(true);
    EXPECT_EQ(register1.tryLogin("9876"), std::optional<QString>("Старый"));
}

TEST_F(EmployeesScreenTest, StaffListAndEmployeeSheetScreenshots)
{
    put("cafes/" + kVenue + "/employees/u2", {{"id", 2}, {"name", "Бек Насыров"}, {"role", "Официант"}, {"phone", "+998 90 123 45 67"},
                                             {"uid", "u2"}, {"login", "bek"}, {"lastLogin", "15.05 14:02"}, {"pin", ""}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->employees.size() == 2; }));
    redrawn();
    screenshot("staff_list");
    static_cast<QAbstractButton*>(rowOf("employeeRow", "Бек Насыров"))->click();
    ASSERT_TRUE(shown<EmployeeSheet>());
    testsupport::drainEvents(20);
    screenshot("employee_sheet");
}

// Every tab of the staff page, at a wide and at a narrow window, as pictures under the build folder.
TEST_F(EmployeesScreenTest, EveryTabIsPicturedWideAndNarrow)
{
    put("cafes/" + kVenue, {{"name", "Kafe"}, {"code", "123456"}, {"ownerUid", ownerUid}, {"address", "ул. Навои, 5"}});
    screen->setTab("int");
    redrawn();
    // Gives the integrations tab a token to show, so that its picture is not of an empty list.
    screen->findChild<QAbstractButton*>("createToken")->click();
    redrawn();
    // Keeps the toast out of the pictures. Deleting a null pointer does nothing, so this holds
    // when no toast is up.
    delete currentToast(window.get());
    // Two widths by six tabs make twelve pictures, each with the tab and the width in its name.
    for (const int width : {1100, 600}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        for (const QString& tab : {QStringLiteral("emp"), QStringLiteral("pos"), QStringLiteral("reg"), QStringLiteral("ven"),
                                   QStringLiteral("ses"), QStringLiteral("int")}) {
            screen->setTab(tab);
            redrawn();
            screenshot(QStringLiteral("tab_%1_%2").arg(tab).arg(width));
        }
    }
}

// At a 600 px window the last tab is not cut by the "＋": page background separates the two.
TEST_F(EmployeesScreenTest, AtANarrowWindowTheLastTabEndsBeforeThePlus)
{
    window->resize(600, 800);
    redrawn();
    auto* add = screen->findChild<QAbstractButton*>("staffAdd");
    ASSERT_TRUE(add && add->isVisible());
    const QImage image = window->grab().toImage();
    // The grabbed image is in device pixels, the widgets are measured in logical ones. On a
    // display of ratio 2 the image is 1200 wide for a window of 600, which gives 2.
    const int scale = image.width() / window->width();
    const QPoint addAt = add->mapTo(window.get(), QPoint(0, add->height() / 2));
    // The page colour is sampled four pixels to the right of the button at half its height, so the
    // test does not depend on a fixed colour of the theme.
    const QRgb page = image.pixel((addAt.x() + add->width() + 4) * scale, addAt.y() * scale);
    int gap = 0;
    // Walks left from the button's edge until the colour changes, which is where the last tab
    // ends.
    for (int x = addAt.x() * scale - 1; x >= 0 && image.pixel(x, addAt.y() * scale) == page; --x)
        ++gap;
    // Converted back to logical pixels, rounding down: at scale 2 a gap of 24 gives 12 and passes,
    // while 23 gives 11 and fails.
    EXPECT_GE(gap / scale, 12) << "a tab runs up to the plus";
}

TEST_F(EmployeesScreenTest, PositionsEditedHereAreOfferedAsRoles)
{
    screen->setTab("pos");
    redrawn();
    static_cast<QAbstractButton*>(rowOf("positionRow", "Управляющий"))->click();
    auto* sheet = shown<PositionSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->toggles(), QList<bool>(8, true));
    sheet->flip(2);  // "Финансы"
    sheet->save();
    redrawn();
    // With one permission off, full access can no longer be told in a single label, so the seven
    // others are listed by name.
    EXPECT_EQ(rowOf("positionRow", "Управляющий")->findChild<QLabel*>("positionPerms")->text(),
              "Касса, Статистика, Меню, Склад, Маркетинг, Настройки, Администрирование зала");

    static_cast<QAbstractButton*>(rowOf("positionRow", "Владелец"))->click();
    sheet = shown<PositionSheet>();
    sheet->flip(0);
    EXPECT_EQ(sheet->toggles(), QList<bool>(8, true));  // fixed
    sheet->save();
    redrawn();

    // On this tab the add button opens an empty position sheet.
    screen->findChild<QAbstractButton*>("staffAdd")->click();
    sheet = shown<PositionSheet>();
    // Refused for want of a name. The sheet stays open, so the same pointer serves the steps that
    // follow.
    sheet->save();
    EXPECT_TRUE(sheet->nameErrored());
    sheet->setName("Бармен");
    // A rate that is not an amount: its error under the field, nothing saved, no toast.
    delete currentToast(window.get());
    sheet->setRate("-300");
    sheet->save();
    redrawn();
    EXPECT_EQ(sheet->rateError(), "Сумма не может быть отрицательной");
    auto* rateError = sheet->findChild<QLabel*>("rateError");
    ASSERT_TRUE(rateError && rateError->isVisible());
    EXPECT_EQ(rateError->text(), "Сумма не может быть отрицательной");
    // Still the six default positions: the refused saves added nothing.
    EXPECT_EQ(screen->positions().size(), 6);
    EXPECT_TRUE(toastText().isEmpty());
    sheet->setRate("1 500 000");
    sheet->save();
    redrawn();
    ASSERT_EQ(screen->positions().size(), 7);
    // No toggle was switched on for the new position, and an empty set of permissions has a text
    // of its own.
    EXPECT_EQ(rowOf("positionRow", "Бармен")->findChild<QLabel*>("positionPerms")->text(), "Без доступа к админке");

    screen->setTab("emp");
    redrawn();
    EmployeeSheet* employeeSheet = openNewEmployee();
    // A new position is added at the end, so it is the last role offered as well.
    EXPECT_EQ(employeeSheet->roleBox()->itemText(employeeSheet->roleBox()->count() - 1), "Бармен");
}

TEST_F(EmployeesScreenTest, RegistersSessionsAndTokensStayOnTheScreenAndSayWhatTheyDid)
{
    screen->setTab("reg");
    redrawn();
    // On the registers tab the button adds a register straight away, with no sheet. The list
    // begins with this device's own, so two clicks make three.
    screen->findChild<QAbstractButton*>("staffAdd")->click();
    redrawn();
    screen->findChild<QAbstractButton*>("staffAdd")->click();
    redrawn();
    ASSERT_EQ(screen->registers().size(), 3);
    EXPECT_EQ(screen->registers()[0].login, "owner@cafe.uz");
    EXPECT_EQ(screen->registers()[2].name, "Касса №3");
    EXPECT_EQ(toastText(), "Касса добавлена");

    screen->setTab("ses");
    redrawn();
    ASSERT_EQ(screen->sessions().size(), 1);
    EXPECT_EQ(screen->sessions()[0].user, "Алия Каримова");
    screen->findChild<QAbstractButton*>("endAllSessions")->click();
    // This device's session is the only one, yet the question is still asked; the answer then says
    // that there was nothing to end.
    shown<QAbstractButton>("confirmButton")->click();
    redrawn();
    EXPECT_EQ(toastText(), "Других сессий нет — завершать нечего");

    screen->setTab("int");
    redrawn();
    screen->findChild<QAbstractButton*>("createToken")->click();
    redrawn();
    screen->findChild<QAbstractButton*>("createToken")->click();
    redrawn();
    ASSERT_EQ(screen->tokens().size(), 2);
    EXPECT_EQ(screen->tokens()[0].owner, "Алия Каримова");
    auto values = screen->findChildren<QLabel*>("tokenValue");
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0]->text(), "••••••••••••");
    // Reveals the second token only. The first must stay masked, so the toggle has to work for
    // each token by itself.
    screen->findChildren<QAbstractButton*>("tokenToggle")[1]->click();
    redrawn();
    // Found anew because the redraw after the toggle may have replaced the labels.
    values = screen->findChildren<QLabel*>("tokenValue");
    EXPECT_EQ(values[0]->text(), "••••••••••••");
    EXPECT_EQ(values[1]->text(), screen->tokens()[1].value);
}

}  // namespace
