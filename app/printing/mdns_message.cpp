/*
 * Translates between Record values and the DNS wire format. Writing goes through putU16, putU32
 * and putName; reading goes through Reader, which checks every position against the datagram,
 * since the bytes come from the network. parseResponse walks the header, the questions and then
 * the records, moving one position forward, and gives up on the whole datagram at the first
 * malformed piece.
 */
#include "app/printing/mdns_message.h"

#include <QStringList>

namespace mdns {
namespace {

// High byte first, as DNS requires: 0x8400 is written as 84 00.
void putU16(QByteArray& out, quint16 v)
{
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
}

void putU32(QByteArray& out, quint32 v)
{
    putU16(out, static_cast<quint16>(v >> 16));
    putU16(out, static_cast<quint16>(v & 0xFFFF));
}

// Labels of at most 63 bytes; an over-long label is cut rather than corrupting the message.
void putName(QByteArray& out, const QString& name)
{
    // "_ipp._tcp.local" becomes 4 _ipp 4 _tcp 5 local 0, 17 bytes. Empty parts are skipped because
    // a zero length would end the name early, and a length above 63 would set the bits that mark a
    // compression pointer.
    for (const QString& label : name.split(u'.', Qt::SkipEmptyParts)) {
        const QByteArray bytes = label.toUtf8().left(63);
        out.append(static_cast<char>(bytes.size()));
        out.append(bytes);
    }
    out.append('\0');
}

// Bounds-checked view of a datagram. It holds a reference, so the bytes must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& data) : _data(data) {}

    bool u8(int pos, quint8& v) const
    {
        if (pos < 0 || pos >= _data.size())
            return false;
        v = static_cast<quint8>(_data[pos]);
        return true;
    }
    bool u16(int pos, quint16& v) const
    {
        quint8 hi = 0, lo = 0;
        if (!u8(pos, hi) || !u8(pos + 1, lo))
            return false;
        v = static_cast<quint16>(hi << 8 | lo);
        return true;
    }

    // Reads a possibly compressed name at `pos`; `end` is the position after it in place.
    bool name(int pos, QString& out, int& end) const
    {
        // The position comes in by value, so a caller may pass the same variable as `end`. After a
        // failure that variable may hold -1 and must not be used.
        QStringList labels;
        int jumps = 0;
        int total = 0;
        end = -1;
        while (true) {
            quint8 len = 0;
            if (!u8(pos, len))
                return false;
            // Two set top bits mark a pointer, and the other 14 bits are an offset from the start
            // of the message: C0 0C continues at byte 12.
            if ((len & 0xC0) == 0xC0) {
                quint8 low = 0;
                if (!u8(pos + 1, low) || ++jumps > 32)  // pointer loops end here
                    return false;
                // Only the first pointer fixes the end, since later labels lie elsewhere. A
                // seven-byte label at 40 followed by a pointer at 48 ends at 50.
                if (end < 0)
                    end = pos + 2;
                pos = (len & 0x3F) << 8 | low;
                continue;
            }
            if (len & 0xC0)
                return false;
            if (len == 0) {
                if (end < 0)
                    end = pos + 1;
                out = labels.join(u'.');
                return true;
            }
            // The label must lie inside the datagram, and the running total caps the length of a
            // name that pointers assemble.
            if (pos + 1 + len > _data.size() || (total += len + 1) > 255)
                return false;
            labels.append(QString::fromUtf8(_data.constData() + pos + 1, len));
            pos += 1 + len;
        }
    }

    int size() const { return static_cast<int>(_data.size()); }

private:
    const QByteArray& _data;
};

}  // namespace

QByteArray encodeQuery(const QString& name, quint16 type)
{
    QByteArray out;
    putU16(out, 0);  // id
    putU16(out, 0);  // flags: standard query
    putU16(out, 1);  // one question
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, 0);
    putName(out, name);
    putU16(out, type);
    putU16(out, 1);  // class IN, multicast answer wanted
    return out;
}

std::optional<QList<Record>> parseResponse(const QByteArray& datagram)
{
    const Reader r(datagram);
    quint16 flags = 0, qd = 0, an = 0, ns = 0, ar = 0;
    if (!r.u16(2, flags) || !r.u16(4, qd) || !r.u16(6, an) || !r.u16(8, ns) || !r.u16(10, ar))
        return std::nullopt;
    if (!(flags & 0x8000))
        return std::nullopt;  // a query, perhaps our own
    int pos = 12;
    for (int i = 0; i < qd; ++i) {
        QString ignored;
        if (!r.name(pos, ignored, pos) || pos + 4 > r.size())
            return std::nullopt;
        // Steps over the question's type and class.
        pos += 4;
    }
    QList<Record> records;
    // The three sections share one record layout, so they are read as one run. Every record takes
    // at least 11 bytes, so an inflated count soon runs off the end and fails.
    const int count = an + ns + ar;
    for (int i = 0; i < count; ++i) {
        Record rec;
        quint16 type = 0, length = 0;
        if (!r.name(pos, rec.name, pos) || !r.u16(pos, type) || !r.u16(pos + 8, length))
            return std::nullopt;
        // After the owner name come type (2), class (2), TTL (4) and data length (2), so the data
        // starts 10 bytes on. Class and TTL are not examined.
        const int data = pos + 10;
        const int next = data + length;
        if (next > r.size())
            return std::nullopt;
        rec.type = type;
        int ignoredEnd = 0;
        if (type == TypePtr) {
            if (!r.name(data, rec.target, ignoredEnd) || ignoredEnd > next)
                return std::nullopt;
            records.append(rec);
        } else if (type == TypeSrv) {
            // Priority, weight and port take six bytes and the shortest name one, hence the
            // minimum of 7. A name may point elsewhere, but its bytes in place must stay within
            // the record.
            if (length < 7 || !r.u16(data + 4, rec.port) || !r.name(data + 6, rec.target, ignoredEnd) ||
                ignoredEnd > next)
                return std::nullopt;
            records.append(rec);
        } else if (type == TypeA) {
            if (length != 4)
                return std::nullopt;
            quint8 a = 0, b = 0, c = 0, d = 0;
            r.u8(data, a);
            r.u8(data + 1, b);
            r.u8(data + 2, c);
            r.u8(data + 3, d);
            rec.ipv4 = QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
            records.append(rec);
        }
        // Moving by the declared length skips unknown record types and keeps the next record
        // aligned.
        pos = next;
    }
    return records;
}

QByteArray encodeResponse(const QList<Record>& records)
{
    QByteArray out;
    putU16(out, 0);
    putU16(out, 0x8400);  // response, authoritative
    putU16(out, 0);
    putU16(out, static_cast<quint16>(records.size()));
    putU16(out, 0);
    putU16(out, 0);
    for (const Record& rec : records) {
        putName(out, rec.name);
        putU16(out, rec.type);
        putU16(out, 1);
        putU32(out, 120);
        // The data is built apart because its length must be written before it.
        QByteArray data;
        if (rec.type == TypePtr) {
            putName(data, rec.target);
        } else if (rec.type == TypeSrv) {
            putU16(data, 0);
            putU16(data, 0);
            putU16(data, rec.port);
            putName(data, rec.target);
        } else if (rec.type == TypeA) {
            for (const QString& part : rec.ipv4.split(u'.'))
                data.append(static_cast<char>(part.toUInt()));
        }
        putU16(out, static_cast<quint16>(data.size()));
        out.append(data);
    }
    return out;
}

}  // namespace mdns
