#pragma once

// DNS messages as multicast DNS uses them: one-question queries out, PTR, SRV and A records in.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace mdns {

enum RecordType : quint16 {
    TypeA = 1,
    TypePtr = 12,
    TypeSrv = 33,
};

struct Record {
    QString name;    // owner name, labels joined by "."
    quint16 type = 0;
    QString target;  // PTR: the instance name; SRV: the host name
    quint16 port = 0;  // SRV
    QString ipv4;    // A, dotted decimal
};

// A standard query for one name and type, class IN, asking for a multicast answer.
QByteArray encodeQuery(const QString& name, quint16 type);

// The A, PTR and SRV records of a response (answers, authority and additional sections). None
// when the datagram is not a response or is malformed; other record types are skipped.
std::optional<QList<Record>> parseResponse(const QByteArray& datagram);

// Builds a response holding the given records (TTL 120, class IN); used by responders in tests.
QByteArray encodeResponse(const QList<Record>& records);

}  // namespace mdns
