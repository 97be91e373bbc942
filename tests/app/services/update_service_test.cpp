// The update descriptor, the banner and the attempt's outcome.
#include "app/services/update_service.h"
#include "app/theme.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QProgressBar>
#include <qcoro/qcorotimer.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(UpdateDescriptor, OnlyANewerBuildWithAnAddressIsAnUpdate)
{
    // The cases below are built around build 6, so this stops the test if the program's own number
    // moves on.
    ASSERT_EQ(UpdateService::ownBuild(), 6);
    const QString url = "https://example.invalid/setup.exe";
    struct Case {
        const char* name;
        QVariantMap data;
        std::optional<qint64> build;
    };
    // The build is cut to a whole number before it is compared: 7.9 becomes 7 and is offered,
    // while 6.9 becomes 6 and is not newer than 6. A field of the wrong type, even the optional
    // mandatory flag, rejects the whole descriptor.
    const Case cases[] = {
        {"same build", {{"build", 6}, {"url", url}}, std::nullopt},
        {"newer", {{"build", 7}, {"url", url}}, 7},
        {"newer without url", {{"build", 7}}, std::nullopt},
        {"fraction truncated", {{"build", 7.9}, {"url", url}}, 7},
        {"6.9 is not newer", {{"build", 6.9}, {"url", url}}, std::nullopt},
        {"no build", {{"url", url}}, std::nullopt},
        {"build as text", {{"build", "9"}, {"url", url}}, std::nullopt},
        {"url not text", {{"build", 9}, {"url", 5}}, std::nullopt},
        {"mandatory not bool", {{"build", 9}, {"url", url}, {"mandatory", "yes"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = updateInfoFromDescriptor(c.data, 6);
        // Asserting that both are present or both absent makes it valid to read c.build inside the
        // branch below.
        ASSERT_EQ(info.has_value(), c.build.has_value());
        if (info) {
            EXPECT_EQ(info->build, *c.build);
        }
    }
    const auto full = updateInfoFromDescriptor(
        {{"build", qint64(8)}, {"url", url}, {"version", "1.1.0"}, {"sha256", "AB"}, {"notes", "Быстрее"}, {"mandatory", true}}, 6);
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (UpdateInfo{8, "1.1.0", url, QString("AB"), QString("Быстрее"), true}));
    // Without a version text, the build number is shown in its place.
    EXPECT_EQ(updateInfoFromDescriptor({{"build", 8}, {"url", url}}, 6)->version, "8");
}

// UpdateService is a single shared instance, so the fixture resets it before and after each test.
// Members are destroyed in reverse order: the window goes first, then the store closes, and the
// temporary folder under its database is removed last.
class UpdatePrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        firestore::Error error;
        store = firestore::EmbeddedStore::open(dir.filePath("db.sqlite"), &error);
        ASSERT_TRUE(store);
        window.resize(900, 700);
        window.show();
        service().reset();
        service().setMessenger(&window);
        // An empty function selects the built-in update attempt; a test that needs control over
        // the attempt installs its own.
        service().setApply({});
    }
    void TearDown() override
    {
        service().reset();
        // The service outlives the window, so it must let go of it before the fixture destroys it.
        service().setMessenger(nullptr);
        service().setApply({});
        // Carries out deletions still queued by deleteLater now, while the window and the store
        // exist, so none is left for the next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static UpdateService& service() { return UpdateService::instance(); }

    // Replaces the descriptor document that checkAndPrompt reads, and returns once the write has
    // succeeded.
    void publish(const QVariantMap& descriptor)
    {
        auto written = testsupport::runTask(firestore::Firestore(store.get()).document("appConfig/windows").set(descriptor));
        ASSERT_TRUE(written && written->ok());
    }

    // Runs one check to its end, as a new binding would. The wrapper returns a bool so that
    // runTask has a value to hand back, and a missing value means the check never finished.
    void prompt()
    {
        // The store is a parameter and not a capture: a coroutine copies its parameters into its
        // own frame, whereas captures live in the lambda object and could be gone when it resumes.
        auto wrapped = [](firestore::DocumentStore* documents) -> QCoro::Task<bool> {
            co_await UpdateService::instance().checkAndPrompt(documents);
            co_return true;
        };
        ASSERT_TRUE(testsupport::runTask(wrapped(store.get())).has_value());
    }

    // Finds a button by its visible label. Null means that there is no banner or that it has no
    // such button, so one call can check either.
    TextButton* bannerButton(const QString& label)
    {
        if (!service().banner())
            return nullptr;
        for (TextButton* button : service().banner()->findChildren<TextButton*>())
            if (button->text() == label)
                return button;
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<firestore::EmbeddedStore> store;
    QWidget window;
};

TEST_F(UpdatePrompt, LaterHidesTheBannerUntilTheNextBinding)
{
    // The store is still empty at this point, so the check finds nothing to offer.
    prompt();
    EXPECT_FALSE(service().banner()) << "no descriptor, no banner";

    publish({{"build", 7}, {"url", "https://127.0.0.1/setup"}, {"version", "1.1"}, {"notes", "Новые отчёты"}});
    prompt();
    ASSERT_TRUE(service().banner());
    const auto labels = service().banner()->findChildren<AppLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), "Доступна новая версия 1.1 — Новые отчёты");
    ASSERT_TRUE(bannerButton("Обновить"));
    TextButton* later = bannerButton("Позже");
    ASSERT_TRUE(later);

    // While it is shown, another binding does not stack a second banner.
    QWidget* shown = service().banner();
    prompt();
    // Comparing the pointer shows that the same widget stayed, not that an equal one took its
    // place.
    EXPECT_EQ(service().banner(), shown);

    // "Позже" closes the banner and ends the prompting state within the click. Nothing is
    // remembered, so the same build is offered at the next check.
    later->click();
    EXPECT_FALSE(service().banner());
    EXPECT_FALSE(service().isPrompting());
    prompt();
    EXPECT_TRUE(service().banner()) << "the next binding offers it again";
}

TEST_F(UpdatePrompt, AMandatoryUpdateHasNoLater)
{
    publish({{"build", 9}, {"url", "https://127.0.0.1/setup"}, {"mandatory", true}});
    prompt();
    ASSERT_TRUE(service().banner());
    EXPECT_TRUE(bannerButton("Обновить"));
    EXPECT_FALSE(bannerButton("Позже"));
}

TEST_F(UpdatePrompt, AFailedAttemptShowsItsTextAndOffersTheUpdateAgain)
{
    // The http address makes the built-in attempt fail before any download, which gives a known
    // text without a server.
    publish({{"build", 7}, {"url", "http://127.0.0.1/setup"}, {"sha256", "ab"}});
    prompt();
    TextButton* update = bannerButton("Обновить");
    ASSERT_TRUE(update);
    update->click();
    // The banner goes at once, while isPrompting stays true until the attempt has ended; that is
    // why the next step waits.
    EXPECT_FALSE(service().banner());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service().isPrompting(); }));
    QWidget* toast = currentToast(&window);
    ASSERT_TRUE(toast);
    bool found = false;
    for (QLabel* label : toast->findChildren<QLabel*>())
        found = found || label->text() == "Небезопасный адрес обновления (требуется HTTPS)";
    EXPECT_TRUE(found);
    // A closed dialog is still a child of the window until its queued deletion runs. Each round
    // carries out such deletions and then looks again.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChild<QWidget*>("updateProgress") == nullptr;
    })) << "the progress dialog is closed";
}

TEST_F(UpdatePrompt, TheProgressDialogFollowsTheDownload)
{
    publish({{"build", 7}, {"url", "https://127.0.0.1/setup"}, {"sha256", "ab"}});
    prompt();
    std::function<void(double)> report;
    bool finishApply = false;
    // This attempt hands its progress callback to the test and then sleeps in short steps until
    // finishApply is set, so the dialog can be examined halfway. It refers to local variables and
    // must therefore end before the test returns.
    service().setApply([&](QString, qint64 build, std::optional<QString>, UpdateProgress progress) -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(build, 7);
        report = progress;
        while (!finishApply)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return QStringLiteral("Ошибка обновления: тест");
    });
    bannerButton("Обновить")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.findChild<QWidget*>("updateProgress") != nullptr; }));
    EXPECT_TRUE(service().isPrompting());
    auto* bar = window.findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    // In Qt, a progress bar whose minimum and maximum are both 0 shows a busy indicator and no
    // percentage.
    EXPECT_EQ(bar->maximum(), 0) << "indeterminate until a fraction arrives";
    report(0.5);
    // The fraction is shown in thousandths: 0.5 becomes 500.
    EXPECT_EQ(bar->value(), 500);
    finishApply = true;
    // Waiting here lets the coroutine finish while report and finishApply still exist.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service().isPrompting(); }));
}

}  // namespace
