/*
 * Relays bytes both ways between each accepted local client and its own upstream socket. accept()
 * wires the pair through signals, so data moves only while an event loop runs. sockets_ keeps both
 * ends so that close() can cut them.
 */
#include "tests/support/tcp_forwarder.h"

#include <QHostAddress>

TcpForwarder::TcpForwarder(QString targetHost, quint16 targetPort, QObject* parent)
    : QObject(parent), targetHost_(std::move(targetHost)), targetPort_(targetPort)
{
    connect(&server_, &QTcpServer::newConnection, this, &TcpForwarder::accept);
}

TcpForwarder::~TcpForwarder()
{
    close();
}

bool TcpForwarder::listen(quint16 port)
{
    if (!server_.listen(QHostAddress::LocalHost, port))
        return false;
    // Survives close(), after which serverPort() returns 0, so port() can be passed to listen()
    // again.
    port_ = server_.serverPort();
    return true;
}

void TcpForwarder::close()
{
    server_.close();
    for (const QPointer<QTcpSocket>& socket : sockets_) {
        if (socket) {
            // Aborting a connected socket runs its partner's disconnect slot at once, so deletion
            // is deferred.
            socket->abort();
            socket->deleteLater();
        }
    }
    sockets_.clear();
}

void TcpForwarder::accept()
{
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(this);
        client->setParent(this);
        sockets_ << client << upstream;
        // Bytes from the client wait in its buffer until the upstream connection is made.
        auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        };
        connect(client, &QTcpSocket::readyRead, upstream, [=, this] {
            // Emptying the buffer keeps swallowed bytes from being forwarded once swallowing ends.
            if (swallowing_)
                client->readAll();
            else
                pipe(client, upstream);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [=] { pipe(upstream, client); });
        // Sends what the client wrote early; readyRead is not repeated for bytes already buffered.
        connect(upstream, &QTcpSocket::connected, client, [=] { pipe(client, upstream); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // A refused connection never emits disconnected, so the client is dropped here.
        connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
        upstream->connectToHost(targetHost_, targetPort_);
    }
}
