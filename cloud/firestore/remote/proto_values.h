#pragma once

#include "cloud/firestore/api/values.h"

#include "google/firestore/v1/document.pb.h"

#include <QStringList>

// Conversion between our field values and google.firestore.v1.Value.
namespace firestore::remote {

namespace v1 = google::firestore::v1;

// A value (not a sentinel) as a protocol value. Fails for a type the database cannot hold.
bool toProtoValue(const QVariant& value, v1::Value* out, QString* error);
// Every field of the document; sentinels are refused here (writes take them out first).
bool toProtoFields(const Document& document, v1::MapValue* out, QString* error);

// Reference values come back as their resource name (a QString), geo points as a map
// {latitude, longitude}: the database API has no types of its own for them.
QVariant fromProtoValue(const v1::Value& value);
Document fromProtoFields(const google::protobuf::Map<std::string, v1::Value>& fields);

google::protobuf::Timestamp toProtoTimestamp(Timestamp time);
Timestamp fromProtoTimestamp(const google::protobuf::Timestamp& time);

// A field path as the protocol writes it: segments joined by ".", each one quoted in backticks
// unless it is a plain identifier ("loyalty.earnPct", "`a b`.`c-d`").
QString quoteFieldPath(const QStringList& segments);
// Splits a dotted path ("loyalty.earnPct") and quotes it; fails on an empty segment.
bool dottedToFieldPath(const QString& dotted, QString* out, QString* error);

}  // namespace firestore::remote
