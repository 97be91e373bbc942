/*
 * Accepts connections on a loopback port that the system picks, gathers the bytes of one request
 * per socket, records the parsed request and writes back the handler's answer before closing.
 * Everything runs in signal callbacks, so nothing is served unless the event loop of the server's
 * thread runs. listen() has to succeed before url() is used, because the port is not known
 * earlier.
 */
#include "tests/cloud/storage/local_http_server.h"

#include <QTcpSocket>
#include <memory>

LocalHttpServer::LocalHttpServer()
{
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

bool LocalHttpServer::listen()
{
    return server_.listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    // Held by the lambda and so kept between readyRead signals: a request may arrive in several
    // pieces, and each signal parses the collected bytes again from the start.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the length of the blank-line separator. With headerEnd 50 and a Content-Length
        // of 10, nothing is recorded until 64 bytes are in.
        if (buffer->size() < headerEnd + 4 + length)
            return;  // the body is still coming
        request.body = buffer->mid(headerEnd + 4, length);
        buffer->clear();
        requests_.append(request);

        const Response response = handler_ ? handler_(request) : Response{404, {}, "text/plain"};
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        reply += "Content-Type: " + response.contentType + "\r\n";
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += response.body;
        socket->write(reply);
        socket->disconnectFromHost();
    });
}
