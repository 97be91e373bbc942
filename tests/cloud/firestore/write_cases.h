/*
 * Describes write behaviour as data: a document before, a batch of writes, and the error code and
 * document expected afterwards. Nothing here touches a store. A test that runs the table has to
 * put the starting document in place, or make sure there is none, send all writes of a case as one
 * batch to that document, and then compare both the code and the stored result. Its store's clock
 * must stand at kFixedClock, or the server timestamp case cannot match.
 */
#pragma once

// The table of write semantics that every backend of the store must follow; the embedded store's
// tests and the cloud store's tests both run it.
#include "cloud/firestore/api/document_store.h"

#include <limits>
#include <optional>
#include <vector>

namespace firestore::testing {

// Makes a QVariant that holds a 64-bit integer, where a bare literal such as 1 would hold an int.
// Stored integers are 64-bit, so expected documents need this form wherever types are compared
// exactly.
inline QVariant i64(qint64 n)
{
    return QVariant::fromValue(n);
}

// In microseconds, as Timestamp counts them. The last three digits are not zero, so a store that
// cuts its clock to milliseconds fails the case.
inline constexpr qint64 kFixedClock = 1700000000123456;

// One row of the table. In each row that expects a failure, the document afterwards equals the one
// before, because a batch applies as a whole or not at all.
struct WriteCase {
    const char* name;
    // nullopt means that the document does not exist, which is different from an existing document
    // without fields.
    std::optional<Document> before;
    // The order matters, as each write sees the result of the one before it. A Delete carries an
    // empty document.
    QList<std::pair<WriteKind, Document>> writes;  // all to the case's document, in one batch
    // The outcome of the whole batch, not of a single write: one failing write decides it.
    ErrorCode expectedCode;
    std::optional<Document> after;  // the document afterwards (unchanged when the batch fails)
};

// Builds the table anew on each call, so a caller may change its copy freely.
inline std::vector<WriteCase> writeCases()
{
    // Used as a starting value, where adding 1 must leave the maximum in place instead of wrapping
    // round to a negative number.
    const qint64 max = std::numeric_limits<qint64>::max();
    // The matching case starts one above the minimum and adds -5, so the sum would pass the limit
    // by four and has to stop at it.
    const qint64 min = std::numeric_limits<qint64>::min();
    using K = WriteKind;
    const ErrorCode ok = ErrorCode::Ok;
    // Set drops the old fields, Merge descends into nested maps, and Update replaces a map it
    // names but reaches into one through a dotted path. The ordered case traced: n is set to 1,
    // the first update makes it 2, the merge adds m and leaves n alone, and the last update gives
    // 3. "m" and "m.x" overlap because the first path contains the second, so the result would
    // depend on which is applied first. Some inputs use a plain 1 where i64(1) is expected, which
    // also covers the conversion to stored types.
    return {
        {"set replaces the document", Document{{"a", i64(1)}, {"b", i64(2)}}, {{K::Set, {{"c", i64(3)}}}}, ok, Document{{"c", i64(3)}}},
        {"integers and doubles stay apart", std::nullopt, {{K::Set, {{"i", 1}, {"d", 1.0}}}}, ok, Document{{"i", i64(1)}, {"d", 1.0}}},
        {"merge goes deep into nested maps",
         Document{{"m", QVariantMap{{"x", i64(1)}, {"y", QVariantMap{{"p", i64(1)}, {"q", i64(2)}}}}}, {"k", i64(1)}},
         {{K::Merge, {{"m", QVariantMap{{"y", QVariantMap{{"q", i64(3)}, {"r", i64(4)}}}}}}}}, ok,
         Document{{"m", QVariantMap{{"x", i64(1)}, {"y", QVariantMap{{"p", i64(1)}, {"q", i64(3)}, {"r", i64(4)}}}}}, {"k", i64(1)}}},
        {"merge replaces an array whole", Document{{"list", QVariantList{i64(1), i64(2)}}}, {{K::Merge, {{"list", QVariantList{i64(4)}}}}}, ok,
         Document{{"list", QVariantList{i64(4)}}}},
        {"merge of an empty map empties the field", Document{{"m", QVariantMap{{"x", i64(1)}}}}, {{K::Merge, {{"m", QVariantMap()}}}}, ok,
         Document{{"m", QVariantMap()}}},
        {"merge replaces a non-map by a map", Document{{"m", i64(5)}}, {{K::Merge, {{"m", QVariantMap{{"x", i64(1)}}}}}}, ok,
         Document{{"m", QVariantMap{{"x", i64(1)}}}}},
        {"merge creates a missing document", std::nullopt, {{K::Merge, {{"a", i64(1)}}}}, ok, Document{{"a", i64(1)}}},
        {"update sets a dotted field path", Document{{"loyalty", QVariantMap{{"earnPct", i64(5)}, {"max", i64(50)}}}},
         {{K::Update, {{"loyalty.earnPct", i64(7)}}}}, ok, Document{{"loyalty", QVariantMap{{"earnPct", i64(7)}, {"max", i64(50)}}}}},
        {"update replaces a map given whole", Document{{"m", QVariantMap{{"x", i64(1)}, {"y", i64(2)}}}}, {{K::Update, {{"m", QVariantMap{{"z", i64(3)}}}}}},
         ok, Document{{"m", QVariantMap{{"z", i64(3)}}}}},
        {"update of a missing document fails", std::nullopt, {{K::Update, {{"a", i64(1)}}}}, ErrorCode::NotFound, std::nullopt},
        {"increment of a missing field starts from zero", Document{{"a", i64(1)}}, {{K::Merge, {{"n", increment(5)}}}}, ok,
         Document{{"a", i64(1)}, {"n", i64(5)}}},
        {"increment in a merge creates the document", std::nullopt, {{K::Merge, {{"stock", increment(-2.5)}}}}, ok, Document{{"stock", -2.5}}},
        {"integer plus integer stays an integer", Document{{"n", i64(5)}}, {{K::Update, {{"n", increment(3)}}}}, ok, Document{{"n", i64(8)}}},
        {"integer plus double gives a double", Document{{"n", i64(5)}}, {{K::Update, {{"n", increment(0.5)}}}}, ok, Document{{"n", 5.5}}},
        {"double plus integer gives a double", Document{{"n", 1.5}}, {{K::Update, {{"n", increment(1)}}}}, ok, Document{{"n", 2.5}}},
        {"increment replaces a non-number", Document{{"n", QStringLiteral("x")}}, {{K::Update, {{"n", increment(2)}}}}, ok, Document{{"n", i64(2)}}},
        {"integer increment saturates upwards", Document{{"n", i64(max)}}, {{K::Update, {{"n", increment(1)}}}}, ok, Document{{"n", i64(max)}}},
        {"integer increment saturates downwards", Document{{"n", i64(min + 1)}}, {{K::Update, {{"n", increment(-5)}}}}, ok, Document{{"n", i64(min)}}},
        {"increment inside a nested merge", Document{{"stats", QVariantMap{{"n", i64(1)}, {"k", QStringLiteral("a")}}}},
         {{K::Merge, {{"stats", QVariantMap{{"n", increment(2)}}}}}}, ok, Document{{"stats", QVariantMap{{"n", i64(3)}, {"k", QStringLiteral("a")}}}}},
        {"increment on a dotted path of a missing map", Document{{"a", i64(1)}}, {{K::Update, {{"stats.n", increment(1)}}}}, ok,
         Document{{"a", i64(1)}, {"stats", QVariantMap{{"n", i64(1)}}}}},
        {"increment inside a set ignores the old value", Document{{"n", i64(10)}}, {{K::Set, {{"n", increment(3)}}}}, ok, Document{{"n", i64(3)}}},
        {"delete field inside a merge", Document{{"a", i64(1)}, {"b", QVariantMap{{"c", i64(1)}, {"d", i64(2)}}}},
         {{K::Merge, {{"b", QVariantMap{{"c", deleteField()}}}}}}, ok, Document{{"a", i64(1)}, {"b", QVariantMap{{"d", i64(2)}}}}},
        {"delete field in an update", Document{{"a", i64(1)}, {"b", i64(2)}}, {{K::Update, {{"b", deleteField()}}}}, ok, Document{{"a", i64(1)}}},
        {"delete field in a set is refused", Document{{"a", i64(1)}}, {{K::Set, {{"a", deleteField()}}}}, ErrorCode::InvalidArgument,
         Document{{"a", i64(1)}}},
        {"server timestamp takes the store's clock", std::nullopt, {{K::Set, {{"t", serverTimestamp()}, {"m", QVariantMap{{"u", serverTimestamp()}}}}}}, ok,
         Document{{"t", QVariant::fromValue(Timestamp{kFixedClock})}, {"m", QVariantMap{{"u", QVariant::fromValue(Timestamp{kFixedClock})}}}}},
        {"delete removes the document", Document{{"a", i64(1)}}, {{K::Delete, {}}}, ok, std::nullopt},
        {"create on a missing document", std::nullopt, {{K::Create, {{"a", i64(1)}}}}, ok, Document{{"a", i64(1)}}},
        {"create on an existing document fails", Document{{"a", i64(1)}}, {{K::Create, {{"a", i64(2)}}}}, ErrorCode::AlreadyExists, Document{{"a", i64(1)}}},
        {"writes to one document apply in order", std::nullopt,
         {{K::Set, {{"n", i64(1)}}}, {K::Update, {{"n", increment(1)}}}, {K::Merge, {{"m", i64(2)}}}, {K::Update, {{"n", increment(1)}}}}, ok,
         Document{{"n", i64(3)}, {"m", i64(2)}}},
        {"delete then update in one batch fails as a whole", Document{{"a", i64(1)}}, {{K::Delete, {}}, {K::Update, {{"a", i64(2)}}}},
         ErrorCode::NotFound, Document{{"a", i64(1)}}},
        {"overlapping update paths are refused", Document{{"a", i64(1)}}, {{K::Update, {{"m", QVariantMap()}, {"m.x", i64(1)}}}},
         ErrorCode::InvalidArgument, Document{{"a", i64(1)}}},
    };
}

}  // namespace firestore::testing
