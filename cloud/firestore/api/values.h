#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Field values of the document database.
//
// A value is a QVariant holding one of: null (an invalid QVariant or std::nullptr_t), bool,
// qint64, double, QString, Timestamp, QByteArray, QVariantList (array), QVariantMap (map).
// Values read from the store always come back in exactly these types; integers and doubles stay
// apart (1 stays qint64, 1.0 stays double). On write, int/uint are taken as qint64 and a QDateTime
// as a Timestamp. A write may also carry a Sentinel.
namespace firestore {

using Document = QVariantMap;

// A point in time with microsecond precision, UTC. Converts to and from QDateTime (milliseconds).
struct Timestamp {
    qint64 micros = 0;  // since the Unix epoch

    static Timestamp fromDateTime(const QDateTime& dt);
    static Timestamp now();
    QDateTime toDateTime() const;  // UTC
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

enum class SentinelKind { Increment, ServerTimestamp, DeleteField };

// A write-time placeholder: increment by an integer or a double, the server's time, or "remove
// this field".
struct Sentinel {
    SentinelKind kind = SentinelKind::DeleteField;
    QVariant operand;  // qint64 or double for Increment
    friend bool operator==(const Sentinel&, const Sentinel&) = default;
};

QVariant increment(qint64 by);
QVariant increment(int by);  // so that increment(1) is not ambiguous between qint64 and double
QVariant increment(double by);
QVariant serverTimestamp();
QVariant deleteField();
bool isSentinel(const QVariant& value);

// Firestore's type order: null < bool < number < timestamp < string < bytes < reference < geo
// < array < map. Numbers compare by value across qint64 and double (NaN first).
enum class ValueType { Null, Boolean, Number, Timestamp, String, Bytes, Array, Map, Invalid };
ValueType typeOf(const QVariant& value);
int compareValues(const QVariant& a, const QVariant& b);  // <0, 0, >0 in Firestore order
bool valuesEqual(const QVariant& a, const QVariant& b);   // 1 == 1.0; NaN == NaN

// Brings a value given by a caller to the stored types (int -> qint64, QDateTime -> Timestamp,
// nested lists and maps likewise). Returns false for a type the database cannot hold.
bool normalizeValue(QVariant& value, QString* error = nullptr);

// Registers the metatypes and QDateTime conversions; called by every store at construction.
void registerValueTypes();

}  // namespace firestore

Q_DECLARE_METATYPE(firestore::Timestamp)
Q_DECLARE_METATYPE(firestore::Sentinel)
