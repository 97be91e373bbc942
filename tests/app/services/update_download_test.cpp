// Download, verification and hand-over of an installer, against an HTTP server on 127.0.0.1.
#include "app/services/update_impl_io.h"
#include "tests/support/run_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Answers every request with one fixed response.
class OneFileServer {
public:
    // Listens on a free loopback port chosen by the system, so tests can run side by side. The
    // handlers run from the event loop, which means an answer is sent only while the test is
    // waiting on a task.
    OneFileServer(int status, QByteArray body) : status_(status), body_(std::move(body))
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    // TCP may deliver a request in pieces. They are gathered in request_, and
                    // nothing is answered while that text lacks the blank line that ends HTTP
                    // headers.
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // Content-Length is taken from the real body, so the client sees a complete
                    // response whatever the status is.
                    QByteArray head = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Length: " +
                                      QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n";
                    socket->write(head + body_);
                    // disconnectFromHost closes after the pending bytes are written, so a body of
                    // a megabyte is not cut off.
                    socket->disconnectFromHost();
                });
                // The socket is deleted through the event loop because this runs inside one of its
                // own signals.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/setup").arg(server_.serverPort())); }
    // Counts answered requests, which lets a test prove that a refusal came before any network
    // traffic.
    int requests = 0;

private:
    QTcpServer server_;
    int status_;
    QByteArray body_;
    QByteArray request_;
};

// Gives the digest as lowercase hex; a test that needs capitals converts it.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Keeps only the permission bits, so the result compares directly with an octal mode. A file that
// cannot be examined gives -1, which equals no mode.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Runs one download to its end and returns its outcome: nullopt for an accepted file, otherwise
// the refusal text. A task that does not finish within 20 seconds is reported and also returns a
// text, so it cannot pass for success.
std::optional<QString> download(const OneFileServer& server, const QString& path, const QString& sha256,
                                std::vector<double>* fractions = nullptr)
{
    UpdateProgress progress = [fractions](double f) {
        if (fractions)
            fractions->push_back(f);
    };
    // The plain http address of the test server is accepted at this level; the HTTPS rule is
    // tested through applyUpdateImpl.
    auto result = testsupport::runTask(downloadInstaller(server.url(), path, sha256, progress, UpdateIo{}), 20000);
    EXPECT_TRUE(result.has_value()) << "the download did not end";
    return result.value_or(QStringLiteral("did not end"));
}

TEST(UpdateRefusals, AddressAndChecksumAreCheckedBeforeAnyDownload)
{
    // The body is a full million bytes, the smallest size accepted, so nothing about the file
    // itself would explain a refusal.
    OneFileServer server(200, QByteArray(1000000, 'x'));
    const QString http = server.url().toString();
    struct Case {
        QString url;
        std::optional<QString> sha;
        QString text;
    };
    // The first two cases carry a checksum, so the address alone is at fault. The last two have a
    // good address, one with its scheme in capitals, and show that an absent checksum and an empty
    // one are refused alike.
    const Case cases[] = {
        {http, QStringLiteral("ab"), "Небезопасный адрес обновления (требуется HTTPS)"},
        {"ftp://127.0.0.1/setup", QStringLiteral("ab"), "Небезопасный адрес обновления (требуется HTTPS)"},
        {"HTTPS://127.0.0.1:1/setup", std::nullopt, "Обновление без контрольной суммы отклонено"},
        {"https://127.0.0.1:1/setup", QString(), "Обновление без контрольной суммы отклонено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        auto text = testsupport::runTask(applyUpdateImpl(c.url, 7, c.sha, {}, UpdateIo{}));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, std::optional<QString>(c.text));
    }
    // The first case points at this server, so a count of zero shows that the address was refused
    // without a connection.
    EXPECT_EQ(server.requests, 0);
}

TEST(UpdateRefusals, StatusSizeAndDigestOfTheDownload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TolmaroPOS-Setup-7");
    const QByteArray exact(1000000, 'a');

    // This body is also too short and does not match the digest, yet the text names the code 404:
    // the status is judged first.
    OneFileServer missing(404, "nothing here");
    EXPECT_EQ(download(missing, path, sha256Of(exact)), std::optional<QString>("Сервер обновлений вернул код 404"));

    // One byte under the limit, with the digest of this very body, so size is the sole reason left
    // to refuse it.
    const QByteArray shorter(999999, 'a');
    OneFileServer small(200, shorter);
    EXPECT_EQ(download(small, path, sha256Of(shorter)),
              std::optional<QString>("Файл обновления повреждён (слишком маленький)"));

    OneFileServer good(200, exact);
    // The size is right and the digest belongs to other content, which leaves the checksum
    // comparison to refuse the file.
    EXPECT_EQ(download(good, path, sha256Of(QByteArray(1000000, 'b'))),
              std::optional<QString>("Контрольная сумма файла не совпала — обновление отменено"));
    EXPECT_TRUE(QFileInfo::exists(path)) << "a refused file stays where it is";

    // Exactly the smallest size, digest in capitals: accepted, with progress up to the whole.
    std::vector<double> fractions;
    // The same path still holds the refused file. The size check below shows it was replaced and
    // not extended: appending would give 2000000 bytes.
    EXPECT_EQ(download(good, path, sha256Of(exact).toUpper(), &fractions), std::nullopt);
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_EQ(QFile(path).size(), exact.size());
}

TEST(UpdateRefusals, NoServerIsAFailureText)
{
    // Opening and closing a listener yields a port number on which nothing answers, so the
    // connection fails at once and needs no outside host.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTemporaryDir dir;
    auto result = testsupport::runTask(downloadInstaller(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)),
                                                         dir.filePath("f"), "ab", {}, UpdateIo{}),
                                       20000);
    // The outer optional says whether the task ended, the inner one whether it ended with a
    // failure text. Both are asserted before the text is read.
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE((*result)->startsWith("Ошибка обновления: ")) << (*result)->toStdString();
}

TEST(UpdateHandOver, ThePrivateFolderIsTheOwnersAlone)
{
    QTemporaryDir root;
    QString error;
    const auto folder = makePrivateFolder(root.path(), &error);
    ASSERT_TRUE(folder) << error.toStdString();
    // Mode 0700 shuts out the group and other users, so no other ordinary account can swap the
    // installer between its check and its start.
    EXPECT_EQ(modeOf(*folder), 0700);
    EXPECT_NE(makePrivateFolder(root.path(), &error), folder) << "every update gets a fresh folder";
}

TEST(UpdateHandOver, StartsExactlyTheCheckedFileAndEndsTheProgram)
{
    QTemporaryDir root;
    const QString installer = QDir(*makePrivateFolder(root.path(), nullptr)).filePath(installerFileName(7));
    QFile file(installer);
    // The file is created without asking for execute permission; the mode 0700 expected further
    // down is therefore the work of handOver.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();

    std::vector<UpdateLaunch> started;
    std::vector<int> exits;
    // Starting a process and leaving the program are replaced by recorders, so the test can follow
    // the hand-over without launching anything or ending itself.
    UpdateIo io;
    io.programPath = "/opt/tolmaro/TolmaroPOS";
    io.startDetached = [&](const UpdateLaunch& launch) {
        started.push_back(launch);
        return true;
    };
    io.exitProgram = [&](int code) { exits.push_back(code); };
    io.exitDelay = std::chrono::milliseconds(0);
    auto result = testsupport::runTask(handOver(installer, io));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    // Exactly one exit, with code 0, is expected after a successful start.
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(modeOf(installer), 0700);
    ASSERT_EQ(started.size(), 1u);
    // handOverLaunches lists the possible launches in order. Once the first one starts, no other
    // is tried, hence the single entry in started.
    EXPECT_EQ(started[0], handOverLaunches(installer, io.programPath).first());
    EXPECT_TRUE(started[0].arguments.contains(installer));
    EXPECT_TRUE(started[0].arguments.contains(io.programPath));
    EXPECT_EQ(started[0].workingDirectory, QFileInfo(installer).absolutePath());

    // A process that cannot be started leaves the program running.
    exits.clear();
    // Each launch now fails. The result must be a text and the exit list must stay empty, or the
    // user would be left with neither the old program nor the new one.
    io.startDetached = [](const UpdateLaunch&) { return false; };
    result = testsupport::runTask(handOver(installer, io));
    ASSERT_TRUE(result && *result);
    EXPECT_TRUE((*result)->startsWith("Ошибка обновления: "));
    EXPECT_TRUE(exits.empty());
}

// The real hand-over with paths that a shell would split or expand: the installer receives the
// silent switches, then the program starts; nothing of the paths is run as text.
TEST(UpdateHandOver, PathsArePassedAsArgumentsNotAsText)
{
    QTemporaryDir root;
    // The folder name holds spaces, a command substitution, both kinds of quote and a semicolon.
    // If a shell read it as text, it would split the path or create a file called pwned.
    const QString odd = root.filePath("a b $(touch pwned) 'q\" ;x");
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString marker = root.filePath("marker.txt");
    // Writes a small shell script into the oddly named folder and makes it executable for its
    // owner, so that it can stand in for a real installer or program.
    const auto script = [&](const QString& name, const QString& body) {
        const QString path = QDir(odd).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    // The installer script records its first three arguments in the marker file, which shows what
    // it was really given. The marker lies outside the odd folder, so its path can be quoted
    // simply.
    const QString installer =
        script("setup $HOME", "printf 'installer %s %s %s\\n' \"$1\" \"$2\" \"$3\" >> '" + marker + "'");
    const QString program = script("TolmaroPOS `id`", "echo program >> '" + marker + "'");

    // startDetached is left unset here, so real processes are started; only the exit is replaced.
    UpdateIo io;
    io.programPath = program;
    std::vector<int> exits;
    io.exitProgram = [&](int code) { exits.push_back(code); };
    io.exitDelay = std::chrono::milliseconds(0);
    auto result = testsupport::runTask(handOver(installer, io));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(*result, std::nullopt);
    EXPECT_EQ(exits, std::vector<int>{0});

    // Reads the file afresh on each call, because the detached scripts write it while the test is
    // polling. A file that is not there yet reads as empty.
    const auto markerText = [&] {
        QFile file(marker);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // handOver returns before the scripts are done. The program writes last, so its line means
    // that both have run.
    ASSERT_TRUE(testsupport::waitUntil([&] { return markerText().contains("program"); }, 15000)) << markerText().toStdString();
    // Comparing the whole text also proves the order and that each script ran once.
    EXPECT_EQ(markerText(), "installer /VERYSILENT /SUPPRESSMSGBOXES /NORESTART\nprogram\n");
    EXPECT_FALSE(QFileInfo::exists(QDir(root.path()).filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
}

}  // namespace
