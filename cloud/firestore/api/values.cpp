/*
 * Defines how field values are converted, classified and ordered. Normalizing reduces the many
 * types a QVariant can hold to a small stored set and refuses the rest, descending into lists and
 * maps. Comparing first sorts by kind of value and then uses the rule for that kind, calling
 * itself for nested elements. It accepts values that are not yet normalized as well, since a kind
 * covers several QVariant types. Sentinels, which stand for an operation and not a value, pass
 * normalizing outside arrays but have no place in the order.
 */
#include "cloud/firestore/api/values.h"

#include <QStringList>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace firestore {

Timestamp Timestamp::fromDateTime(const QDateTime& dt)
{
    // QDateTime counts milliseconds, so the last three digits of the result are zero.
    return Timestamp{dt.toMSecsSinceEpoch() * 1000};
}

Timestamp Timestamp::now()
{
    using namespace std::chrono;
    return Timestamp{duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()};
}

QDateTime Timestamp::toDateTime() const
{
    // Division truncates towards zero: -1500 microseconds give -1 with remainder -500 and are
    // moved to -2, while -2000 give exactly -2 and stay.
    qint64 ms = micros / 1000;
    if (micros % 1000 < 0)
        --ms;  // round towards the past for times before the epoch
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QVariant increment(qint64 by)
{
    return QVariant::fromValue(Sentinel{SentinelKind::Increment, QVariant::fromValue(by)});
}

// Without this overload a plain increment(1) would be ambiguous, because int converts equally well
// to qint64 and to double.
QVariant increment(int by)
{
    return increment(qint64(by));
}

QVariant increment(double by)
{
    return QVariant::fromValue(Sentinel{SentinelKind::Increment, QVariant::fromValue(by)});
}

QVariant serverTimestamp()
{
    return QVariant::fromValue(Sentinel{SentinelKind::ServerTimestamp, {}});
}

QVariant deleteField()
{
    return QVariant::fromValue(Sentinel{SentinelKind::DeleteField, {}});
}

bool isSentinel(const QVariant& value)
{
    // Sentinel is not a built-in type and has no constant id, so the meta types are compared.
    return value.metaType() == QMetaType::fromType<Sentinel>();
}

namespace {

// Bool is left out on purpose: it is a kind of its own and must not be compared or converted as a
// number.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Needs only operator<. Values that are unordered would come out as equal, so NaN has to be
// handled before this is called.
template <class T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// NaN sorts before every other number; -0.0 equals 0.0.
int compareDoubles(double a, double b)
{
    if (std::isnan(a))
        return std::isnan(b) ? 0 : -1;
    if (std::isnan(b))
        return 1;
    return threeWay(a, b);
}

// Exact comparison of an integer with a double, without rounding the integer to a double.
int compareIntegerToDouble(qint64 i, double d)
{
    if (std::isnan(d))
        return 1;
    // 2^63 is exact as a double, while the largest qint64, 2^63 - 1, is not. The two range checks
    // keep the cast below defined; -2^63 itself still fits and passes.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (d < -twoTo63)
        return 1;
    if (d >= twoTo63)
        return -1;
    // The whole parts are compared as integers, then the fraction decides: 2 against 2.5 leaves
    // 0.5 and gives -1, -2 against -2.5 leaves -0.5 and gives 1. 2^53 + 1 stays greater than the
    // double 2^53, which rounding would make equal.
    const double whole = std::trunc(d);
    const auto asInteger = static_cast<qint64>(whole);
    if (i != asInteger)
        return threeWay(i, asInteger);
    const double fraction = d - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

int compareNumbers(const QVariant& a, const QVariant& b)
{
    const bool aInt = isIntegerType(a.typeId());
    const bool bInt = isIntegerType(b.typeId());
    if (aInt && bInt)
        return threeWay(a.toLongLong(), b.toLongLong());
    if (!aInt && !bInt)
        return compareDoubles(a.toDouble(), b.toDouble());
    if (aInt)
        return compareIntegerToDouble(a.toLongLong(), b.toDouble());
    // The operands are swapped to fit the helper, so the sign is turned back.
    return -compareIntegerToDouble(b.toLongLong(), a.toDouble());
}

// Strings order by Unicode code point (as UTF-8 bytes do), not by UTF-16 code unit: surrogates
// (U+D800..U+DFFF) must sort after U+E000..U+FFFF.
int compareStrings(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Only two units from 0xD800 up can be in the wrong order; a lower one sorts first either
        // way. U+FF5E becomes 0xF75E and the surrogate 0xD83D becomes 0xF83D, so the surrogate
        // sorts last.
        if (x >= 0xD800 && y >= 0xD800) {
            x = (x >= 0xE000) ? x - 0x800 : x + 0x2000;
            y = (y >= 0xE000) ? y - 0x800 : y + 0x2000;
        }
        return x < y ? -1 : 1;
    }
    return threeWay(a.size(), b.size());
}

int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // memcmp compares unsigned bytes, so 0x80 sorts after 0x7F. Its result can be any number,
    // hence the reduction to -1 or 1; after an equal prefix the shorter array sorts first.
    const int c = n == 0 ? 0 : std::memcmp(a.constData(), b.constData(), size_t(n));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return threeWay(a.size(), b.size());
}

Timestamp asTimestamp(const QVariant& v)
{
    // A date-time that is not yet normalized is converted, so that it can be compared with a
    // stored Timestamp.
    if (v.typeId() == QMetaType::QDateTime)
        return Timestamp::fromDateTime(v.toDateTime());
    return v.value<Timestamp>();
}

int compareArrays(const QVariantList& a, const QVariantList& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The first unequal element decides, and length counts only after an equal prefix: [1, 2]
        // < [1, 2, 0] < [1, 3].
        if (const int c = compareValues(a.at(i), b.at(i)))
            return c;
    }
    return threeWay(a.size(), b.size());
}

int compareMaps(const QVariantMap& a, const QVariantMap& b)
{
    auto x = a.constBegin();
    auto y = b.constBegin();
    for (; x != a.constEnd() && y != b.constEnd(); ++x, ++y) {
        // Entries are paired in key order, and the key decides before the value: {a: 2} sorts
        // before {b: 1}, and {a: 1} before {a: 1, b: 0}.
        if (const int c = compareStrings(x.key(), y.key()))
            return c;
        if (const int c = compareValues(x.value(), y.value()))
            return c;
    }
    return threeWay(a.size(), b.size());
}

// Declared ahead because normalizeMap and normalizeInto call each other.
bool normalizeInto(QVariant& value, bool insideArray, QString* error);

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool normalizeMap(QVariantMap& map, QString* error)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.key().isEmpty())
            return fail(error, QStringLiteral("a field name is empty"));
        // A map resets the array flag: [{a: [1]}] is accepted while [[1]] is refused.
        if (!normalizeInto(it.value(), false, error))
            return false;
    }
    return true;
}

// The database refuses an array directly inside an array (one inside a map inside an array is fine).
const QString kNestedArray = QStringLiteral("an array cannot hold another array directly");

// Converts the value in place and returns false with a message when it cannot be stored.
// Containers are rebuilt in a local copy that is assigned only after all elements have passed, so
// a refused value keeps what it held.
bool normalizeInto(QVariant& value, bool insideArray, QString* error)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // Both forms of null become an empty QVariant, so stored data has a single null.
        value = QVariant();
        return true;
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // 9223372036854775807 still fits; one more would turn negative in the cast, so it is
        // refused instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return fail(error, QStringLiteral("an unsigned integer does not fit into 64-bit signed"));
        value = QVariant::fromValue(qint64(value.toULongLong()));
        return true;
    case QMetaType::Float:
        value = QVariant::fromValue(double(value.toFloat()));
        return true;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return fail(error, QStringLiteral("an invalid date-time cannot be stored"));
        value = QVariant::fromValue(Timestamp::fromDateTime(dt));
        return true;
    }
    case QMetaType::QStringList: {
        if (insideArray)
            return fail(error, kNestedArray);
        QVariantList list;
        // The elements are strings, a stored type already, and need no conversion of their own.
        for (const QString& s : value.toStringList())
            list.append(s);
        value = list;
        return true;
    }
    case QMetaType::QVariantList: {
        if (insideArray)
            return fail(error, kNestedArray);
        QVariantList list = value.toList();
        for (QVariant& element : list) {
            if (!normalizeInto(element, true, error))
                return false;
        }
        value = list;
        return true;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        if (!normalizeMap(map, error))
            return false;
        value = map;
        return true;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        // The copy into a sorted map leaves one map type in stored data; its values are normalized
        // only now.
        if (!normalizeMap(map, error))
            return false;
        value = map;
        return true;
    }
    default:
        break;
    }
    // The wide unsigned types were range-checked above, so the integer types that arrive here fit
    // into qint64.
    if (isIntegerType(type)) {
        value = QVariant::fromValue(qint64(value.toLongLong()));
        return true;
    }
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return true;
    if (isSentinel(value)) {
        if (insideArray)
            return fail(error, QStringLiteral("a sentinel value cannot be used inside an array"));
        // Only an increment has an operand to convert: integers become qint64, floats become
        // double. The other kinds pass unchanged.
        auto sentinel = value.value<Sentinel>();
        if (sentinel.kind == SentinelKind::Increment) {
            const int operandType = sentinel.operand.typeId();
            if (isIntegerType(operandType))
                sentinel.operand = QVariant::fromValue(qint64(sentinel.operand.toLongLong()));
            else if (operandType == QMetaType::Double || operandType == QMetaType::Float)
                sentinel.operand = QVariant::fromValue(sentinel.operand.toDouble());
            else
                return fail(error, QStringLiteral("an increment needs an integer or a double"));
            value = QVariant::fromValue(sentinel);
        }
        return true;
    }
    return fail(error, QStringLiteral("values of type %1 cannot be stored").arg(QLatin1String(value.typeName())));
}

}  // namespace

// Several QVariant types share one kind, so int, qint64 and double are all numbers. A sentinel or
// an unsupported type gives Invalid.
ValueType typeOf(const QVariant& value)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return ValueType::Null;
    case QMetaType::Bool:
        return ValueType::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueType::Number;
    case QMetaType::QDateTime:
        return ValueType::Timestamp;
    case QMetaType::QString:
        return ValueType::String;
    case QMetaType::QByteArray:
        return ValueType::Bytes;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return ValueType::Array;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return ValueType::Map;
    default:
        break;
    }
    if (isIntegerType(type))
        return ValueType::Number;
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return ValueType::Timestamp;
    return ValueType::Invalid;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const ValueType ta = typeOf(a);
    const ValueType tb = typeOf(b);
    // Values of different kinds are ordered by the position of their kind in the ValueType enum,
    // so reordering its members changes how mixed fields sort.
    if (ta != tb)
        return ta < tb ? -1 : 1;
    switch (ta) {
    case ValueType::Null:
    case ValueType::Invalid:
        return 0;
    case ValueType::Boolean:
        return threeWay(a.toBool(), b.toBool());
    case ValueType::Number:
        return compareNumbers(a, b);
    case ValueType::Timestamp:
        return threeWay(asTimestamp(a).micros, asTimestamp(b).micros);
    case ValueType::String:
        return compareStrings(a.toString(), b.toString());
    case ValueType::Bytes:
        return compareBytes(a.toByteArray(), b.toByteArray());
    case ValueType::Array:
        return compareArrays(a.toList(), b.toList());
    case ValueType::Map:
        return compareMaps(a.toMap(), b.toMap());
    }
    return 0;
}

bool valuesEqual(const QVariant& a, const QVariant& b)
{
    // compareValues gives 0 for two Invalid values, so they are excluded here and a sentinel does
    // not equal even itself. Null equals null, 1 equals 1.0 and NaN equals NaN.
    return typeOf(a) != ValueType::Invalid && compareValues(a, b) == 0;
}

bool normalizeValue(QVariant& value, QString* error)
{
    return normalizeInto(value, false, error);
}

void registerValueTypes()
{
    // The static makes the registration run once, however many times and from whichever thread
    // this is called; Qt refuses a second converter for the same pair of types.
    static const bool registered = [] {
        qRegisterMetaType<Timestamp>();
        qRegisterMetaType<Sentinel>();
        QMetaType::registerConverter<Timestamp, QDateTime>(&Timestamp::toDateTime);
        QMetaType::registerConverter<QDateTime, Timestamp>(&Timestamp::fromDateTime);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace firestore
