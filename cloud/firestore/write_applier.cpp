/*
 * Computes the document that results from one write, in memory. applyWrite() picks the starting
 * document by the kind of write, lays the data over it through placeLeaves() or placeWhole(), and
 * collects increments and server timestamps in a list instead of applying them at once.
 * applyTransforms() then runs that list over the document. The base is left as it was, since the
 * work is done on a copy.
 */
#include "cloud/firestore/write_applier.h"

#include "cloud/firestore/api/field_path.h"

#include <limits>

namespace firestore {

namespace {

struct Transform {
    QStringList path;
    Sentinel sentinel;
};

// Only a qint64 counts as an integer here; a QVariant made from a plain int is neither an integer
// nor a number to these checks.
bool isInteger(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong;
}

bool isNumber(const QVariant& value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Addition overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed: the maximum plus 1 stays the maximum.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QVariant incremented(const QVariant* current, const QVariant& operand)
{
    if (!current || !isNumber(*current))
        return operand;
    if (isInteger(*current) && isInteger(operand))
        return QVariant::fromValue(saturatingAdd(current->toLongLong(), operand.toLongLong()));
    // Two integers have returned above, so 2 + 0.5 gives 2.5 and 2 + 1.0 gives the double 3.0.
    return QVariant::fromValue(current->toDouble() + operand.toDouble());
}

// Writes a value at a path: a plain value is set, a sentinel is removed or kept for later.
void place(Document& document, const QStringList& path, const QVariant& value, QList<Transform>& transforms)
{
    if (!isSentinel(value)) {
        fields::set(document, path, value);
        return;
    }
    const Sentinel sentinel = value.value<Sentinel>();
    if (sentinel.kind == SentinelKind::DeleteField)
        fields::remove(document, path);
    else
        transforms.append({path, sentinel});
}

// A merge and a set write every leaf of the data: nested maps are walked, while arrays, empty
// maps and single values are leaves.
void placeLeaves(Document& document, const QVariantMap& data, const QStringList& prefix, QList<Transform>& transforms)
{
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QStringList path = prefix + QStringList{it.key()};
        const QVariant& value = it.value();
        // {a: {b: 1}, c: {}} sets a.b to 1 and c to an empty map; walking into the empty map would
        // write nothing and lose c.
        if (value.typeId() == QMetaType::QVariantMap && !value.toMap().isEmpty())
            placeLeaves(document, value.toMap(), path, transforms);
        else
            place(document, path, value, transforms);
    }
}

// A map given to an update replaces the field whole; sentinels inside it still apply.
void placeWhole(Document& document, const QStringList& path, const QVariant& value, QList<Transform>& transforms)
{
    if (value.typeId() != QMetaType::QVariantMap) {
        place(document, path, value, transforms);
        return;
    }
    // Clearing the field first drops its old keys: {b: 1} given for a field holding {c: 2} leaves
    // {b: 1}. An increment inside the map therefore finds no old number and yields its operand.
    fields::set(document, path, QVariantMap());
    placeLeaves(document, value.toMap(), path, transforms);
}

void applyTransforms(Document& document, const QList<Transform>& transforms, Timestamp now)
{
    for (const Transform& transform : transforms) {
        if (transform.sentinel.kind == SentinelKind::ServerTimestamp)
            fields::set(document, transform.path, QVariant::fromValue(now));
        else if (transform.sentinel.kind == SentinelKind::Increment)
            fields::set(document, transform.path, incremented(fields::find(document, transform.path), transform.sentinel.operand));
    }
}

}  // namespace

Result<std::optional<Document>> applyWrite(const std::optional<Document>& base, const Write& write, Timestamp now)
{
    Document document;
    QList<Transform> transforms;
    switch (write.kind) {
    case WriteKind::Delete:
        // Deleting a missing document succeeds too.
        return {std::nullopt, {}};
    case WriteKind::Create:
        if (base)
            return {std::nullopt, Error{ErrorCode::AlreadyExists, QStringLiteral("the document %1 already exists").arg(write.path)}};
        placeLeaves(document, write.data, {}, transforms);
        break;
    case WriteKind::Set:
        placeLeaves(document, write.data, {}, transforms);
        break;
    case WriteKind::Merge:
        document = base.value_or(Document());
        placeLeaves(document, write.data, {}, transforms);
        break;
    case WriteKind::Update:
        if (!base)
            return {std::nullopt, Error{ErrorCode::NotFound, QStringLiteral("no document to update: %1").arg(write.path)}};
        document = *base;
        for (auto it = write.data.constBegin(); it != write.data.constEnd(); ++it)
            placeWhole(document, fields::parse(it.key(), nullptr), it.value(), transforms);
        break;
    }
    // Transforms run once the plain values are in place. For a Set the document started empty, so
    // an increment there gives its operand whatever the base held.
    applyTransforms(document, transforms, now);
    return {std::move(document), {}};
}

}  // namespace firestore
