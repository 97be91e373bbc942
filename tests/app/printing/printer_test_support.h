#pragma once

// Helpers of the printing tests: a byte string from hex text, a task's PrinterException text,
// and a real TCP listener on a loopback address that keeps what each connection sent.

#include "app/printing/printer_types.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "tests/support/run_task.h"

namespace printertest {

// "1B 40 0A" -> the three bytes; blanks and line breaks are ignored.
inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', "").replace('\n', ""));
}

// Runs a task that should fail; its PrinterException message, or none when it did not throw one.
inline QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const PrinterException& e) {
        co_return e.message();
    }
    co_return std::nullopt;
}

inline const QString kNoFailure = QStringLiteral("<finished without PrinterException>");

// Runs the task to its end; the PrinterException message, or kNoFailure.
inline QString failureText(QCoro::Task<void> task, int timeoutMs = 20000)
{
    const auto result = testsupport::runTask(failureOf(std::move(task)), timeoutMs);
    if (!result)
        return QStringLiteral("<did not finish>");
    return result->value_or(kNoFailure);
}

// A printer stand-in: accepts connections and records the bytes of each until it closes.
class PrinterListener {
public:
    struct Connection {
        QByteArray bytes;
        bool closed = false;
    };

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0)
    {
        if (!_server.listen(address, port))
            return false;
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                auto connection = std::make_shared<Connection>();
                _connections.append(connection);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [socket, connection] { connection->bytes += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, connection] {
                    connection->bytes += socket->readAll();
                    connection->closed = true;
                    socket->deleteLater();
                });
            }
        });
        return true;
    }

    quint16 port() const { return _server.serverPort(); }
    QTcpServer& server() { return _server; }
    const QList<std::shared_ptr<Connection>>& connections() const { return _connections; }

private:
    QTcpServer _server;
    QList<std::shared_ptr<Connection>> _connections;
};

// A loopback port with nothing listening on it (it was free a moment ago).
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace printertest
