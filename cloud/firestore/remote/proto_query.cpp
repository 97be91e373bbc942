/*
 * Translates a QuerySpec into the protocol's query target, with helpers for a single filter.
 * toProtoQuery fills the message in place, from the parent and collection through filters and
 * orders to the limit, and stops at the first part that cannot be expressed. On false the message
 * may be partly filled and must not be sent.
 */
#include "cloud/firestore/remote/proto_query.h"

#include "cloud/firestore/remote/proto_values.h"

#include <cmath>

namespace firestore::remote {

namespace {

using v1::StructuredQuery;

// Lets a caller set the message and return false in one statement; error may be null.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

StructuredQuery::FieldFilter::Operator fieldOperator(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal: return StructuredQuery::FieldFilter::EQUAL;
    case FilterOp::NotEqual: return StructuredQuery::FieldFilter::NOT_EQUAL;
    case FilterOp::Less: return StructuredQuery::FieldFilter::LESS_THAN;
    case FilterOp::LessOrEqual: return StructuredQuery::FieldFilter::LESS_THAN_OR_EQUAL;
    case FilterOp::Greater: return StructuredQuery::FieldFilter::GREATER_THAN;
    case FilterOp::GreaterOrEqual: return StructuredQuery::FieldFilter::GREATER_THAN_OR_EQUAL;
    }
    return StructuredQuery::FieldFilter::OPERATOR_UNSPECIFIED;
}

// Looks at the value as the caller gave it, before toProtoValue normalizes it, so a float has to
// be recognized as well as a double.
bool isNaN(const QVariant& value)
{
    return (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
           && std::isnan(value.toDouble());
}

// Both an empty QVariant and one holding nullptr count as null.
bool isNull(const QVariant& value)
{
    return value.typeId() == QMetaType::UnknownType || value.typeId() == QMetaType::Nullptr;
}

// The field name is converted first, so a bad name fails before anything is written to out.
bool toProtoFilter(const Filter& filter, StructuredQuery::Filter* out, QString* error)
{
    QString fieldPath;
    if (!dottedToFieldPath(filter.field, &fieldPath, error))
        return false;
    const bool equality = filter.op == FilterOp::Equal || filter.op == FilterOp::NotEqual;
    // Only equality takes the unary form, which carries no value: a filter x != null becomes
    // IS_NOT_NULL on x. Any other operator with null or NaN goes on as an ordinary field filter.
    if (equality && (isNull(filter.value) || isNaN(filter.value))) {
        auto* unary = out->mutable_unary_filter();
        unary->mutable_field()->set_field_path(fieldPath.toStdString());
        const bool equal = filter.op == FilterOp::Equal;
        if (isNull(filter.value))
            unary->set_op(equal ? StructuredQuery::UnaryFilter::IS_NULL : StructuredQuery::UnaryFilter::IS_NOT_NULL);
        else
            unary->set_op(equal ? StructuredQuery::UnaryFilter::IS_NAN : StructuredQuery::UnaryFilter::IS_NOT_NAN);
        return true;
    }
    auto* field = out->mutable_field_filter();
    field->mutable_field()->set_field_path(fieldPath.toStdString());
    field->set_op(fieldOperator(filter.op));
    return toProtoValue(filter.value, field->mutable_value(), error);
}

}  // namespace

// Only the explicit orders are sent; those that QueryEngine::effectiveOrders would add are not
// part of the message.
bool toProtoQuery(const QuerySpec& query, const DatabaseId& database, v1::Target::QueryTarget* out, QString* error)
{
    if (query.collectionId.isEmpty())
        return fail(error, QStringLiteral("a query needs a collection id"));
    out->set_parent(database.documentName(query.parentPath).toStdString());
    StructuredQuery* structured = out->mutable_structured_query();
    auto* from = structured->add_from();
    from->set_collection_id(query.collectionId.toStdString());
    from->set_all_descendants(query.allDescendants);

    // A single filter is set directly, and several are wrapped in one composite. With no filters
    // mutable_where must not be called, since the call alone would make the field present.
    if (query.filters.size() == 1) {
        if (!toProtoFilter(query.filters.first(), structured->mutable_where(), error))
            return false;
    } else if (query.filters.size() > 1) {
        auto* composite = structured->mutable_where()->mutable_composite_filter();
        composite->set_op(StructuredQuery::CompositeFilter::AND);
        for (const Filter& filter : query.filters) {
            if (!toProtoFilter(filter, composite->add_filters(), error))
                return false;
        }
    }
    for (const Order& order : query.orders) {
        QString fieldPath;
        if (!dottedToFieldPath(order.field, &fieldPath, error))
            return false;
        auto* protoOrder = structured->add_order_by();
        protoOrder->mutable_field()->set_field_path(fieldPath.toStdString());
        protoOrder->set_direction(order.descending ? StructuredQuery::DESCENDING : StructuredQuery::ASCENDING);
    }
    // The limit is a wrapper message, so a limit of 0 is sent as such and stays distinct from no
    // limit, which leaves the field unset.
    if (query.limit >= 0)
        structured->mutable_limit()->set_value(query.limit);
    return true;
}

}  // namespace firestore::remote
