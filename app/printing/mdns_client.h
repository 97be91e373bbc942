#pragma once

// A small DNS-SD client: sends one question and collects the matching answers until no new one
// has arrived for a while. Where questions go is configurable, so tests and loopback runs talk to
// a responder on 127.0.0.1 and never to the real multicast group.

#include "app/printing/mdns_message.h"

#include <QHostAddress>
#include <QList>
#include <QUdpSocket>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class MdnsClient {
public:
    struct Options {
        QHostAddress target{QStringLiteral("224.0.0.251")};
        quint16 targetPort = 5353;
        QHostAddress bindAddress{QHostAddress::AnyIPv4};
    };

    explicit MdnsClient(Options options);
    ~MdnsClient();

    // Binds the socket (any free port, address reuse on, multicast TTL 255); false on failure.
    bool start();
    void stop();

    // Answers whose owner name (case-insensitive) and type match, as they came, without repeats.
    // The collection ends once `idle` passes without a new matching answer.
    QCoro::Task<QList<mdns::Record>> lookup(QString name, quint16 type, std::chrono::milliseconds idle);

private:
    Options _options;
    std::unique_ptr<QUdpSocket> _socket;
};
