#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QUrl>
#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 that plays a web API in tests: each request is recorded
// and answered by the handler, one request per connection.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                  // path and query as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    using Handler = std::function<Response(const Request&)>;

    LocalHttpServer();

    bool listen();
    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/")) const;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const QList<Request>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
};
