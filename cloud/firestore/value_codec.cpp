/*
 * Turns a document into compact bytes and back. encodeDocument() writes a version byte and then
 * the fields through putMap() and putValue(), which call each other for nested values.
 * decodeDocument() walks the same layout with a Reader, whose methods advance one shared position
 * and return false as soon as the input does not fit. The two halves mirror each other, so a
 * change to one layout needs the same change on the other side.
 */
#include "cloud/firestore/value_codec.h"

#include <cstring>

namespace firestore::codec {

namespace {

// The first byte of an encoded document. decodeDocument() refuses any other value, so raising it
// makes existing data unreadable unless the old value is still accepted there.
constexpr char kFormatVersion = 1;
// Bounds the recursion in Reader::value(), so that deeply nested input cannot use up the stack. A
// document's own fields are at depth 1.
constexpr int kMaxDepth = 100;

// Value tags. Never renumber: stored documents depend on them.
enum Tag : char {
    TagNull = 0,
    TagFalse = 1,
    TagTrue = 2,
    TagInteger = 3,    // 8 bytes, little endian, two's complement
    TagDouble = 4,     // 8 bytes, little endian IEEE 754
    TagTimestamp = 5,  // 8 bytes: microseconds since the epoch
    TagString = 6,     // varint length + UTF-8
    TagBytes = 7,      // varint length + bytes
    TagArray = 8,      // varint count + values
    TagMap = 9,        // varint count + (varint length + UTF-8 key, value) in key order
};

// Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300 becomes AC
// 02, and a value below 128 takes one byte.
void putVarint(QByteArray& out, quint64 n)
{
    while (n >= 0x80) {
        out.append(char((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

// Shifting gives the same order on every machine: 258 becomes 02 01 and six zero bytes.
void putFixed64(QByteArray& out, quint64 n)
{
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((n >> (8 * i)) & 0xFF);
    out.append(bytes, 8);
}

void putString(QByteArray& out, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // The length counts UTF-8 bytes, not characters, so "é" is written as 02 C3 A9.
    putVarint(out, quint64(utf8.size()));
    out.append(utf8);
}

void putValue(QByteArray& out, const QVariant& value);

// Writes no tag of its own: putValue() puts TagMap in front of a nested map, while the document
// itself goes without one. QVariantMap iterates in key order, so the order of insertion does not
// affect the bytes.
void putMap(QByteArray& out, const QVariantMap& map)
{
    putVarint(out, quint64(map.size()));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        putString(out, it.key());
        putValue(out, it.value());
    }
}

void putValue(QByteArray& out, const QVariant& value)
{
    switch (typeOf(value)) {
    case ValueType::Null:
    case ValueType::Invalid:  // never stored: writes are checked before they get here
        out.append(TagNull);
        return;
    case ValueType::Boolean:
        out.append(value.toBool() ? TagTrue : TagFalse);
        return;
    case ValueType::Number:
        // Separate tags keep 1 and 1.0 apart, in the bytes and when read back. A float is widened
        // and comes back as a double.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            quint64 bits;
            // Copies the bit pattern; a numeric conversion would lose the fraction.
            std::memcpy(&bits, &d, 8);
            out.append(TagDouble);
            putFixed64(out, bits);
        } else {
            out.append(TagInteger);
            putFixed64(out, quint64(value.toLongLong()));
        }
        return;
    case ValueType::Timestamp: {
        // Both time types are stored as microseconds, and either one is read back as a Timestamp.
        const qint64 micros = value.typeId() == QMetaType::QDateTime ? Timestamp::fromDateTime(value.toDateTime()).micros
                                                                     : value.value<Timestamp>().micros;
        out.append(TagTimestamp);
        putFixed64(out, quint64(micros));
        return;
    }
    case ValueType::String:
        out.append(TagString);
        putString(out, value.toString());
        return;
    case ValueType::Bytes: {
        const QByteArray bytes = value.toByteArray();
        out.append(TagBytes);
        putVarint(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    case ValueType::Array: {
        const QVariantList list = value.toList();
        out.append(TagArray);
        putVarint(out, quint64(list.size()));
        for (const QVariant& element : list)
            putValue(out, element);
        return;
    }
    case ValueType::Map:
        out.append(TagMap);
        putMap(out, value.toMap());
        return;
    }
}

// Points into the caller's bytes without owning them, so they must outlive the reader unchanged.
// After a false result the position may be inside a value, so callers give up instead of reading
// on.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), end_(bytes.constData() + bytes.size()) {}

    bool atEnd() const { return data_ == end_; }

    bool byte(char* b)
    {
        if (data_ == end_)
            return false;
        *b = *data_++;
        return true;
    }

    bool varint(quint64* n)
    {
        quint64 result = 0;
        // Ten bytes cover 64 bits. If the tenth still has its high bit set, the loop ends and the
        // input is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            char b;
            if (!byte(&b))
                return false;
            result |= quint64(quint8(b) & 0x7F) << shift;
            if ((quint8(b) & 0x80) == 0) {
                *n = result;
                return true;
            }
        }
        return false;
    }

    bool fixed64(quint64* n)
    {
        if (end_ - data_ < 8)
            return false;
        // Without the cast to quint8, a byte such as FF would be sign-extended over the higher
        // bits where char is signed.
        quint64 result = 0;
        for (int i = 0; i < 8; ++i)
            result |= quint64(quint8(data_[i])) << (8 * i);
        data_ += 8;
        *n = result;
        return true;
    }

    bool raw(QByteArray* out)
    {
        quint64 size;
        // The size is compared with the bytes left, not added to data_, because a huge size would
        // overflow the pointer.
        if (!varint(&size) || size > quint64(end_ - data_))
            return false;
        *out = QByteArray(data_, qsizetype(size));
        data_ += size;
        return true;
    }

    bool string(QString* out)
    {
        quint64 size;
        if (!varint(&size) || size > quint64(end_ - data_))
            return false;
        *out = QString::fromUtf8(data_, qsizetype(size));
        data_ += size;
        return true;
    }

    bool map(QVariantMap* out, int depth)
    {
        quint64 count;
        // An entry needs at least two bytes, a key length and a tag, so a count above the bytes
        // left cannot be right.
        if (!varint(&count) || count > quint64(end_ - data_))
            return false;
        for (quint64 i = 0; i < count; ++i) {
            QString key;
            QVariant value;
            if (!string(&key) || !this->value(&value, depth + 1))
                return false;
            // If a key is repeated, the last value wins.
            out->insert(key, value);
        }
        return true;
    }

    bool value(QVariant* out, int depth)
    {
        char tag;
        if (depth > kMaxDepth || !byte(&tag))
            return false;
        quint64 n;
        switch (tag) {
        case TagNull:
            *out = QVariant();
            return true;
        case TagFalse:
        case TagTrue:
            *out = QVariant(tag == TagTrue);
            return true;
        case TagInteger:
            if (!fixed64(&n))
                return false;
            *out = QVariant::fromValue(qint64(n));
            return true;
        case TagDouble: {
            if (!fixed64(&n))
                return false;
            double d;
            std::memcpy(&d, &n, 8);
            *out = QVariant::fromValue(d);
            return true;
        }
        case TagTimestamp:
            if (!fixed64(&n))
                return false;
            *out = QVariant::fromValue(Timestamp{qint64(n)});
            return true;
        case TagString: {
            QString s;
            if (!string(&s))
                return false;
            *out = s;
            return true;
        }
        case TagBytes: {
            QByteArray b;
            if (!raw(&b))
                return false;
            *out = b;
            return true;
        }
        case TagArray: {
            quint64 count;
            // Each element needs at least its tag byte, so this check also limits what reserve()
            // is asked for by the size of the input.
            if (!varint(&count) || count > quint64(end_ - data_))
                return false;
            QVariantList list;
            list.reserve(qsizetype(count));
            for (quint64 i = 0; i < count; ++i) {
                QVariant element;
                if (!value(&element, depth + 1))
                    return false;
                list.append(element);
            }
            *out = list;
            return true;
        }
        case TagMap: {
            QVariantMap map;
            // The depth is passed on unchanged, because map() adds one for its values.
            if (!this->map(&map, depth))
                return false;
            *out = map;
            return true;
        }
        default:
            return false;
        }
    }

private:
    const char* data_;
    const char* end_;
};

}  // namespace

// A document with the single field "a" set to true becomes 01 01 01 61 02: version, count, key
// length, key, TagTrue.
QByteArray encodeDocument(const Document& document)
{
    QByteArray out;
    out.reserve(64);
    out.append(kFormatVersion);
    putMap(out, document);
    return out;
}

bool decodeDocument(const QByteArray& bytes, Document* document)
{
    Reader reader(bytes);
    char version;
    if (!reader.byte(&version) || version != kFormatVersion)
        return false;
    // Filled aside, so that the caller's document stays untouched when decoding fails halfway.
    Document result;
    // Bytes left after the last field also count as a failure.
    if (!reader.map(&result, 0) || !reader.atEnd())
        return false;
    *document = std::move(result);
    return true;
}

}  // namespace firestore::codec
