#pragma once

// A small HTTP server on the loopback interface that answers every request with one status and
// body, then closes the connection: pictures at web addresses for the thumbnail tests.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class TinyHttpServer : public QObject {
public:
    TinyHttpServer(int status, QByteArray body) : status_(status), body_(std::move(body))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: image/png\r\n"
                                  "Connection: close\r\nContent-Length: " + QByteArray::number(body_.size()) +
                                  "\r\n\r\n" + body_);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
    }
    int requests = 0;

private:
    QTcpServer server_;
    int status_;
    QByteArray body_;
};

// A 16 px square of one colour as PNG bytes.
inline QByteArray pngBytes(QColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace testsupport
