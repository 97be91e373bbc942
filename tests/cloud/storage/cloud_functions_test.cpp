/*
 * Checks the client of the callable functions over real HTTP, with a server on loopback in the
 * place of the deployed functions. A test sets the server's handler, makes a call, and then looks
 * at both ends: the request that the server recorded and the CallableResult that came back. The
 * handler has to be set before the call it should answer. Two further tests need no server: one
 * calls a port where nobody listens, the other compares addresses only.
 */
#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/functions/cloud_functions.h"
#include "tests/cloud/storage/local_http_server.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The empty phone and the two null values are there on purpose: they show that empty and null
// fields survive the way into JSON.
QVariantMap createEmployeeData()
{
    return QVariantMap{
        {"cafeId", "c1"}, {"login", "cashier"}, {"password", "secret1"}, {"name", "Алия"},
        {"role", "Кассир"}, {"phone", ""}, {"pinSalt", QVariant()}, {"pinHash", QVariant()},
    };
}

class CloudFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    CallableResult call(CloudFunctions& functions, const QString& name, const QVariantMap& data)
    {
        // A call that does not finish gets the status "TEST", which no expectation here uses, so
        // it shows up as a plain mismatch instead of an exception.
        return testsupport::runTask(functions.call(name, data)).value_or(CallableResult{{}, {"TEST", "no answer"}});
    }
    // Without a backend the calls carry no token. The base address ends in a slash, and the
    // function's name is expected right after it.
    CloudFunctions functions(AuthBackend* auth = nullptr)
    {
        return CloudFunctions(CloudFunctions::Options{server.url(QStringLiteral("/demo-tolmaro/us-central1/")), 10000}, auth);
    }

    LocalHttpServer server;
};

TEST_F(CloudFunctionsTest, TheCallPostsTheDataAndReadsTheResult)
{
    server.setHandler([](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{200, R"({"result":{"uid":"u-42","created":true}})"};
    });
    QTemporaryDir dir;
    EmbeddedAuthBackend auth(EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path()));
    // Creating the account also signs it in, so a token can be had on the next line.
    ASSERT_TRUE(testsupport::runTask(auth.createUserWithEmailAndPassword("owner@cafe.uz", "secret1"), 30000)->ok());
    const QString token = testsupport::runTask(auth.getIdToken())->value;

    auto f = functions(&auth);
    const CallableResult result = call(f, QStringLiteral("createEmployee"), createEmployeeData());
    ASSERT_TRUE(result.ok()) << result.error.status.toStdString() << " " << result.error.message.toStdString();
    EXPECT_EQ(result.data.toMap().value("uid").toString(), "u-42");
    EXPECT_EQ(result.data.toMap().value("created").toBool(), true);

    // Asserted before first(), which must not be called on an empty list. It also shows that one
    // call sends one request.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/demo-tolmaro/us-central1/createEmployee");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + token.toUtf8());
    const QJsonObject data = QJsonDocument::fromJson(request.body).object().value("data").toObject();
    EXPECT_EQ(data.value("cafeId").toString(), "c1");
    EXPECT_EQ(data.value("name").toString(), "Алия");
    // A missing key would give an undefined value, for which isNull() is false, so this line fails
    // if the field is dropped.
    EXPECT_TRUE(data.value("pinSalt").isNull());  // sent as null, not left out
    EXPECT_TRUE(data.contains("pinHash"));
}

TEST_F(CloudFunctionsTest, AnErrorPayloadIsTheCallsError)
{
    // The status comes from the payload here, not from the HTTP code.
    server.setHandler([](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{409, R"({"error":{"status":"ALREADY_EXISTS","message":"login taken"}})"};
    });
    auto f = functions();
    const CallableResult result = call(f, QStringLiteral("createEmployee"), createEmployeeData());
    EXPECT_EQ(result.error.status, "ALREADY_EXISTS");
    EXPECT_EQ(result.error.message, "login taken");
    EXPECT_FALSE(server.requests().first().headers.contains("authorization"));  // nobody signed in
}

TEST_F(CloudFunctionsTest, RepliesWithoutAnErrorBodyTakeTheirStatusFromHttp)
{
    // A bare 404: no function is deployed at that address.
    const std::pair<int, const char*> cases[] = {{404, "UNIMPLEMENTED"}, {500, "INTERNAL"}, {503, "UNAVAILABLE"}, {418, "UNKNOWN"}};
    auto f = functions();
    for (const auto& [http, status] : cases) {
        SCOPED_TRACE(http);
        // The copy by name is needed because C++17 lambdas can't capture a structured binding
        // directly; it also lets the handler keep the number by itself.
        server.setHandler([http = http](const LocalHttpServer::Request&) {
            return LocalHttpServer::Response{http, "<html>no</html>", "text/html"};
        });
        EXPECT_EQ(call(f, QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}, {"uid", "u1"}}).error.status, status);
    }
    // A 200 is not enough: the reply must have a "result" key. A null under that key is a success,
    // as the next reply shows.
    server.setHandler([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{200, R"({"nothing":1})"}; });
    EXPECT_EQ(call(f, QStringLiteral("deleteEmployee"), {}).error.status, "INTERNAL");
    server.setHandler([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{200, R"({"result":null})"}; });
    EXPECT_TRUE(call(f, QStringLiteral("deleteEmployee"), {}).ok());
}

TEST(CloudFunctionsNetwork, AnUnreachableFunctionFails)
{
    // The system picks a free port, and closing the probe leaves nobody listening there, so the
    // connection is refused. The port is read before close(), while it is still known.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    CloudFunctions f(CloudFunctions::Options{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 10000}, nullptr);
    const auto result = testsupport::runTask(f.call(QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}, {"uid", "u1"}}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error.status, "UNAVAILABLE");
    EXPECT_FALSE(result->error.message.isEmpty());
}

TEST(CloudFunctionsAddress, TheProjectsAddressIsBuiltFromRegionAndProject)
{
    // With the region left out, us-central1 is used. The host is the region, a dash and the
    // project: "europe-west1" and "p" give europe-west1-p.
    EXPECT_EQ(CloudFunctions::optionsFor(QStringLiteral("demo-tolmaro")).baseUrl.toString(),
              "https://us-central1-demo-tolmaro.cloudfunctions.net/");
    EXPECT_EQ(CloudFunctions::optionsFor(QStringLiteral("p"), QStringLiteral("europe-west1")).baseUrl.toString(),
              "https://europe-west1-p.cloudfunctions.net/");
}

}  // namespace
