/*
 * Converts values, documents, timestamps and field paths between their Qt forms and the
 * protocol's. On the way out, each value is normalized once at the top and then converted
 * recursively; the first value that does not fit ends the work with false and leaves the output
 * partly filled. The way back cannot fail, but it is not an exact mirror: references and geo
 * points come back as ordinary strings and maps.
 */
#include "cloud/firestore/remote/proto_values.h"

#include "cloud/firestore/api/field_path.h"

#include <QRegularExpression>

namespace firestore::remote {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Converts a value that normalizeValue already brought to the stored types.
bool convertNormalized(const QVariant& value, v1::Value* out, QString* error)
{
    // Tested at every level of the recursion, so a sentinel inside a list or map is refused too.
    if (isSentinel(value)) {
        if (error)
            *error = QStringLiteral("a sentinel is only allowed as a field value of a write");
        return false;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        // Null has to be set explicitly, otherwise the message would carry no value type at all.
        out->set_null_value(google::protobuf::NULL_VALUE);
        return true;
    case QMetaType::Bool:
        out->set_boolean_value(value.toBool());
        return true;
    case QMetaType::LongLong:
        out->set_integer_value(value.toLongLong());
        return true;
    case QMetaType::Double:
        out->set_double_value(value.toDouble());
        return true;
    case QMetaType::QString:
        out->set_string_value(utf8(value.toString()));
        return true;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The length is passed along so that zero bytes inside the data do not cut it short.
        out->set_bytes_value(bytes.constData(), size_t(bytes.size()));
        return true;
    }
    case QMetaType::QVariantList: {
        // Called before the loop so that an empty list is still sent as an array; the map case
        // below does the same.
        auto* array = out->mutable_array_value();
        for (const QVariant& element : value.toList()) {
            if (!convertNormalized(element, array->add_values(), error))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        auto* map = out->mutable_map_value();
        // A named copy keeps begin and end on the same map while the loop runs.
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            if (!convertNormalized(it.value(), &(*map->mutable_fields())[utf8(it.key())], error))
                return false;
        }
        return true;
    }
    default:
        break;
    }
    // Timestamp is not a built-in Qt type and has no constant id for a case label, so it is tested
    // after the switch.
    if (value.metaType() == QMetaType::fromType<Timestamp>()) {
        *out->mutable_timestamp_value() = toProtoTimestamp(value.value<Timestamp>());
        return true;
    }
    if (error)
        *error = QStringLiteral("a value of type %1 cannot be stored").arg(QLatin1String(value.typeName()));
    return false;
}

}  // namespace

// Works on a copy, because normalizeValue changes its argument in place and the caller's value
// must stay as it was.
bool toProtoValue(const QVariant& value, v1::Value* out, QString* error)
{
    QVariant normalized = value;
    if (!normalizeValue(normalized, error))
        return false;
    return convertNormalized(normalized, out, error);
}

// Adds to the fields already in out without clearing them; a field of the same name is
// overwritten.
bool toProtoFields(const Document& document, v1::MapValue* out, QString* error)
{
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key().isEmpty()) {
            if (error)
                *error = QStringLiteral("a field name is empty");
            return false;
        }
        if (!toProtoValue(it.value(), &(*out->mutable_fields())[utf8(it.key())], error))
            return false;
    }
    return true;
}

QVariant fromProtoValue(const v1::Value& value)
{
    switch (value.value_type_case()) {
    case v1::Value::kBooleanValue:
        return value.boolean_value();
    case v1::Value::kIntegerValue:
        // The cast fixes the type as LongLong even where the protocol's 64-bit integer is a plain
        // long. convertNormalized and the integer path of QueryEngine::run both test for exactly
        // that type.
        return QVariant::fromValue(qint64(value.integer_value()));
    case v1::Value::kDoubleValue:
        return value.double_value();
    case v1::Value::kTimestampValue:
        return QVariant::fromValue(fromProtoTimestamp(value.timestamp_value()));
    case v1::Value::kStringValue:
        return QString::fromStdString(value.string_value());
    case v1::Value::kBytesValue:
        return QByteArray::fromStdString(value.bytes_value());
    // The kind is lost here: written back, this value would go out as a string, and a geo point as
    // a map with two numbers.
    case v1::Value::kReferenceValue:
        return QString::fromStdString(value.reference_value());
    case v1::Value::kGeoPointValue:
        return QVariantMap{{QStringLiteral("latitude"), value.geo_point_value().latitude()},
                           {QStringLiteral("longitude"), value.geo_point_value().longitude()}};
    case v1::Value::kArrayValue: {
        QVariantList list;
        list.reserve(value.array_value().values_size());
        for (const v1::Value& element : value.array_value().values())
            list.append(fromProtoValue(element));
        return list;
    }
    case v1::Value::kMapValue:
        return fromProtoFields(value.map_value().fields());
    // An explicit null and a value with no type set both become an empty QVariant, which
    // convertNormalized turns into null again.
    case v1::Value::kNullValue:
    case v1::Value::VALUE_TYPE_NOT_SET:
        break;
    }
    return QVariant();
}

Document fromProtoFields(const google::protobuf::Map<std::string, v1::Value>& fields)
{
    Document document;
    for (const auto& [name, value] : fields)
        document.insert(QString::fromStdString(name), fromProtoValue(value));
    return document;
}

google::protobuf::Timestamp toProtoTimestamp(Timestamp time)
{
    // Floor division: a time before the epoch has negative seconds and positive nanos.
    qint64 seconds = time.micros / 1000000;
    // Division in C++ rounds toward zero, so the remainder can be negative, which the protocol's
    // nanos may not be. For -1 microsecond the division gives 0 seconds and -1; the correction
    // makes that -1 second and 999999 microseconds, sent as 999999000 nanos.
    qint64 micros = time.micros % 1000000;
    if (micros < 0) {
        micros += 1000000;
        --seconds;
    }
    google::protobuf::Timestamp out;
    out.set_seconds(seconds);
    out.set_nanos(int(micros * 1000));
    return out;
}

// Digits below a microsecond are dropped. Since nanos count forward even before the epoch, -1
// second and 999999000 nanos give -1 microsecond again.
Timestamp fromProtoTimestamp(const google::protobuf::Timestamp& time)
{
    return Timestamp{time.seconds() * 1000000 + time.nanos() / 1000};
}

// Segments that are plain identifiers stay as they are and all others are put in backticks, so a
// dot inside a name is not taken for a separator: the segments a and b.c become a.`b.c`.
QString quoteFieldPath(const QStringList& segments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    QStringList quoted;
    quoted.reserve(segments.size());
    for (const QString& segment : segments) {
        if (plain.match(segment).hasMatch()) {
            quoted.append(segment);
            continue;
        }
        QString escaped = segment;
        // Backslashes come first; the other way round, the ones added before backticks would be
        // doubled as well.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
        quoted.append(QLatin1Char('`') + escaped + QLatin1Char('`'));
    }
    return quoted.join(QLatin1Char('.'));
}

// An empty list from fields::parse means failure, and out is then left untouched.
bool dottedToFieldPath(const QString& dotted, QString* out, QString* error)
{
    const QStringList segments = fields::parse(dotted, error);
    if (segments.isEmpty())
        return false;
    *out = quoteFieldPath(segments);
    return true;
}

}  // namespace firestore::remote
