/*
 * Carries a byte block to a TCP printer and tests whether a host accepts connections. Both jobs
 * open their socket through connectSocket, which reports failure as text rather than by throwing.
 * For a send, attempt() connects, writes, flushes and holds, then closeSocket ends the connection;
 * sendBytes turns the second failure's text into a PrinterException. Signals are hooked up before
 * the socket call that may raise them, so an early one is remembered by the wait.
 */
#include "app/printing/printer_impl_io.h"

#include "app/printing/printer_signal_wait.h"
#include "app/printing/printer_types.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>
#include <optional>
#include <qcoro/qcorotimer.h>

namespace {

QCoro::Task<void> pauseFor(const PrinterTransportOptions& options, std::chrono::milliseconds duration)
{
    if (options.pause)
        co_await options.pause(duration);
    else
        co_await QCoro::sleepFor(duration);
}

QString socketErrorText(const QTcpSocket& socket)
{
    // UnknownSocketError is the value a socket starts with, so finding it after a failed step
    // means that no error was signalled and the time limit ended the wait.
    if (socket.error() == QAbstractSocket::UnknownSocketError)
        return QStringLiteral("Socket operation timed out");
    return socket.errorString();
}

// Opens the connection; none on success, otherwise the error text.
QCoro::Task<std::optional<QString>> connectSocket(QTcpSocket& socket, const QString& host, quint16 port,
                                                  std::chrono::milliseconds timeout,
                                                  const PrinterTimeLimit& timeLimit)
{
    // The address as the picker checked it: four decimal numbers go through our own reading, so
    // leading zeros never turn into another (octal) host; anything else only as IPv6.
    QHostAddress address;
    if (const std::optional<quint32> ipv4 = dottedDecimalIpv4(host))
        address = QHostAddress(*ipv4);
    else if (host.contains(u':'))
        address = QHostAddress(host);
    // A host name without a colon leaves the address null and ends here, before any connection is
    // tried.
    if (address.isNull())
        co_return QStringLiteral("Host not found");
    PrinterSignalWait wait;
    wait.on(&socket, &QAbstractSocket::connected);
    wait.on(&socket, &QAbstractSocket::errorOccurred);
    socket.connectToHost(address, port);
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_await wait.wait(timeout, timeLimit);
    // The socket state decides, not the result of the wait: a connection that opens just as the
    // limit expires still counts as success.
    if (socket.state() == QAbstractSocket::ConnectedState)
        co_return std::nullopt;
    // Read the text before abort(), which closes the device and may change what it reports.
    const QString error = socketErrorText(socket);
    socket.abort();
    co_return error;
}

// Steps of one attempt up to the close: connect, write, flush, hold.
QCoro::Task<std::optional<QString>> attempt(QTcpSocket& socket, const QString& ip, const QByteArray& bytes,
                                            const PrinterTransportOptions& options)
{
    if (auto error = co_await connectSocket(socket, ip, options.port, options.connectTimeout, options.timeLimit))
        co_return error;
    PrinterSignalWait wait;
    wait.on(&socket, &QIODevice::bytesWritten);
    wait.on(&socket, &QAbstractSocket::errorOccurred);
    wait.on(&socket, &QAbstractSocket::disconnected);
    if (socket.write(bytes) != bytes.size())
        co_return socketErrorText(socket);
    // One bytesWritten may cover just part of the block, so wait again until Qt's buffer is empty.
    // The limit restarts on each pass, bounding the silence between signals and not the whole
    // flush. Empty input skips the loop.
    while (socket.bytesToWrite() > 0) {
        const bool woken = co_await wait.wait(options.connectTimeout, options.timeLimit);
        if (!woken)
            co_return QStringLiteral("Socket operation timed out");
        // Progress, an error and a disconnect all wake the same wait; the state tells them apart.
        if (socket.state() != QAbstractSocket::ConnectedState)
            co_return socketErrorText(socket);
    }
    co_await pauseFor(options, options.holdAfterWrite);
    co_return std::nullopt;
}

QCoro::Task<void> closeSocket(QTcpSocket& socket, const PrinterTransportOptions& options)
{
    // After a failed connect the socket is already aborted, and waiting for its disconnected
    // signal would use up the whole limit.
    if (socket.state() == QAbstractSocket::UnconnectedState)
        co_return;
    PrinterSignalWait wait;
    wait.on(&socket, &QAbstractSocket::disconnected);
    wait.on(&socket, &QAbstractSocket::errorOccurred);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        co_await wait.wait(options.connectTimeout, options.timeLimit);
    // Drops whatever is still open when the limit passed before the orderly close finished.
    socket.abort();
}

}  // namespace

QCoro::Task<void> sendBytes(QString ip, QByteArray bytes, PrinterTransportOptions options)
{
    QString lastError;
    for (int attemptNo = 0; attemptNo < 2; ++attemptNo) {
        // A fresh socket per attempt keeps error and state from carrying over. The retry sends the
        // whole block again, not the remainder.
        auto socket = std::make_unique<QTcpSocket>();
        const std::optional<QString> error = co_await attempt(*socket, ip, bytes, options);
        if (!error) {
            co_await closeSocket(*socket, options);
            co_return;
        }
        lastError = *error;
        // This pause also follows the second failure, so with the defaults the exception comes 350
        // ms after that attempt ends.
        co_await pauseFor(options, options.retryPause);
        co_await closeSocket(*socket, options);
    }
    throw PrinterException(QStringLiteral("Printerga ulanib bo'lmadi (") + ip + QStringLiteral("): ") + lastError);
}

QCoro::Task<bool> probeHost(QString host, std::chrono::milliseconds timeout, quint16 port)
{
    QTcpSocket socket;
    // Named, not a temporary: a callable built inside a co_await expression is destroyed twice
    // by the compiler we build with.
    const PrinterTimeLimit realTimer;
    const bool connected = !(co_await connectSocket(socket, host, port, timeout, realTimer)).has_value();
    socket.abort();
    co_return connected;
}
