#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP relay on 127.0.0.1 in front of a server, run on the test's event loop: closing it is a
// network outage for the clients that connect through it, listening again ends the outage.
class TcpForwarder : public QObject {
    Q_OBJECT
public:
    TcpForwarder(QString targetHost, quint16 targetPort, QObject* parent = nullptr);
    ~TcpForwarder() override;

    bool listen(quint16 port = 0);  // 0: any free port
    quint16 port() const { return port_; }
    // Stops listening and drops every relayed connection.
    void close();
    // While on, what the clients send is dropped (a link that loses requests but stays up).
    void setSwallowing(bool on) { swallowing_ = on; }

private:
    void accept();

    QString targetHost_;
    quint16 targetPort_;
    quint16 port_ = 0;
    bool swallowing_ = false;
    QTcpServer server_;
    QList<QPointer<QTcpSocket>> sockets_;
};
