/*
 * Decides whether this process may run, and lets a refused one wake the first. Outside Windows the
 * lock file settles who is first, and a local socket carries one short message from the second
 * process to it. The first process reads the message once its event loop runs, then emits
 * activationRequested().
 */
#include "host/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#ifdef _WIN32
#include "host/win32/win32_platform.h"
#endif

namespace {

QString runtimeDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

constexpr QByteArrayView kActivate = "activate\n";

}  // namespace

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
#ifdef _WIN32
    return win32::acquireSingleInstance();
#else
    const QString base = runtimeDirectory() + QLatin1Char('/') + QLatin1String(kName);
    lock_ = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Only a live owner keeps the lock: a lock whose process has died is taken over at once.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            QLocalSocket socket;
            socket.connectToServer(base);
            if (socket.waitForConnected(300)) {
                socket.write(kActivate.data(), kActivate.size());
                // No event loop runs at this point, so the write is waited for, up to 300 ms,
                // before the process exits.
                socket.waitForBytesWritten(300);
                socket.disconnectFromServer();
            }
            return false;
        }
        // The lock file cannot be written at all: run without the guard.
        return true;
    }
    // Done only with the lock held: a socket left by a crash would make listen() fail, but
    // removing a live one would cut off the first instance.
    QLocalServer::removeServer(base);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // The newline is left out of the comparison: 8 of the 9 bytes must match.
                if (peer->readAll().startsWith(QByteArray(kActivate.data(), kActivate.size() - 1)))
                    emit activationRequested();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    server_->listen(base);
    return true;
#endif
}
