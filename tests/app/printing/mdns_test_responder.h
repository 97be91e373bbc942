#pragma once

// A DNS-SD responder on 127.0.0.1 for tests: answers each question from a fixed table and
// remembers the questions it was asked, in order.

#include "app/printing/mdns_message.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QNetworkDatagram>
#include <QPair>
#include <QUdpSocket>

namespace printertest {

class MdnsResponder {
public:
    using Key = QPair<QString, quint16>;

    bool start()
    {
        if (!_socket.bind(QHostAddress::LocalHost, 0))
            return false;
        QObject::connect(&_socket, &QUdpSocket::readyRead, &_socket, [this] { answerPending(); });
        return true;
    }

    quint16 port() const { return _socket.localPort(); }

    void add(const mdns::Record& record) { _table[Key(record.name.toLower(), record.type)].append(record); }
    // Raw bytes sent back for a question, before any table answer.
    void addRaw(const QString& name, quint16 type, const QByteArray& bytes) { _raw[Key(name.toLower(), type)] = bytes; }

    const QList<Key>& questions() const { return _questions; }

private:
    // The question of a query: its name from byte 12 (no compression in queries) and its type.
    static std::optional<Key> question(const QByteArray& data)
    {
        QStringList labels;
        int pos = 12;
        while (pos < data.size() && data[pos] != 0) {
            const int len = static_cast<quint8>(data[pos]);
            labels.append(QString::fromUtf8(data.mid(pos + 1, len)));
            pos += 1 + len;
        }
        if (pos + 3 > data.size())
            return std::nullopt;
        const quint16 type
            = static_cast<quint16>(static_cast<quint8>(data[pos + 1]) << 8 | static_cast<quint8>(data[pos + 2]));
        return Key(labels.join(u'.'), type);
    }

    void answerPending()
    {
        while (_socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = _socket.receiveDatagram();
            const auto key = question(datagram.data());
            if (!key)
                continue;
            _questions.append(*key);
            const Key lookup(key->first.toLower(), key->second);
            if (_raw.contains(lookup))
                _socket.writeDatagram(_raw.value(lookup), datagram.senderAddress(), datagram.senderPort());
            if (_table.contains(lookup))
                _socket.writeDatagram(
                    mdns::encodeResponse(_table.value(lookup)), datagram.senderAddress(), datagram.senderPort());
        }
    }

    QUdpSocket _socket;
    QMap<Key, QList<mdns::Record>> _table;
    QMap<Key, QByteArray> _raw;
    QList<Key> _questions;
};

}  // namespace printertest
