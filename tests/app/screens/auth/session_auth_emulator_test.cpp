// The sign-in flows with Firebase Authentication (the Auth emulator) and the embedded store, or
// the cloud store on the Firestore emulator.
#include "app/data/serializers.h"
#include "app/services/auth_service.h"
#include "cloud/auth/cloud_auth_backend.h"
#include "tests/app/screens/auth/session_fixture.h"
#include "tests/support/emulator_cloud_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace sessiontest;

namespace {

const QString kProject = QStringLiteral("demo-tolmaro");

// Empties the emulator's accounts, so every test starts from none.
int clearEmulatorAccounts()
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/emulator/v1/projects/%2/accounts")
                                     .arg(qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST"), kProject)));
    request.setRawHeader("Authorization", "Bearer owner");
    QNetworkReply* reply = network.deleteResource(request);
    testsupport::waitUntil([&] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

class SessionWithAuthEmulator : public SessionFixture {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST"))
            GTEST_SKIP() << "FIREBASE_AUTH_EMULATOR_HOST is not set: start the Auth emulator (scripts/emulators/auth.sh)";
        ASSERT_EQ(clearEmulatorAccounts(), 200);
        SessionFixture::SetUp();
        cloud = startCloudAuth();
        state = makeState(cloud.get());
    }

    void TearDown() override
    {
        state.reset();
        cloud.reset();
        SessionFixture::TearDown();
    }

    std::unique_ptr<CloudAuthBackend> startCloudAuth()
    {
        return std::make_unique<CloudAuthBackend>(
            CloudAuthBackend::optionsFor(QStringLiteral("fake-api-key"), kProject, dir.path()));
    }

    std::unique_ptr<CloudAuthBackend> cloud;
};

TEST_F(SessionWithAuthEmulator, RegisterRestoreSignInPinAndLogout)
{
    const QString cafeId = registerVenue(*state);
    ASSERT_FALSE(cafeId.isEmpty());
    ASSERT_TRUE(state->isFirestore());
    const QString uid = cloud->currentUser().value_or(AuthUser{}).uid;
    EXPECT_FALSE(uid.isEmpty());

    // Restart: the session file brings the user back and the venue is bound without sign-in.
    state.reset();
    cloud = startCloudAuth();
    state = makeState(cloud.get());
    finish(state->restoreSession());
    EXPECT_TRUE(state->isFirestore());
    EXPECT_EQ(state->cafeId, cafeId);

    // Lock, then the owner's PIN opens the register again.
    state->lock();
    EXPECT_FALSE(state->currentEmployee);
    EXPECT_EQ(state->loginByPin("1234"), std::optional<QString>("Дилноза"));

    // Sign-out unbinds; a wrong password is told in Russian; the right one binds again.
    finish(state->logout());
    EXPECT_FALSE(state->isFirestore());
    EXPECT_FALSE(cloud->currentUser());
    EXPECT_EQ(store->liveListeners, 0);
    EXPECT_FALSE(run(state->loginByEmail("owner@cafe.uz", "wrong-one")));
    EXPECT_EQ(state->authError, "Неверный логин или пароль");
    EXPECT_EQ(run(state->loginByEmail(" owner@cafe.uz ", "secret1")), std::optional<QString>("Дилноза"));
    EXPECT_EQ(cloud->currentUser().value_or(AuthUser{}).uid, uid);
}

// Against the real Auth service: a registration whose venue could not be created leaves the
// account; signing in tells how to finish, and registering again with the same password does.
TEST_F(SessionWithAuthEmulator, AStoppedRegistrationIsCompletedByRegisteringAgain)
{
    store->refuseWritesUnder = "cafes/";
    EXPECT_FALSE(run(state->registerCafe("Кофейня", "owner@cafe.uz", "Дилноза", "secret1", "1234")));
    EXPECT_EQ(state->authError, "Не удалось создать заведение. Проверьте соединение.");
    EXPECT_TRUE(state->verificationMailSent);  // the service sends the verification mail
    store->refuseWritesUnder.clear();
    finish(state->logout());

    EXPECT_FALSE(run(state->loginByEmail("owner@cafe.uz", "secret1")));
    ASSERT_TRUE(state->authError);
    EXPECT_TRUE(state->authError->startsWith("Регистрация не завершена")) << state->authError->toStdString();
    EXPECT_FALSE(cloud->currentUser());

    EXPECT_FALSE(run(state->registerCafe("Кофейня", "owner@cafe.uz", "Дилноза", "wrong-one", "1234")));
    EXPECT_EQ(state->authError, "E-mail уже зарегистрирован");
    EXPECT_EQ(run(state->registerCafe("Кофейня", "owner@cafe.uz", "Дилноза", "secret1", "1234")),
              std::optional<QString>("Дилноза"));
    EXPECT_TRUE(state->isFirestore());
    EXPECT_EQ(read("cafes/" + state->cafeId.value_or("")).value("name").toString(), "Кофейня");
}

TEST_F(SessionWithAuthEmulator, RegisteringTheSameEMailTwiceIsRefused)
{
    registerVenue(*state);
    finish(state->logout());
    EXPECT_FALSE(run(state->registerCafe("Второе", "owner@cafe.uz", "Имя", "secret2", "4321")));
    EXPECT_EQ(state->authError, "E-mail уже зарегистрирован");
    EXPECT_FALSE(state->authBusy);
}

// The cloud store on the Firestore emulator, reached through a relay that a test can cut, as
// the register reaches Cloud Firestore.
class CloudSessionWithAuthEmulator : public SessionWithAuthEmulator {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST"))
            GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
        SessionWithAuthEmulator::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        projectId = testsupport::freshEmulatorProject(QStringLiteral("session"));
        relay = testsupport::relayToFirestoreEmulator();
        ASSERT_TRUE(relay);
        relayPort = relay->port();
    }

    void TearDown() override
    {
        state.reset();
        cloudStore.reset();
        SessionWithAuthEmulator::TearDown();
    }

    std::unique_ptr<firestore::CloudStore> openCloudStore()
    {
        return testsupport::openEmulatorCloudStore(dir.filePath(QStringLiteral("cloud_cache.db")), projectId,
                                                   QStringLiteral("127.0.0.1:%1").arg(relayPort));
    }

    void put(const QString& path, const QVariantMap& data)
    {
        auto written = testsupport::runTask(firestore::Firestore(cloudStore.get()).document(path).set(data), 15000);
        ASSERT_TRUE(written.has_value() && written->ok()) << path.toStdString();
    }

    QString projectId;
    std::unique_ptr<TcpForwarder> relay;
    quint16 relayPort = 0;
    std::unique_ptr<firestore::CloudStore> cloudStore;
};

// A cashier signed in by login and venue code; the register is killed and started again while the
// server cannot be reached: it binds the venue from its cache, as the owner's does.
TEST_F(CloudSessionWithAuthEmulator, AStaffRegisterRestartsFromItsCacheWhileTheServerIsUnreachable)
{
    const QString venue = QStringLiteral("venue1");
    cloudStore = openCloudStore();
    ASSERT_TRUE(cloudStore);
    const auto account = run(cloud->createUserWithEmailAndPassword(AuthService::employeeEmail("kassir", venue), "secret1"));
    ASSERT_TRUE(account.ok() && account.value.user);
    const QString uid = account.value.user->uid;
    cloud->signOut();
    Employee cashier;
    cashier.id = 2;
    cashier.name = QStringLiteral("Кассир");
    cashier.role = QStringLiteral("Кассир");
    cashier.login = QStringLiteral("kassir");
    cashier.uid = uid;
    cashier.active = true;
    put("cafes/" + venue, {{"name", "Кофейня"}, {"ownerUid", "someone-else"}, {"code", "123456"}});
    put("cafeCodes/123456", {{"cafeId", venue}});
    put("cafes/" + venue + "/employees/" + uid, employeeToMap(cashier));

    state = makeState(cloud.get(), cloudStore.get());
    EXPECT_EQ(run(state->loginByStaffCode("kassir", "123456", "secret1")), std::optional<QString>("Кассир"))
        << state->authError.value_or("").toStdString();
    ASSERT_EQ(state->cafeId, venue);
    ASSERT_TRUE(testsupport::waitUntil([&] { return cloudStore->pendingBatchCount() == 0; }, 15000));

    // Killed, and started again during an outage.
    state.reset();
    cloudStore.reset();
    cloud.reset();
    relay->close();
    cloudStore = openCloudStore();
    cloud = startCloudAuth();
    state = makeState(cloud.get(), cloudStore.get());
    finish(state->restoreSession());
    EXPECT_FALSE(state->authError) << state->authError->toStdString();
    EXPECT_EQ(state->cafeId, venue);
    EXPECT_TRUE(state->isFirestore());
    ASSERT_TRUE(state->currentEmployee);
    EXPECT_EQ(state->currentEmployee->name, "Кассир");
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Кофейня");
    const auto code = run(state->repo().cafeIdByCode("123456"));
    EXPECT_TRUE(code.ok()) << code.error.toString().toStdString();
    EXPECT_EQ(code.value, std::optional<QString>(venue));
}

}  // namespace
