/*
 * Runs CloudFileStorage against a local HTTP server and checks both sides of an upload: the
 * download URL it gives and the requests that reached the server. Each fixture test sets the
 * server's handler before it uploads, then reads the recorded requests. Uploads run to completion
 * through runTask, so the requests can be examined right after the call. The last test needs no
 * server: it aims at a port where nothing listens.
 */
#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/storage/cloud_file_storage.h"
#include "tests/cloud/storage/local_http_server.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("cafes/c1/products/1712345678901234.jpg");
// The same path as kPath with every slash as %2F, since the service takes the object name as a
// single path segment. The two constants have to be changed together.
const QByteArray kEncodedPath = "cafes%2Fc1%2Fproducts%2F1712345678901234.jpg";

// Builds the JSON the service replies with. For an empty argument the downloadTokens key is left
// out altogether, which is the reply that makes a second request necessary.
QByteArray metadata(const QString& tokens)
{
    QJsonObject object{{"name", kPath}, {"bucket", "demo-tolmaro.appspot.com"}, {"contentType", "image/jpeg"}};
    if (!tokens.isEmpty())
        object.insert("downloadTokens", tokens);
    return QJsonDocument(object).toJson();
}

class CloudStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // The storage gets the auth pointer as it is, so a backend passed here has to outlive the
    // uploads made with it.
    CloudFileStorage storage(AuthBackend* auth = nullptr)
    {
        return CloudFileStorage(CloudFileStorage::Options{server.url(QString()), QStringLiteral("demo-tolmaro.appspot.com"), 10000},
                                auth);
    }
    std::optional<QString> upload(CloudFileStorage& s, const QString& path, const QByteArray& bytes)
    {
        // There are two layers of optional: the outer one is empty when the task did not finish,
        // the inner one when the upload failed. Both become none here; the unreachable-service
        // test calls runTask itself to keep them apart.
        return testsupport::runTask(s.upload(path, bytes, QStringLiteral("image/jpeg"))).value_or(std::nullopt);
    }
    QString expectedUrl(const QString& token) const
    {
        return server.url(QString()).toString() + "/v0/b/demo-tolmaro.appspot.com/o/" + kEncodedPath
            + "?alt=media&token=" + token;
    }

    LocalHttpServer server;
};

TEST_F(CloudStorageTest, UploadPostsTheBytesAndBuildsTheDownloadUrl)
{
    // The reply offers two tokens separated by a comma. The URL is expected to carry the first,
    // tok-1, and not the whole list.
    server.setHandler([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{200, metadata("tok-1,tok-2")}; });
    auto s = storage();
    // The length is given because the bytes are raw data, not text: four escaped bytes and the
    // eight characters of " picture" make 12. The space also ends the last hex escape.
    const QByteArray bytes("\xff\xd8\xff\xe0 picture", 12);
    const auto url = upload(s, kPath, bytes);
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, expectedUrl("tok-1"));

    // The POST reply already held a token, so no request for metadata may follow.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v0/b/demo-tolmaro.appspot.com/o?name=" + kEncodedPath);
    EXPECT_EQ(request.headers.value("content-type"), "image/jpeg");
    EXPECT_EQ(request.body, bytes);
    EXPECT_FALSE(request.headers.contains("authorization"));  // nobody signed in
}

TEST_F(CloudStorageTest, TheSignedInUsersTokenGoesWithTheUpload)
{
    // Declared before auth, so the folder with the account and session files is deleted after the
    // backend that uses them.
    QTemporaryDir dir;
    EmbeddedAuthBackend auth(EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path()));
    ASSERT_TRUE(testsupport::runTask(auth.createUserWithEmailAndPassword("owner@cafe.uz", "secret1"), 30000)->ok());
    const QString token = testsupport::runTask(auth.getIdToken())->value;
    ASSERT_FALSE(token.isEmpty());

    server.setHandler([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{200, metadata("tok")}; });
    auto s = storage(&auth);
    ASSERT_TRUE(upload(s, kPath, "bytes"));
    // The storage service expects the scheme "Firebase" before the token, where the callable
    // functions use "Bearer".
    EXPECT_EQ(server.requests().first().headers.value("authorization"), "Firebase " + token.toUtf8());
}

TEST_F(CloudStorageTest, WithoutTokensInTheReplyTheMetadataIsAskedFor)
{
    // The handler answers by method: the POST gets metadata without a token, the GET that follows
    // gets one.
    server.setHandler([](const LocalHttpServer::Request& request) {
        return LocalHttpServer::Response{200, metadata(request.method == "GET" ? "later-token" : QString())};
    });
    auto s = storage();
    const auto url = upload(s, kPath, "bytes");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, expectedUrl("later-token"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].method, "GET");
    // The object is now addressed in the path instead of the name parameter, and without
    // alt=media, which would ask for the content in place of the metadata.
    EXPECT_EQ(server.requests()[1].target, "/v0/b/demo-tolmaro.appspot.com/o/" + kEncodedPath);
}

TEST_F(CloudStorageTest, FailuresGiveNone)
{
    auto s = storage();
    server.setHandler([](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{403, R"({"error":{"code":403,"message":"Permission denied."}})"};
    });
    EXPECT_FALSE(upload(s, kPath, "bytes"));

    // Both the POST and the follow-up GET get metadata without tokens, so no usable URL can be
    // built even though the upload was accepted with 200.
    server.setHandler([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{200, metadata(QString())}; });
    EXPECT_FALSE(upload(s, kPath, "bytes"));  // no download token anywhere

    server.setHandler([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{200, "not json", "text/plain"}; });
    EXPECT_FALSE(upload(s, kPath, "bytes"));

    // The server keeps the requests of the earlier cases, so the count is compared with its value
    // just before, not with zero.
    const qsizetype before = server.requests().size();
    EXPECT_FALSE(upload(s, QStringLiteral("cafes/../x.jpg"), "bytes"));
    EXPECT_EQ(server.requests().size(), before);  // a refused path is never sent
}

TEST(CloudStorageNetwork, AnUnreachableServiceGivesNone)
{
    // Listening lets the system pick a free port, and closing the probe leaves that port without a
    // listener, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    CloudFileStorage s(CloudFileStorage::Options{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("b"), 10000},
                       nullptr);
    const auto result = testsupport::runTask(s.upload(kPath, "bytes", QStringLiteral("image/jpeg")));
    ASSERT_TRUE(result.has_value());  // the upload completed
    EXPECT_FALSE(result->has_value());
}

}  // namespace
