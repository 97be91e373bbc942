/*
 * Gives each cloud store test an emulator project of its own and the means to look at it from both
 * sides. SetUp empties the project and keeps its id, which later stores and clients are opened
 * with, so it has to succeed first. openStore() goes through a cache file and, if asked, another
 * host, while serverDocument() and serverCommit() use a new client without a cache, straight to
 * the emulator.
 */
#include "cloud_store_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

namespace firestore::testing {

QString freshProjectForCurrentTest(QString* error)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite RelayTest with test A_B becomes "relaytest-a-b" and then "demo-cs-relaytest-a-b". Only
    // 60 characters of the name are kept, so tests that agree in those would share a project and
    // delete each other's documents.
    QString name = QStringLiteral("%1-%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    name = name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    const QString projectId = QStringLiteral("demo-cs-") + name.left(60);

    // The emulator's own endpoint deletes every document of the project.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QString host = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    const QUrl url(QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents").arg(host, projectId));
    QNetworkReply* reply = manager.deleteResource(QNetworkRequest(url));
    const bool finished = testsupport::waitUntil([reply] { return reply->isFinished(); }, 10000);
    // The error is written only on failure, so the caller must pass in an empty string.
    if (!finished || reply->error() != QNetworkReply::NoError)
        *error = finished ? reply->errorString() : QStringLiteral("the emulator did not answer");
    delete reply;
    return projectId;
}

remote::RemoteSettings emulatorSettings(const QString& projectId, const QString& host)
{
    remote::RemoteSettings settings = remote::RemoteSettings::fromEnvironment(projectId);
    if (!host.isEmpty())
        settings.host = host;
    settings.initialReconnectBackoffMs = 100;
    settings.maxReconnectBackoffMs = 300;
    settings.callTimeoutMs = 10000;
    return settings;
}

CloudStore::Options fastOptions()
{
    CloudStore::Options options;
    options.retryInitialMs = 50;
    options.retryMaxMs = 300;
    options.connectCheckMs = 20;
    options.readConnectWaitMs = 3000;
    options.sweepDelayMs = 50;
    return options;
}

void CloudStoreTest::SetUp()
{
    // The skip returns from this SetUp only; a derived fixture has to check IsSkipped() before it
    // uses host_.
    if (!haveEmulator())
        GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
    ASSERT_TRUE(dir_.isValid());
    host_ = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    QString error;
    projectId_ = freshProjectForCurrentTest(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

std::unique_ptr<CloudStore> CloudStoreTest::openStore(const QString& cacheName, const QString& host)
{
    return openStore(cacheName, host, fastOptions());
}

// The same cache name opens the same file, which is how a test restarts a register; different
// names act as separate registers on one project.
std::unique_ptr<CloudStore> CloudStoreTest::openStore(const QString& cacheName, const QString& host, CloudStore::Options options)
{
    Error error;
    auto store = CloudStore::open(cacheFile(cacheName), emulatorSettings(projectId_, host), ownerToken, options, &error);
    EXPECT_TRUE(store) << error.toString().toStdString();
    if (store)
        store->remoteClient().setBackoff({50, 1.5, 300});
    return store;
}

// No host is passed, so this client still reaches the server while a test has cut its relay.
std::unique_ptr<remote::RemoteClient> CloudStoreTest::bareClient() const
{
    auto client = std::make_unique<remote::RemoteClient>(emulatorSettings(projectId_));
    client->setTokenProvider(ownerToken);
    return client;
}

std::optional<Document> CloudStoreTest::serverDocument(const QString& path)
{
    auto client = bareClient();
    auto result = testsupport::runTask(client->batchGet({path}), kServerWaitMs);
    EXPECT_TRUE(result && result->ok()) << (result ? result->error.toString().toStdString() : "no answer");
    // A failed call and a missing document both give nullopt; only the failed call also fails the
    // test.
    if (!result || !result->ok() || !result->value.value(0).exists)
        return std::nullopt;
    return result->value.value(0).data;
}

void CloudStoreTest::serverCommit(QList<Write> writes)
{
    auto client = bareClient();
    auto result = testsupport::runTask(client->commit(std::move(writes)), kServerWaitMs);
    ASSERT_TRUE(result && result->ok()) << (result ? result->error.toString().toStdString() : "no answer");
}

}  // namespace firestore::testing
