/*
 * Filters, sorts and limits documents in memory. A QuerySpec is first compiled: its field names
 * are split into paths and the implied orders are added, so neither step is repeated per document.
 * evaluate then decides whether a document belongs and can hand back its ordered values, which run
 * gathers into a flat table and sorts by index. QueryMatcher keeps the compiled form for repeated
 * use. Its before has to order documents as the sort in run does, so a change to one comparison
 * belongs in the other too.
 */
#include "cloud/firestore/query_engine.h"

#include "cloud/firestore/api/field_path.h"
#include "cloud/firestore/api/resource_path.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace firestore {

namespace {

struct CompiledFilter {
    QStringList path;
    FilterOp op;
    QVariant value;
};

struct CompiledOrder {
    QStringList path;
    bool descending;
};

struct CompiledQuery {
    QList<CompiledFilter> filters;
    QList<CompiledOrder> orders;
};

// Takes the orders from effectiveOrders, not from query.orders, so that evaluate and both
// comparisons also see the orders implied by inequality filters.
CompiledQuery compile(const QuerySpec& query)
{
    CompiledQuery compiled;
    for (const Filter& filter : query.filters)
        compiled.filters.append({fields::parse(filter.field, nullptr), filter.op, filter.value});
    for (const Order& order : QueryEngine::effectiveOrders(query))
        compiled.orders.append({fields::parse(order.field, nullptr), order.descending});
    return compiled;
}

// A null pointer means the document lacks the field; no operator passes then, not even NotEqual.
bool passes(const CompiledFilter& filter, const QVariant* value)
{
    if (!value)
        return false;
    // Settled before the type check because a value of another type counts as different: for n !=
    // 5 a text n passes, a null n does not.
    if (filter.op == FilterOp::NotEqual)
        return typeOf(*value) != ValueType::Null && compareValues(*value, filter.value) != 0;
    // compareValues also orders values of different types, so without this check n > 5 could let
    // in values that are not numbers.
    if (typeOf(*value) != typeOf(filter.value))
        return false;
    const int c = compareValues(*value, filter.value);
    switch (filter.op) {
    case FilterOp::Equal: return c == 0;
    case FilterOp::Less: return c < 0;
    case FilterOp::LessOrEqual: return c <= 0;
    case FilterOp::Greater: return c > 0;
    case FilterOp::GreaterOrEqual: return c >= 0;
    case FilterOp::NotEqual: break;
    }
    return false;
}

// The values of the ordered fields, or false when the document lacks one or fails a filter.
bool evaluate(const CompiledQuery& query, const Document& data, QList<const QVariant*>* orderValues)
{
    for (const CompiledFilter& filter : query.filters) {
        if (!passes(filter, fields::find(data, filter.path)))
            return false;
    }
    for (const CompiledOrder& order : query.orders) {
        const QVariant* value = fields::find(data, order.path);
        if (!value)
            return false;
        // The pointer leads into data and holds only while that document is unchanged.
        if (orderValues)
            orderValues->append(value);
    }
    return true;
}

}  // namespace

// Each implied field is added once, however many filters name it, and in name order, so the order
// of the filters does not matter. With filters b > 1 and a < 5 and the explicit order c
// descending, the result is c, a, b, all descending.
QList<Order> QueryEngine::effectiveOrders(const QuerySpec& query)
{
    QList<Order> orders = query.orders;
    QSet<QString> ordered;
    for (const Order& order : orders)
        ordered.insert(order.field);
    QStringList inequalityFields;
    for (const Filter& filter : query.filters) {
        if (filter.op != FilterOp::Equal && !ordered.contains(filter.field) && !inequalityFields.contains(filter.field))
            inequalityFields.append(filter.field);
    }
    std::sort(inequalityFields.begin(), inequalityFields.end());
    // Implied orders take the direction of the last explicit order, or ascending when there is
    // none.
    const bool descending = !orders.isEmpty() && orders.last().descending;
    for (const QString& field : inequalityFields)
        orders.append(Order{field, descending});
    return orders;
}

bool QueryEngine::matches(const QuerySpec& query, const Document& data)
{
    return evaluate(compile(query), data, nullptr);
}

QList<StoredDocument> QueryEngine::run(const QuerySpec& query, QList<StoredDocument> documents)
{
    const CompiledQuery compiled = compile(query);
    const qsizetype width = compiled.orders.size();
    // The documents that pass, and their ordered values row after row (`width` per row).
    QList<qsizetype> passed;
    // Points into documents, which therefore must not be modified until the sort is done.
    QList<const QVariant*> keys;
    passed.reserve(documents.size());
    keys.reserve(documents.size() * width);
    for (qsizetype i = 0; i < documents.size(); ++i) {
        // evaluate may append some values before a later ordered field turns out to be missing.
        // Cutting back to this size keeps every row exactly width long; a leftover value would
        // shift all the rows after it.
        const qsizetype before = keys.size();
        if (evaluate(compiled, documents.at(i).data, &keys))
            passed.append(i);
        else
            keys.resize(before);
    }
    // A field that holds integers in every row (ids, most often) compares as plain numbers,
    // exactly as compareValues compares two integers, without asking each value its type again.
    QList<bool> integers(width, true);
    // One value of another type turns the whole column over to compareValues. The value for row r
    // and column k is at r * width + k: with width 2, row 3 and column 1 it is entry 7.
    for (qsizetype k = 0; k < width; ++k)
        for (qsizetype r = 0; r < passed.size() && integers[k]; ++r)
            integers[k] = keys.at(r * width + k)->typeId() == QMetaType::LongLong;
    QList<qint64> numbers(passed.size() * width, 0);
    for (qsizetype k = 0; k < width; ++k)
        if (integers[k])
            for (qsizetype r = 0; r < passed.size(); ++r)
                numbers[r * width + k] = keys.at(r * width + k)->toLongLong();

    // Holds positions in passed, not in documents, because the rows of keys and numbers are
    // counted that way. Only these indexes move during the sort.
    QList<qsizetype> order(passed.size());
    std::iota(order.begin(), order.end(), 0);
    const bool lastDescending = !compiled.orders.isEmpty() && compiled.orders.last().descending;
    const qint64* number = numbers.constData();
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < width; ++k) {
            const qsizetype x = a * width + k;
            const qsizetype y = b * width + k;
            const int c = integers.at(k) ? (number[x] < number[y] ? -1 : (number[x] > number[y] ? 1 : 0))
                                         : compareValues(*keys.at(x), *keys.at(y));
            if (c != 0)
                return compiled.orders.at(k).descending ? c > 0 : c < 0;
        }
        // All ordered values are equal, or the query has no orders: the path decides, which makes
        // the result independent of the input order.
        const int c = paths::compare(documents.at(passed.at(a)).path, documents.at(passed.at(b)).path);
        return lastDescending ? c > 0 : c < 0;
    });
    // A negative limit means no limit, while 0 gives an empty result.
    const qsizetype count = query.limit >= 0 ? std::min<qsizetype>(query.limit, order.size()) : order.size();
    QList<StoredDocument> result;
    result.reserve(count);
    // Moving the documents out is possible only now, as the comparisons above read their values
    // and paths.
    for (qsizetype i = 0; i < count; ++i)
        result.append(std::move(documents[passed.at(order.at(i))]));
    return result;
}

struct QueryMatcher::Compiled {
    CompiledQuery query;
    bool lastDescending = false;
};

QueryMatcher::QueryMatcher(const QuerySpec& query) : compiled_(std::make_unique<Compiled>())
{
    compiled_->query = compile(query);
    compiled_->lastDescending = !compiled_->query.orders.isEmpty() && compiled_->query.orders.last().descending;
}

QueryMatcher::~QueryMatcher() = default;

bool QueryMatcher::matches(const Document& data) const
{
    return evaluate(compiled_->query, data, nullptr);
}

// Uses the path only when every ordered field ties, and then follows the direction of the last
// order.
bool QueryMatcher::before(const QString& pathA, const Document& a, const QString& pathB, const Document& b) const
{
    for (const CompiledOrder& order : compiled_->query.orders) {
        const QVariant* x = fields::find(a, order.path);
        const QVariant* y = fields::find(b, order.path);
        // A missing field is compared as null here; for documents that match, this does not occur.
        const int c = compareValues(x ? *x : QVariant(), y ? *y : QVariant());
        if (c != 0)
            return order.descending ? c > 0 : c < 0;
    }
    const int c = paths::compare(pathA, pathB);
    return compiled_->lastDescending ? c > 0 : c < 0;
}

}  // namespace firestore

