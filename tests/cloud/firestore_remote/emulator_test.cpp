/*
 * Gives emulator tests an empty project and blocking helpers around the asynchronous client. SetUp
 * reads the host, derives the project id from the running test and clears that project; settings()
 * and newClient() then build on that id, so they belong after SetUp. The helpers wait for one
 * call, record a failure when it doesn't finish, and hand back a plain value so that the test can
 * go on.
 */
#include "emulator_test.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

using namespace firestore;
using namespace firestore::remote;

namespace {

// A project id of the test's own: "demo-" (the prefix of projects that exist only in
// emulators) and the test's name.
QString projectIdForCurrentTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QStringLiteral("%1-%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    // Each run of other characters becomes one hyphen: suite CommitTest with test Set_Twice gives
    // demo-committest-set-twice. Names that differ only in case or punctuation would share a
    // project.
    name = name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return QStringLiteral("demo-") + name;
}

// Deletes every document of the project through the emulator's own REST endpoint.
bool clearEmulator(const QString& host, const QString& projectId, QString* error)
{
    QNetworkAccessManager manager;
    // The request goes straight to the emulator, whatever proxy the application or system has set.
    manager.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents").arg(host, projectId));
    QNetworkReply* reply = manager.deleteResource(QNetworkRequest(url));
    const bool finished = testsupport::waitUntil([reply] { return reply->isFinished(); }, 10000);
    // An unfinished reply still reports NoError, so finishing has to be checked as well, or a
    // timeout would pass as success.
    const bool ok = finished && reply->error() == QNetworkReply::NoError;
    if (!ok)
        *error = finished ? reply->errorString() : QStringLiteral("no answer");
    // Deleted by hand while its manager still exists; this also ends a request that timed out.
    delete reply;
    return ok;
}

}  // namespace

void EmulatorTest::SetUp()
{
    host_ = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    if (host_.isEmpty())
        GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
    projectId_ = projectIdForCurrentTest();
    QString error;
    // A test must not start on documents left by an earlier run, so a failed clearing stops it
    // here.
    ASSERT_TRUE(clearEmulator(host_, projectId_, &error)) << error.toStdString();
}

RemoteSettings EmulatorTest::settings() const
{
    RemoteSettings settings = RemoteSettings::fromEnvironment(projectId_);
    // Short reconnect delays keep tests that lose their connection from waiting long.
    settings.initialReconnectBackoffMs = 100;
    settings.maxReconnectBackoffMs = 300;
    return settings;
}

std::unique_ptr<RemoteClient> EmulatorTest::newClient() const
{
    auto client = std::make_unique<RemoteClient>(settings());
    client->setBackoff({50, 1.5, 300});
    client->setTokenProvider([] { return QStringLiteral("owner"); });  // the emulator's admin token
    return client;
}

CommitResult EmulatorTest::commitOk(RemoteClient& client, QList<Write> writes)
{
    auto result = testsupport::runTask(client.commit(std::move(writes)));
    EXPECT_TRUE(result.has_value()) << "commit did not finish";
    // EXPECT doesn't leave the function, and ASSERT can't be used in one that returns a value, so
    // the empty optional needs its own return before it is read.
    if (!result)
        return {};
    EXPECT_TRUE(result->ok()) << result->error.toString().toStdString();
    return result->value;
}

Error EmulatorTest::commitError(RemoteClient& client, QList<Write> writes)
{
    auto result = testsupport::runTask(client.commit(std::move(writes)));
    EXPECT_TRUE(result.has_value()) << "commit did not finish";
    // A commit that succeeds returns its ok error, so the caller must check the code. Without an
    // answer the test has already failed, even if the caller expects DeadlineExceeded.
    return result ? result->error : Error{ErrorCode::DeadlineExceeded, QStringLiteral("no answer")};
}

RemoteDocument EmulatorTest::get(RemoteClient& client, const QString& path)
{
    auto result = testsupport::runTask(client.batchGet({path}));
    EXPECT_TRUE(result.has_value()) << "batchGet did not finish";
    if (!result)
        return {};
    EXPECT_TRUE(result->ok()) << result->error.toString().toStdString();
    // value(0) yields a default-built document when the answer is empty, where indexing would be
    // out of range.
    return result->value.value(0);
}

QList<RemoteDocument> EmulatorTest::query(RemoteClient& client, const QuerySpec& spec)
{
    auto result = testsupport::runTask(client.runQuery(spec));
    EXPECT_TRUE(result.has_value()) << "runQuery did not finish";
    if (!result)
        return {};
    EXPECT_TRUE(result->ok()) << result->error.toString().toStdString();
    return result->value.documents;
}
