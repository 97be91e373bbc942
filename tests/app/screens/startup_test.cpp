// The application's start: window preparation, the cloud wait, the gate and the close question.
#include "app/screens/auth/app_startup.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"
#include "platform/plugin_registry.h"
#include "tests/app/screens/auth/session_fixture.h"
#include "tests/app/screens/test_window.h"

#include <QApplication>
#include <QMutex>

using namespace sessiontest;

namespace {

// Collects the log lines written meanwhile.
class LogCapture {
public:
    // Keeps the handler that was installed before, so the destructor can put it back. Messages
    // caught in between are stored and not passed on to it.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        // Static because a message handler is a plain function with no object to write to. The
        // list outlives each capture, so a test has to clear it before use.
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler previous_;
};

class Startup : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Needs a QApplication to be running; with a plain QCoreApplication the cast would give
        // null.
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    void TearDown() override
    {
        // The runtime goes first because it was given pointers to the window and the registry.
        // Objects waiting for deleteLater() are then deleted at once, before the base class takes
        // its own parts down.
        runtime.reset();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionFixture::TearDown();
    }

    StartupOptions options()
    {
        StartupOptions made;
        // Waits go through the fixture's timers, so a test ends them by calling fire() and no real
        // time passes. The session limits below use the same timers, which means that the waits of
        // both come up in one place, in the order they start.
        made.sleep = timers.sleeper();
        // Runs with the fixture's this, so the fixture must outlive the runtime; TearDown sees to
        // that.
        made.prepareState = [this](AppState& s) {
            s.setPreferencesFile(preferencesFile());
            SessionTimeLimits limits;
            limits.sleep = timers.sleeper();
            s.setSessionTimeLimits(limits);
        };
        return made;
    }

    void start(StartupOptions opts)
    {
        // The window must exist before the runtime, which takes a plain pointer to it.
        window = std::make_unique<TestWindow>();
        runtime = std::make_unique<AppRuntime>(window.get(), &registry, std::move(opts));
        runtime->start();
    }

    PluginRegistry registry;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<AppRuntime> runtime;
};

TEST_F(Startup, ACloudLayerThatDoesNotStartIsLoggedAndTheSignInScreenFollows)
{
    LogCapture capture;
    LogCapture::lines().clear();
    StartupOptions opts = options();
    // A cloud start that hangs: it waits for the application's own destruction, so only the time
    // limit can end it. The lambda captures nothing, so the suspended coroutine doesn't depend on
    // the lambda object still being there.
    opts.startCloud = []() -> QCoro::Task<PlatformServices> {
        co_await qCoro(QCoreApplication::instance(), &QObject::destroyed);  // never, during the test
        co_return PlatformServices{};
    };
    start(std::move(opts));

    // The window is prepared before the wait, and stays empty during it.
    EXPECT_TRUE(window->fullScreen);
    EXPECT_TRUE(window->preventClose);
    EXPECT_TRUE(window->focused);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(timers.waitForPending());
    // The cloud start is given ten seconds. Until they are over there is no gate, so the window
    // has no screen to show.
    EXPECT_EQ(timers.requested.back(), std::chrono::milliseconds(10000));
    EXPECT_FALSE(runtime->gate());

    // Ends that limit by hand. The start then goes on without the cloud, and the failure must
    // appear in the log exactly once.
    timers.fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate() != nullptr; }));
    EXPECT_TRUE(LogCapture::lines().filter("Firebase init failed: ").size() == 1) << LogCapture::lines().join("\n").toStdString();
    EXPECT_EQ(runtime->gate()->shows(), AuthGate::Shows::Splash);

    // No sign-in service: the restore ends without a user after its short wait.
    ASSERT_TRUE(timers.waitForPending());
    // This is a different wait from the one above: the gate exists and shows the splash until the
    // session restore gives up.
    timers.fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate()->shows() == AuthGate::Shows::Login; }));
}

TEST_F(Startup, TheRegistrysServicesReachTheStateAndAPreviousSessionOpensTheRegister)
{
    registerVenue(*state);
    // The first state is dropped, so the runtime has to find the session again from what was
    // saved, not from memory.
    state.reset();
    // No startCloud is set in this test; the services come from the registry and must be the very
    // same objects, which the pointer comparison below checks.
    registry.add<firestore::DocumentStore>(store.get());
    registry.add<AuthBackend>(accounts.get());
    start(options());
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate() != nullptr; }));
    EXPECT_EQ(runtime->state()->services().documents, store.get());
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate()->shows() == AuthGate::Shows::Kassa; }));

    // Sign-out brings the sign-in screen back.
    finish(runtime->state()->logout());
    EXPECT_EQ(runtime->gate()->shows(), AuthGate::Shows::Login);
}

// Searches the topmost dialog only, so with two open the click goes to the upper one. Gives null
// when no dialog is open or no button has that label.
TextButton* dialogButton(QWidget* window, const QString& label)
{
    const auto routes = ModalRoute::openRoutes(window);
    if (routes.isEmpty())
        return nullptr;
    for (TextButton* button : routes.last()->findChildren<TextButton*>())
        if (button->text() == label)
            return button;
    return nullptr;
}

TEST_F(Startup, TheCloseButtonAsksFirst)
{
    registry.add<firestore::DocumentStore>(store.get());
    start(options());
    ASSERT_TRUE(testsupport::waitUntil([&] { return runtime->gate() != nullptr; }));

    // The close request is held back while preventClose is set: the window stays visible and a
    // question opens over it.
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(ModalRoute::openRoutes(window.get()).size(), 1);
    bool titled = false;
    for (QLabel* label : ModalRoute::openRoutes(window.get()).last()->findChildren<QLabel*>())
        titled = titled || label->text() == "Закрыть программу?";
    EXPECT_TRUE(titled);

    // A second request opens a second dialog over the first.
    window->close();
    ASSERT_EQ(ModalRoute::openRoutes(window.get()).size(), 2);
    // Cancelling closes the upper dialog alone and leaves preventClose on, so the next request
    // would ask again.
    dialogButton(window.get(), "Отмена")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ModalRoute::openRoutes(window.get()).size() == 1; }));
    EXPECT_TRUE(window->preventClose);
    EXPECT_FALSE(window->destroyed);

    // Confirming in the remaining dialog lifts preventClose and destroys the window. This happens
    // later in the event loop, hence the wait.
    dialogButton(window.get(), "Выйти")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->destroyed; }));
    EXPECT_FALSE(window->preventClose);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
