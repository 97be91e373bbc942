/*
 * Downloads an installer, verifies the stored file and starts it in place of the running program.
 * applyUpdateImpl drives the steps: it refuses a non-HTTPS address or a missing digest before
 * touching the disk, makes the folder, awaits downloadInstaller, and goes on to handOver only if
 * that returned no text. In these coroutines an empty optional means success and a filled one is
 * the message for the user. UpdateIo is passed along by value and carries the limits and the
 * replaceable hooks.
 */
#include "app/services/update_impl_io.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

namespace {

QString failed(const QString& reason)
{
    return QStringLiteral("Ошибка обновления: ") + reason;
}

// Used for the folder, where the execute bit is the right to enter it, and for the installer,
// where it is the right to run it.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Waits the delay in seconds, runs the installer ($1) with the silent switches, then replaces
// itself by the program ($2). The text is fixed: the paths arrive as separate arguments and are
// never parsed as shell text.
constexpr const char* kWaiterScript =
    "sleep 2; \"$1\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART; exec \"$2\"";

}  // namespace

// The same switches are written out in kWaiterScript for the shell route, so a change here has to
// be made there too.
QStringList installerSwitches()
{
    return {QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART")};
}

QString installerFileName(qint64 build)
{
    QString name = QStringLiteral("TolmaroPOS-Setup-") + QString::number(build);
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return name;
}

std::optional<QString> makePrivateFolder(const QString& root, QString* error)
{
    QTemporaryDir dir(QDir(root).filePath(QStringLiteral("tolmaro-update-XXXXXX")));
    if (!dir.isValid()) {
        if (error)
            *error = dir.errorString();
        return std::nullopt;
    }
    dir.setAutoRemove(false);  // the installer runs from it after this program has ended
    if (!QFile::setPermissions(dir.path(), kOwnerOnly)) {
        if (error)
            *error = QStringLiteral("не удалось закрыть доступ к папке ") + dir.path();
        return std::nullopt;
    }
    return dir.path();
}

QCoro::Task<std::optional<QString>> downloadInstaller(QUrl url, QString path, QString sha256,
                                                      UpdateProgress progress, UpdateIo io)
{
    if (!url.isValid())
        co_return failed(url.errorString());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return failed(file.errorString());
    // Readable and writable only; handOver adds the execute bit after the checks have passed.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // This limits silence, not the whole download: with 20000 ms a slow transfer may take minutes
    // as long as bytes keep arriving.
    request.setTransferTimeout(int(io.connectTimeout.count()));
    // Declared after the manager, so it is destroyed first; the other way round the manager would
    // delete its child reply and this pointer would delete it again.
    std::unique_ptr<QNetworkReply> reply(network.get(request));

    qint64 received = 0;
    std::optional<QString> writeFailure;
    const auto statusOf = [&reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); };
    // Runs on every readyRead and once more after the reply has finished. It refers to locals of
    // the coroutine, which stay alive across the co_await.
    const auto takeChunk = [&] {
        const QVariant status = statusOf();
        if (writeFailure || !status.isValid() || status.toInt() != 200) {
            reply->readAll();  // an error page is not stored
            return;
        }
        const QByteArray chunk = reply->readAll();
        // A short write counts as a failure. Aborting finishes the reply, so the co_await below
        // returns without fetching the rest.
        if (file.write(chunk) != chunk.size()) {
            writeFailure = failed(file.errorString());
            reply->abort();
            return;
        }
        received += chunk.size();
        // A missing length reads as 0, which skips the report and the division. With 5,000,000 of
        // 20,000,000 bytes stored the fraction is 0.25.
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > 0 && progress)
            progress(double(received) / double(declared));
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeChunk);
    co_await reply.get();
    // Bytes may still be waiting in the reply when it finishes; this stores them before the file
    // is closed.
    takeChunk();
    file.close();

    // Comes before the reply's own error, because the abort would otherwise show up as a cancelled
    // operation and hide the disk's reason.
    if (writeFailure)
        co_return writeFailure;
    const QVariant status = statusOf();
    // An HTTP error also sets reply->error(), so the status is tested first to show its code. A
    // connection that failed before any answer has no status and falls through to the error text
    // below.
    if (status.isValid() && status.toInt() != 200)
        co_return QStringLiteral("Сервер обновлений вернул код ") + QString::number(status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        co_return failed(reply->errorString());
    if (received < io.minimumInstallerBytes)
        co_return QStringLiteral("Файл обновления повреждён (слишком маленький)");

    // The digest of the file as stored, the one that will run.
    QFile stored(path);
    if (!stored.open(QIODevice::ReadOnly))
        co_return failed(stored.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&stored))
        co_return failed(stored.errorString());
    // toHex() yields lower-case digits, so the expected digest is lowered too and may be given in
    // either case.
    if (QString::fromLatin1(hash.result().toHex()) != sha256.toLower())
        co_return QStringLiteral("Контрольная сумма файла не совпала — обновление отменено");
    co_return std::nullopt;
}

QList<UpdateLaunch> handOverLaunches(const QString& installer, const QString& program)
{
    const QString folder = QFileInfo(installer).absolutePath();
#ifdef Q_OS_WIN
    // The installer closes the running program, replaces it and starts it again itself.
    Q_UNUSED(program);
    return {UpdateLaunch{installer, installerSwitches(), folder}};
#else
    // With "sh -c" the first argument after the script becomes $0, which makes the installer $1
    // and the program $2. Dropping the "tolmaro-update" entry would shift both paths by one.
    return {UpdateLaunch{QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QString::fromLatin1(kWaiterScript), QStringLiteral("tolmaro-update"),
                          installer, program},
                         folder}};
#endif
}

QCoro::Task<std::optional<QString>> handOver(QString installer, UpdateIo io)
{
    // Only the owner may run it; the folder is the owner's alone, so the file stays the one hashed.
    if (!QFile::setPermissions(installer, kOwnerOnly))
        co_return failed(QStringLiteral("не удалось подготовить ") + installer);
    const QString program = io.programPath.isEmpty() ? QCoreApplication::applicationFilePath() : io.programPath;
    std::function<bool(const UpdateLaunch&)> start = io.startDetached;
    if (!start)
        start = [](const UpdateLaunch& launch) {
            return QProcess::startDetached(launch.program, launch.arguments, launch.workingDirectory);
        };
    for (const UpdateLaunch& launch : handOverLaunches(installer, program))
        if (!start(launch))
            co_return failed(QStringLiteral("не удалось запустить ") + launch.program);

    // Reached only when every launch succeeded. The default 400 ms is shorter than the waiter
    // script's two-second sleep, so the exit is requested before that script runs the installer.
    if (io.sleep)
        co_await io.sleep(io.exitDelay);
    else
        co_await QCoro::sleepFor(io.exitDelay);
    // QCoreApplication::exit only tells the event loop to stop, so the coroutine still returns
    // normally.
    if (io.exitProgram)
        io.exitProgram(0);
    else
        QCoreApplication::exit(0);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> applyUpdateImpl(QString url, qint64 build, std::optional<QString> sha256,
                                                    UpdateProgress progress, UpdateIo io)
{
    if (!url.toLower().startsWith(QLatin1String("https://")))
        co_return QStringLiteral("Небезопасный адрес обновления (требуется HTTPS)");
    if (!sha256 || sha256->isEmpty())
        co_return QStringLiteral("Обновление без контрольной суммы отклонено");

    QString error;
    const auto folder = makePrivateFolder(io.tempRoot.isEmpty() ? QDir::tempPath() : io.tempRoot, &error);
    if (!folder)
        co_return failed(error);
    const QString installer = QDir(*folder).filePath(installerFileName(build));
    // Strict parsing leaves a malformed address invalid instead of repairing it, and
    // downloadInstaller then refuses it.
    const auto refused = co_await downloadInstaller(QUrl(url, QUrl::StrictMode), installer, *sha256, progress, io);
    if (refused)
        co_return refused;
    co_return co_await handOver(installer, io);
}
