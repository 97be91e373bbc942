/*
 * Refuses malformed writes and queries before a store acts on them, and converts their values to
 * the stored types on the way. validateWrite and validateQuery each stop at the first problem and
 * return it; a default Error means the request passed. Values are converted in place, so a request
 * refused halfway may already hold some converted values. No state is kept between calls.
 */
#include "cloud/firestore/api/validation.h"

#include "cloud/firestore/api/field_path.h"
#include "cloud/firestore/api/resource_path.h"

#include <cmath>

namespace firestore {

namespace {

Error invalid(const QString& message)
{
    return Error{ErrorCode::InvalidArgument, message};
}

bool containsDeleteField(const QVariant& value)
{
    // A sentinel is a leaf: an increment or a server timestamp answers false here without a
    // further search.
    if (isSentinel(value))
        return value.value<Sentinel>().kind == SentinelKind::DeleteField;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (containsDeleteField(it.value()))
                return true;
        }
    }
    return false;
}

// Update keys are field paths; two of them may not name the same field or one inside the other.
Error checkUpdatePaths(const Document& data)
{
    QList<QStringList> parsed;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        QString problem;
        const QStringList path = fields::parse(it.key(), &problem);
        // An empty result is how the parser reports failure; the reason is then in problem.
        if (path.isEmpty())
            return invalid(problem);
        parsed.append(path);
    }
    // Both orders of a pair are tried, so the shorter path is found whichever key comes first. "a"
    // and "a.b" parse to [a] and [a, b]; the first segment of the longer equals the shorter, so
    // they overlap. Comparing segments instead of text keeps "a" and "ab" apart.
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        for (qsizetype j = 0; j < parsed.size(); ++j) {
            if (i != j && parsed[i].size() < parsed[j].size() && parsed[j].mid(0, parsed[i].size()) == parsed[i])
                return invalid(QStringLiteral("the field paths \"%1\" and \"%2\" overlap")
                                   .arg(parsed[i].join(QLatin1Char('.')), parsed[j].join(QLatin1Char('.'))));
        }
    }
    return {};
}

}  // namespace

Error validateWrite(Write& write)
{
    if (Error e = paths::checkDocumentPath(write.path); !e.ok())
        return e;
    if (!write.precondition.isNone()) {
        if (write.kind == WriteKind::Update || write.kind == WriteKind::Create)
            return invalid(QStringLiteral("an update or a create carries its own precondition"));
        // This tests whether both conditions are present, not their values: exists = false
        // together with an update time is refused too.
        if (write.precondition.exists && write.precondition.updateTime)
            return invalid(QStringLiteral("a precondition is either on existence or on the update time"));
    }
    // A delete needs only its path and precondition checked; its data is neither looked at nor
    // converted.
    if (write.kind == WriteKind::Delete)
        return {};
    // The iterator is a mutable one because normalizeValue rewrites the values inside the write
    // itself.
    for (auto it = write.data.begin(); it != write.data.end(); ++it) {
        QString problem;
        if (it.key().isEmpty())
            return invalid(QStringLiteral("a field name is empty"));
        if (!normalizeValue(it.value(), &problem))
            return invalid(QStringLiteral("field \"%1\": %2").arg(it.key(), problem));
        // These two kinds are refused a field deletion at any map depth; for the other kinds the
        // sentinel passes.
        const bool overwrites = write.kind == WriteKind::Set || write.kind == WriteKind::Create;
        if (overwrites && containsDeleteField(it.value()))
            return invalid(QStringLiteral("field \"%1\": deleteField() works only in update() and in set() with merge").arg(it.key()));
    }
    // Only the keys of an update go through the path parser. In other kinds a key such as "a.b" is
    // just checked for not being empty.
    if (write.kind == WriteKind::Update)
        return checkUpdatePaths(write.data);
    return {};
}

Error validateQuery(QuerySpec& query)
{
    // An empty parent means a collection at the root. It must skip the check, which fails on an
    // empty path.
    if (!query.parentPath.isEmpty()) {
        if (Error e = paths::checkDocumentPath(query.parentPath); !e.ok())
            return e;
    }
    if (Error e = paths::checkId(query.collectionId); !e.ok())
        return e;
    for (Filter& filter : query.filters) {
        QString problem;
        if (fields::parse(filter.field, &problem).isEmpty())
            return invalid(problem);
        // Conversion comes first so that the type tests below see stored types.
        if (!normalizeValue(filter.value, &problem))
            return invalid(QStringLiteral("filter on \"%1\": %2").arg(filter.field, problem));
        if (isSentinel(filter.value))
            return invalid(QStringLiteral("filter on \"%1\": a sentinel is not a value").arg(filter.field));
        // Every operator other than == and != counts as a range filter here, so a new FilterOp
        // falls under the null and NaN ban by default.
        const bool rangeFilter = filter.op != FilterOp::Equal && filter.op != FilterOp::NotEqual;
        const bool nullOrNaN = typeOf(filter.value) == ValueType::Null
                               || (filter.value.typeId() == QMetaType::Double && std::isnan(filter.value.toDouble()));
        if (rangeFilter && nullOrNaN)
            return invalid(QStringLiteral("filter on \"%1\": null and NaN work only with == and !=").arg(filter.field));
    }
    for (const Order& order : query.orders) {
        QString problem;
        if (fields::parse(order.field, &problem).isEmpty())
            return invalid(problem);
    }
    // -1 passes and stands for no limit; 0 and anything below -1 are refused.
    if (query.limit < -1 || query.limit == 0)
        return invalid(QStringLiteral("a limit must be positive"));
    return {};
}

}  // namespace firestore
