/*
 * Checks CloudAuthBackend against a running Auth emulator and, in the last test, against a port
 * where nobody listens. The fixture wipes the emulator's accounts before each test and builds
 * backends that keep their session in a temporary directory and read the time from the fixture.
 * Tests advance that time to age a token without waiting, and build a second backend over the same
 * directory to play a restart. Calls go through run(), which completes the coroutine, while
 * emulatorRequest() changes accounts without the backend knowing.
 */
#include "cloud/auth/cloud_auth_backend.h"
#include "tests/cloud/auth/auth_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

using authtest::run;

namespace {

// Names the project both for the backend and for the administration calls; the two must agree, or
// the wipe would miss the accounts that the tests create.
const QString kProject = QStringLiteral("demo-tolmaro");

// The claims of an ID token (the emulator's tokens are unsigned JWTs).
QJsonObject tokenClaims(const QString& token)
{
    // A JWT is header.payload.signature, so section 1 is the payload. A string in another form
    // ends as an empty object, whose claims do not match a real user id.
    const QByteArray payload = token.section(QLatin1Char('.'), 1, 1).toLatin1();
    return QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding)).object();
}

// One request to the emulator's own administration API.
int emulatorRequest(const QByteArray& verb, const QString& path, const QJsonObject& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1%2").arg(qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST"), path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer owner");
    QNetworkReply* reply = network.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
    // If the wait runs out, the status attribute is not set and toInt() gives 0, so a caller that
    // expects 200 fails.
    testsupport::waitUntil([&] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The reply is deleted by hand while its manager still exists; the manager goes at the end of
    // the function.
    delete reply;
    return status;
}

class CloudAuthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without an emulator the tests are skipped, not failed, and their bodies do not run.
        if (qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST"))
            GTEST_SKIP() << "FIREBASE_AUTH_EMULATOR_HOST is not set: start the Auth emulator (scripts/emulators/auth.sh)";
        // Accounts stay in the emulator from one test to the next. Several tests sign up with the
        // same address, which would otherwise be refused as already in use.
        ASSERT_EQ(emulatorRequest("DELETE", QStringLiteral("/emulator/v1/projects/%1/accounts").arg(kProject)), 200);
    }

    std::unique_ptr<CloudAuthBackend> start()
    {
        CloudAuthBackend::Options options =
            CloudAuthBackend::optionsFor(QStringLiteral("fake-api-key"), kProject, dir.path());
        // The lambda reads now at each call, so changing the field also affects a backend that is
        // already running. The fixture must outlive the backend, as it does for the local ones in
        // the tests.
        options.clock = [this] { return now; };
        return std::make_unique<CloudAuthBackend>(options);
    }
    QString sessionFile() const { return dir.filePath(QStringLiteral("auth_session.json")); }

    QTemporaryDir dir;
    QDateTime now = QDateTime::currentDateTimeUtc();
};

TEST_F(CloudAuthTest, SignUpSignsInAndSignInChecksThePassword)
{
    auto auth = start();
    authtest::StateLog log;
    log.listen(*auth);
    // The first notification arrives before any sign-in and reports the current state, here no
    // user.
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_FALSE(log.states[0].has_value());

    const auto created = run(auth->createUserWithEmailAndPassword("Owner@Cafe.uz", "secret1"));
    ASSERT_TRUE(created.ok()) << created.error.code.toStdString() << " " << created.error.message.toStdString();
    ASSERT_TRUE(created.value.user);
    EXPECT_FALSE(created.value.user->uid.isEmpty());
    // The address was given in mixed case and comes back in lower case.
    EXPECT_EQ(created.value.user->email, "owner@cafe.uz");
    EXPECT_EQ(auth->currentUser(), created.value.user);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.states[1], created.value.user);

    auth->signOut();
    EXPECT_FALSE(auth->currentUser());
    const auto wrong = run(auth->signInWithEmailAndPassword("owner@cafe.uz", "secret2"));
    // A server may decline to say whether the address or the password was wrong, so either code is
    // accepted.
    EXPECT_TRUE(wrong.error.code == "wrong-password" || wrong.error.code == "invalid-credential")
        << wrong.error.code.toStdString();
    const auto signedIn = run(auth->signInWithEmailAndPassword("owner@cafe.uz", "secret1"));
    ASSERT_TRUE(signedIn.ok());
    EXPECT_EQ(signedIn.value.user->uid, created.value.user->uid);
}

TEST_F(CloudAuthTest, RefusalsCarryTheFirebaseCodes)
{
    auto auth = start();
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("taken@cafe.uz", "secret1")).ok());
    auth->signOut();
    // The new password is long enough, so the address alone causes the refusal.
    EXPECT_EQ(run(auth->createUserWithEmailAndPassword("taken@cafe.uz", "other12")).error.code, "email-already-in-use");
    // Five characters are one fewer than the six that Firebase asks for.
    EXPECT_EQ(run(auth->createUserWithEmailAndPassword("new@cafe.uz", "12345")).error.code, "weak-password");
    EXPECT_EQ(run(auth->createUserWithEmailAndPassword("not-an-address", "secret1")).error.code, "invalid-email");
    const QString unknown = run(auth->signInWithEmailAndPassword("nobody@cafe.uz", "secret1")).error.code;
    EXPECT_TRUE(unknown == "user-not-found" || unknown == "invalid-credential") << unknown.toStdString();
    // None of the refused calls may leave a user signed in.
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(CloudAuthTest, ADisabledUserCannotSignIn)
{
    auto auth = start();
    const auto created = run(auth->createUserWithEmailAndPassword("staff@cafe.uz", "secret1"));
    ASSERT_TRUE(created.ok());
    // Disables the account on the server only. The backend still holds its signed-in user, so the
    // test signs out and tries to sign in again.
    ASSERT_EQ(emulatorRequest("POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/accounts:update").arg(kProject),
                              QJsonObject{{"localId", created.value.user->uid}, {"disableUser", true}}),
              200);
    auth->signOut();
    EXPECT_EQ(run(auth->signInWithEmailAndPassword("staff@cafe.uz", "secret1")).error.code, "user-disabled");
}

TEST_F(CloudAuthTest, TheIdTokenIsRefreshedBeforeItExpires)
{
    auto auth = start();
    const auto created = run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1"));
    ASSERT_TRUE(created.ok());
    const auto first = run(auth->getIdToken());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(tokenClaims(first.value).value("user_id").toString(), created.value.user->uid);

    // 56 minutes later the hour-long token is close enough to its end to be refreshed. The server
    // now refuses this user, which shows that the server was asked.
    ASSERT_EQ(emulatorRequest("POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/accounts:update").arg(kProject),
                              QJsonObject{{"localId", created.value.user->uid}, {"disableUser", true}}),
              200);
    now = now.addSecs(50 * 60);
    // The account is already disabled on the server, so getting the first token back shows that
    // the backend answered from its own copy.
    EXPECT_EQ(run(auth->getIdToken()).value, first.value);  // still 10 minutes left: no call
    // Now 56 minutes have passed and 4 remain, which is inside the margin for a refresh.
    now = now.addSecs(6 * 60);
    authtest::StateLog log;
    // Attached only now, so states[0] is the user who is still signed in and states[1] is the
    // sign-out caused by the refusal.
    log.listen(*auth);
    ASSERT_TRUE(log.waitFor(1));
    const auto refused = run(auth->getIdToken());
    EXPECT_EQ(refused.error.code, "user-disabled");
    // A session the server refuses for good is ended.
    EXPECT_FALSE(auth->currentUser());
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_FALSE(log.states[1].has_value());
    // The stored session goes as well, so a restart would not bring the refused user back.
    EXPECT_FALSE(QFile::exists(sessionFile()));
}

TEST_F(CloudAuthTest, ARefreshGivesANewValidToken)
{
    auto auth = start();
    const auto created = run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1"));
    ASSERT_TRUE(created.ok());
    // Leaves 2 minutes of the hour, so the next call has to fetch a new token.
    now = now.addSecs(58 * 60);
    const auto refreshed = run(auth->getIdToken());
    ASSERT_TRUE(refreshed.ok()) << refreshed.error.code.toStdString();
    EXPECT_EQ(tokenClaims(refreshed.value).value("user_id").toString(), created.value.user->uid);
    // The argument asks for a refresh even though a token was fetched just before.
    const auto forced = run(auth->getIdToken(true));
    ASSERT_TRUE(forced.ok());
    EXPECT_EQ(tokenClaims(forced.value).value("user_id").toString(), created.value.user->uid);
}

TEST_F(CloudAuthTest, TheUserSurvivesARestartInAPrivateFile)
{
    std::optional<AuthUser> user;
    {
        // The block destroys this backend without signing out, as when the program exits, so the
        // session has to come from the file afterwards.
        auto auth = start();
        user = run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "Very$ecret77")).value.user;
        ASSERT_TRUE(user);
    }
    // Only the file's owner may read or write it, because it holds what is needed to continue the
    // session.
    EXPECT_EQ(authtest::fileMode(sessionFile()), 0600);
    EXPECT_FALSE(authtest::fileBytes(sessionFile()).contains("Very$ecret77"));

    auto again = start();
    // Checked right after construction, before any call has run: the user is restored from the
    // file alone.
    EXPECT_EQ(again->currentUser(), user);
    authtest::StateLog log;
    log.listen(*again);
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.states[0], user);
    // The new run has no ID token yet: it gets one with the stored refresh token.
    const auto token = run(again->getIdToken());
    ASSERT_TRUE(token.ok()) << token.error.code.toStdString();
    EXPECT_EQ(tokenClaims(token.value).value("user_id").toString(), user->uid);

    again->signOut();
    EXPECT_FALSE(QFile::exists(sessionFile()));
    // Drops the signed-out backend before the next one opens the same directory; that one must
    // start without a user.
    again.reset();
    EXPECT_FALSE(start()->currentUser());
}

TEST_F(CloudAuthTest, ASessionOfAnotherProjectIsIgnored)
{
    {
        auto auth = start();
        ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    }
    // Uses the same directory, where the first backend left its session, but another project id.
    // The stored user must not carry over.
    CloudAuthBackend other(CloudAuthBackend::optionsFor(QStringLiteral("fake-api-key"), QStringLiteral("demo-other"), dir.path()));
    EXPECT_FALSE(other.currentUser());
}

TEST_F(CloudAuthTest, VerificationAndResetMailsAreAccepted)
{
    auto auth = start();
    // Nobody is signed in yet, so there is no address to verify and the call reports that as an
    // error code.
    EXPECT_EQ(run(auth->sendEmailVerification()).code, "no-current-user");
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    const AuthError verification = run(auth->sendEmailVerification());
    EXPECT_TRUE(verification.ok()) << verification.code.toStdString();
    EXPECT_TRUE(run(auth->sendPasswordResetEmail("owner@cafe.uz")).ok());
}

// A plain TEST without the fixture, so it also runs when no emulator is set up.
TEST(CloudAuthNetwork, AnUnreachableServerIsANetworkFailure)
{
    QTemporaryDir dir;
    QTcpServer probe;
    // Borrows a free port from the system; after the close a connection to it is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();  // nothing listens there now

    // Filled in by hand instead of through optionsFor(), so that both service addresses point at
    // the closed port.
    CloudAuthBackend::Options options;
    options.apiKey = QStringLiteral("key");
    options.projectId = kProject;
    options.identityToolkitUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/identitytoolkit.googleapis.com/v1/").arg(port));
    options.secureTokenUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/securetoken.googleapis.com/v1/token").arg(port));
    options.sessionFile = dir.filePath(QStringLiteral("auth_session.json"));
    CloudAuthBackend auth(options);
    EXPECT_EQ(run(auth.signInWithEmailAndPassword("owner@cafe.uz", "secret1")).error.code, "network-request-failed");
    // The mail call returns the AuthError itself, while sign-in wraps it in a result; both must
    // report the same code.
    EXPECT_EQ(run(auth.sendPasswordResetEmail("owner@cafe.uz")).code, "network-request-failed");
    EXPECT_FALSE(auth.currentUser());
}

}  // namespace
