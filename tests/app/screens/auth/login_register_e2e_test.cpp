// A new venue registered through the sign-in screen's own widgets, from the first start to the
// register page, with pictures of both screens under TEST_OUTPUT_DIR.
#include "app/screens/auth/app_startup.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/kassa/kassa_screen.h"
#include "app/screens/kassa/pin_screen.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "platform/plugin_registry.h"
#include "tests/app/screens/auth/session_fixture.h"
#include "tests/app/screens/test_window.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>

using namespace sessiontest;

namespace {

// Works the sign-in widgets with key and mouse events, over an AppRuntime that runs on the
// fixture's store and local accounts. SetUp starts the runtime and fires the held timer, so that
// the restore gives up waiting for a user and the gate shows the login screen kept in `screen`.
// The tests act through the helpers, which look widgets up by object name, and read the outcome
// from the toast, the gate or the runtime's state. `screen` is a plain pointer taken from the
// gate, so a test that replaces the runtime has to fetch it again.
class LoginScreenFlows : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // Drops every scheduled callback, so nothing timed can take a toast away before
        // toastText() reads it.
        setToastScheduler([](std::chrono::milliseconds, QObject*, std::function<void()>) {});
        registry.add<firestore::DocumentStore>(store.get());
        registry.add<AuthBackend>(accounts.get());
        StartupOptions options;
        options.sleep = timers.sleeper();
        // The runtime works on its own AppState, not on the fixture's `state`, so the settings
        // that makeState() applies are repeated here.
        options.prepareState = [this](AppState& s) {
            s.setPreferencesFile(preferencesFile());
            s.repo().setFirstSnapshotTimeout(std::chrono::milliseconds(3000));
            SessionTimeLimits limits;
            limits.sleep = timers.sleeper();
            s.setSessionTimeLimits(limits);
        };
        window = std::make_unique<TestWindow>();
        runtime = std::make_unique<AppRuntime>(window.get(), &registry, options);
        runtime->start();
        // First start on this device: the restore waits its short time for a user.
        ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate() != nullptr && timers.pending > 0; }));
        // fire() ends only the waits that are already pending, hence the check on `pending` above;
        // fired too early, it would leave the restore waiting.
        timers.fire();
        ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate()->shows() == AuthGate::Shows::Login; }));
        screen = qobject_cast<LoginScreen*>(runtime->gate()->current());
        ASSERT_TRUE(screen);
    }

    void TearDown() override
    {
        // The runtime goes first because it was given plain pointers to the window and the
        // registry.
        runtime.reset();
        window.reset();
        setToastScheduler({});
        // Runs the deletions queued with deleteLater() now, while the store and the accounts still
        // exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionFixture::TearDown();
    }

    // A missing name is recorded as a failure but the test goes on with a null pointer, so type()
    // and click() check it again before use.
    template <class T>
    T* find(const QString& name)
    {
        T* found = screen->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    // Nothing is cleared first: the characters join what the field already holds. Use setText() to
    // replace the content.
    void type(const QString& field, const QString& text)
    {
        auto* labeled = find<LabeledField>(field);
        ASSERT_TRUE(labeled && labeled->lineEdit());
        labeled->lineEdit()->setFocus();
        // Key by key as a keyboard sends them (Cyrillic included, which keyClicks cannot type).
        for (const QChar ch : text) {
            // The key code is 0; the character travels in the event's text, which QLineEdit
            // inserts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(labeled->lineEdit(), &press);
            QApplication::sendEvent(labeled->lineEdit(), &release);
        }
    }

    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        // A disabled button would swallow the click silently and the test would fail later, at a
        // less telling place.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Labels of a single character are left out, so a lone sign beside the message does not get
    // into the compared text. Without a toast the result is empty.
    QString toastText()
    {
        QWidget* toast = currentToast(window.get());
        if (!toast)
            return {};
        QStringList texts;
        for (QLabel* label : toast->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->text().size() > 1)
                texts.append(label->text());
        return texts.join(" ");
    }

    void savePicture(const QString& name)
    {
        QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR));
        // Lets pending layout and state changes reach the widgets before the window is grabbed.
        testsupport::drainEvents();
        const QString path = QDir(QStringLiteral(TEST_OUTPUT_DIR)).filePath(name);
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }

    PluginRegistry registry;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<AppRuntime> runtime;
    LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenFlows, RegisteringANewVenueThroughTheScreenOpensTheRegister)
{
    EXPECT_EQ(screen->view(), "login");
    savePicture("login_screen.png");

    click(find<TextButton>("registerLink"));
    EXPECT_EQ(screen->view(), "register");
    type("regCafeField", "Чайхана Навруз");
    type("regOwnerField", "Дилноза");
    // The address has a space on each side, and the registration has to succeed all the same.
    type("regEmailField", " owner@navruz.uz ");
    type("regPassField", "12345");
    type("regPinField", "1234");

    // Five characters are refused before anything is created.
    click(find<PrimaryButton>("registerButton"));
    EXPECT_EQ(toastText(), "Пароль — минимум 6 символов");
    EXPECT_FALSE(accounts->currentUser());

    // Added to the five characters still in the field, this makes "123456", exactly the minimum.
    type("regPassField", "6");
    click(find<PrimaryButton>("registerButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate()->shows() == AuthGate::Shows::Kassa; }))
        << runtime->state()->authError.value_or("").toStdString();
    EXPECT_EQ(runtime->state()->cafeInfo.value("name").toString(), "Чайхана Навруз");
    ASSERT_TRUE(runtime->state()->currentEmployee);
    EXPECT_EQ(runtime->state()->currentEmployee->name, "Дилноза");
    // The register opens locked: the owner unlocks it with the PIN chosen at registration.
    auto* kassa = qobject_cast<KassaScreen*>(runtime->gate()->current());
    ASSERT_TRUE(kassa);
    ASSERT_TRUE(kassa->pinScreen());
    for (QChar digit : QStringLiteral("1234"))
        kassa->pinScreen()->pressDigit(digit);
    // A null pinScreen() is the sign that the PIN was accepted. It is polled because the change
    // need not happen inside the last pressDigit().
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa->pinScreen() == nullptr; }));
    auto* cashier = kassa->findChild<QLabel*>("kassaCashier");
    ASSERT_TRUE(cashier);
    EXPECT_TRUE(cashier->text().contains("Дилноза"));
    setToastScheduler({});
    // With its callbacks dropped, a toast may still be open and would cover part of the picture.
    if (QWidget* toast = currentToast(window.get()))
        toast->hide();
    savePicture("kassa_screen.png");
}

TEST_F(LoginScreenFlows, InputIsCheckedBeforeAnyCall)
{
    struct Case {
        QString email, password, toast;
    };
    // Each row has one thing wrong, so the toast tells which check refused it: no address, nothing
    // after the at sign, no password.
    const Case cases[] = {
        {"", "x", "Введите e-mail"},
        {"owner@", "x", "Неверный формат e-mail"},
        {"owner@cafe.uz", "", "Введите пароль"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        find<LabeledField>("emailField")->setText(c.email);
        find<LabeledField>("passField")->setText(c.password);
        click(find<PrimaryButton>("loginButton"));
        EXPECT_EQ(toastText(), c.toast);
    }

    // The venue code takes digits only, six at most.
    click(find<SecondaryButton>("staffButton"));
    EXPECT_EQ(screen->view(), "staff");
    type("staffCodeField", "12a34567");
    // From "12a34567" the letter is dropped, and the seventh digit finds no room.
    EXPECT_EQ(find<LabeledField>("staffCodeField")->text(), "123456");
    find<LabeledField>("staffCodeField")->setText("12345");
    type("staffLoginField", "aziz");
    type("staffPassField", "secret");
    click(find<PrimaryButton>("staffLoginButton"));
    EXPECT_EQ(toastText(), "Код заведения — 6 цифр");
}

TEST_F(LoginScreenFlows, AWrongPasswordIsToldAndStaysInTheErrorBox)
{
    ASSERT_TRUE(run(accounts->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    accounts->signOut();
    type("emailField", "owner@cafe.uz");
    type("passField", "wrong!!");
    // Return in the password field has to start the sign-in just as the button does.
    QTest::keyClick(find<LabeledField>("passField")->lineEdit(), Qt::Key_Return);
    // Not being busy also holds before the attempt has begun, so the wait asks for an error as
    // well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !runtime->state()->authBusy && runtime->state()->authError; }));
    testsupport::drainEvents();
    EXPECT_EQ(toastText(), "Неверный логин или пароль");
    EXPECT_TRUE(find<QWidget>("errorBox")->isVisible());
}

// A database that the host could not open (damaged, or from a newer version) is not only logged:
// the owner sees the reason and what to do where the sign-in starts.
TEST_F(LoginScreenFlows, ADatabaseThatCannotBeOpenedIsShownOnTheScreen)
{
    // The runtime that SetUp started on the working store is replaced; `screen` must not be used
    // until it is set again below.
    runtime.reset();
    const QString reason = QStringLiteral("База данных /data/tolmaro.db повреждена. Программа не изменила файл и не может "
                                          "с ним работать. Сохраните копию этого файла и обратитесь в поддержку.");
    PluginRegistry broken;
    // The reason is filed under the store's service name in place of a store, while the accounts
    // stay available.
    broken.addUnavailable(QString::fromLatin1(firestore::DocumentStore::kServiceName), reason);
    broken.add<AuthBackend>(accounts.get());
    StartupOptions options;
    options.sleep = timers.sleeper();
    runtime = std::make_unique<AppRuntime>(window.get(), &broken, options);
    runtime->start();
    // No timer is fired here: the login screen has to appear without the restore's wait being
    // ended by hand.
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate() && runtime->gate()->shows() == AuthGate::Shows::Login; }));
    screen = qobject_cast<LoginScreen*>(runtime->gate()->current());
    ASSERT_TRUE(screen);
    testsupport::drainEvents();
    QWidget* box = find<QWidget>("errorBox");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    QStringList shown;
    for (QLabel* label : box->findChildren<QLabel*>())
        shown.append(label->text());
    EXPECT_TRUE(shown.contains(reason)) << shown.join(" | ").toStdString();
    // `broken` is a local that the runtime points to, so the runtime has to go before the test
    // body ends; TearDown would be too late.
    runtime.reset();
}

TEST_F(LoginScreenFlows, TheResetDialogRefusesAnEmptyAddress)
{
    click(find<TextButton>("forgotLink"));
    // Looked up from the window, because find() searches only below the login screen.
    QWidget* dialog = window->findChild<QWidget*>("resetDialog");
    ASSERT_TRUE(dialog);
    auto* send = dialog->findChild<TextButton*>("resetSendButton");
    click(send);
    // The dialog answers an empty address with the text for a malformed one, unlike the login
    // form, which asks for the e-mail.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == "Неверный формат e-mail"; }));
}

TEST_F(LoginScreenFlows, TheResetDialogNeverClaimsAMailThatThisRegisterCannotSend)
{
    click(find<TextButton>("forgotLink"));
    QWidget* dialog = window->findChild<QWidget*>("resetDialog");
    ASSERT_TRUE(dialog);
    auto* field = dialog->findChild<LabeledField*>("resetEmailField");
    ASSERT_TRUE(field);
    field->setText("owner@cafe.uz");
    click(dialog->findChild<TextButton*>("resetSendButton"));
    // The local accounts send no mail, so the toast has to open with the refusal and also mention
    // the settings.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith("Письмо не отправлено"); }))
        << toastText().toStdString();
    EXPECT_TRUE(toastText().contains("в настройках"));
}

}  // namespace
