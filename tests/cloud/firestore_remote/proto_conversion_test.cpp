// Our values, writes and queries as protocol messages (no server involved).
#include "cloud/firestore/remote/proto_query.h"
#include "cloud/firestore/remote/proto_values.h"
#include "cloud/firestore/remote/proto_writes.h"

#include <gtest/gtest.h>
#include <QSize>
#include <cmath>
#include <limits>

using namespace firestore;
using namespace firestore::remote;

namespace {

// The write and query tests expect names built from this id to start with kRoot, so the two
// constants have to change together: the project demo-p here is the demo-p in that path.
const DatabaseId kDatabase{QStringLiteral("demo-p"), QStringLiteral("(default)")};
const std::string kRoot = "projects/demo-p/databases/(default)/documents";

// Keeps the order in which the message lists its paths, so the comparisons below fix that order
// too. A write without a mask also gives an empty list, so a test that cares about the difference
// has to ask has_update_mask().
QStringList maskOf(const v1::Write& write)
{
    QStringList paths;
    for (const auto& path : write.update_mask().field_paths())
        paths.append(QString::fromStdString(path));
    return paths;
}

}  // namespace

TEST(ProtoValues, EveryTypeSurvivesTheRoundTrip)
{
    registerValueTypes();
    // These are mostly edge cases: both ends of the 64-bit range, a negative zero, text with a
    // character outside the 16-bit range, and empty containers inside others. The byte array needs
    // its length of 3, because without it the constructor would stop at the first zero byte.
    const QVariantList values = {
        QVariant(),
        true,
        QVariant::fromValue(std::numeric_limits<qint64>::min()),
        QVariant::fromValue(std::numeric_limits<qint64>::max()),
        2.5,
        -0.0,
        QStringLiteral("Чай ☕ 𝄞"),
        QVariant::fromValue(Timestamp{1700000000123456}),
        QVariant::fromValue(Timestamp{-1}),  // just before the epoch
        QByteArray("\x00\xff\x10", 3),
        QVariantList{1, QStringLiteral("x"), QVariantMap{{QStringLiteral("inner"), QVariantList{}}}},
        QVariantMap{{QStringLiteral("a b"), QVariantMap{{QStringLiteral("c"), 1}}}, {QStringLiteral("e"), QVariantMap{}}},
    };
    for (const QVariant& value : values) {
        v1::Value proto;
        QString error;
        ASSERT_TRUE(toProtoValue(value, &proto, &error)) << error.toStdString();
        // A plain int, such as the 1 inside the list, comes back as a 64-bit integer, so the
        // result is compared with a normalised copy and not with the input itself.
        QVariant expected = value;
        ASSERT_TRUE(normalizeValue(expected));
        const QVariant back = fromProtoValue(proto);
        // The type is checked apart from the value, so the test does not rest on how strictly
        // valuesEqual tells number types apart.
        EXPECT_EQ(back.typeId(), expected.typeId()) << proto.ShortDebugString();
        EXPECT_TRUE(valuesEqual(back, expected)) << proto.ShortDebugString();
    }
}

// The same number in two C++ types has to reach the message as two kinds: int 1 as an integer
// value and 1.0 as a double value. Each must then come back as its own Qt type, otherwise a stored
// 1.0 would turn into an integer after one read.
TEST(ProtoValues, IntegersAndDoublesStayApart)
{
    v1::Value one, oneDouble;
    ASSERT_TRUE(toProtoValue(1, &one, nullptr));
    ASSERT_TRUE(toProtoValue(1.0, &oneDouble, nullptr));
    EXPECT_EQ(one.value_type_case(), v1::Value::kIntegerValue);
    EXPECT_EQ(oneDouble.value_type_case(), v1::Value::kDoubleValue);
    EXPECT_EQ(fromProtoValue(one).typeId(), QMetaType::LongLong);
    EXPECT_EQ(fromProtoValue(oneDouble).typeId(), QMetaType::Double);
}

TEST(ProtoValues, TimestampsBeforeTheEpochUsePositiveNanos)
{
    // -1500000 microseconds are -1.5 s. The nanos of a protobuf Timestamp may not be negative, so
    // the seconds are rounded down to -2 and the rest counts forwards: -2 s + 500000000 ns = -1.5
    // s. A division that truncates towards zero would give -1 and a negative rest instead.
    const auto proto = toProtoTimestamp(Timestamp{-1500000});
    EXPECT_EQ(proto.seconds(), -2);
    EXPECT_EQ(proto.nanos(), 500000000);
    EXPECT_EQ(fromProtoTimestamp(proto), Timestamp{-1500000});
}

TEST(ProtoValues, SentinelsAndUnknownTypesAreRefused)
{
    v1::Value proto;
    QString error;
    // An increment is an instruction for a write and not a value that can be stored, so the plain
    // value conversion refuses it. Inside a write it becomes a transform, as the ProtoWrites tests
    // show.
    EXPECT_FALSE(toProtoValue(increment(1), &proto, &error));
    EXPECT_FALSE(error.isEmpty());
    // Only the result is checked here, because error still holds the text of the first refusal and
    // would prove nothing.
    EXPECT_FALSE(toProtoValue(QVariant::fromValue(QSize(1, 2)), &proto, &error));
}

TEST(ProtoValues, FieldPathsAreQuotedWhereNeeded)
{
    // A segment stays bare when it has only ASCII letters, digits and underscores and does not
    // begin with a digit: _x1 passes, 1st does not, and Cyrillic letters are quoted as well.
    // Inside the quotes a backtick or a backslash gets a backslash in front. The C++ literals
    // double each of them, so four backslashes in the source are two in the path.
    const struct {
        QStringList segments;
        const char* expected;
    } cases[] = {
        {{"loyalty", "earnPct"}, "loyalty.earnPct"},
        {{"_x1"}, "_x1"},
        {{"1st"}, "`1st`"},
        {{"a b", "c-d"}, "`a b`.`c-d`"},
        {{"back`tick"}, "`back\\`tick`"},
        {{"back\\slash"}, "`back\\\\slash`"},
        {{"Ключ"}, "`Ключ`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteFieldPath(c.segments).toStdString(), c.expected);
    QString out, error;
    // Two dots in a row leave an empty segment between a and b, which cannot name a field, so the
    // path is refused and not shortened to a.b.
    EXPECT_FALSE(dottedToFieldPath(QStringLiteral("a..b"), &out, &error));
}

TEST(ProtoWrites, SetOverwritesWithoutMaskAndTurnsSentinelsIntoTransforms)
{
    v1::Write write;
    QString error;
    ASSERT_TRUE(toProtoWrite(Write{WriteKind::Set, "cafes/c1",
                                   {{"name", "Кафе"},
                                    {"createdAt", serverTimestamp()},
                                    {"stats", QVariantMap{{"checks", increment(1)}, {"sum", 5}}}}},
                             kDatabase, &write, &error))
        << error.toStdString();
    EXPECT_EQ(write.update().name(), kRoot + "/cafes/c1");
    // With neither a mask nor a precondition the server replaces the whole document, or creates it
    // if there is none.
    EXPECT_FALSE(write.has_update_mask());
    EXPECT_FALSE(write.has_current_document());
    EXPECT_EQ(write.update().fields().size(), 2);  // name, stats (createdAt is only a transform)
    // Of the two entries of stats only sum stays in the map. The increment of checks is taken out
    // and sent as a transform under its full path, stats.checks; left in both places it would be a
    // value and an instruction at once.
    EXPECT_EQ(write.update().fields().at("stats").map_value().fields().size(), 1);
    ASSERT_EQ(write.update_transforms_size(), 2);
    EXPECT_EQ(write.update_transforms(0).field_path(), "createdAt");
    EXPECT_EQ(write.update_transforms(0).set_to_server_value(), v1::DocumentTransform::FieldTransform::REQUEST_TIME);
    EXPECT_EQ(write.update_transforms(1).field_path(), "stats.checks");
    EXPECT_EQ(write.update_transforms(1).increment().integer_value(), 1);
}

TEST(ProtoWrites, MergeMasksTheLeafPaths)
{
    v1::Write write;
    ASSERT_TRUE(toProtoWrite(Write{WriteKind::Merge, "cafes/c1",
                                   {{"loyalty", QVariantMap{{"earnPct", 5}, {"max pay", 50}}},
                                    {"uiSettings", QVariantMap{}},
                                    {"old", deleteField()},
                                    {"balance", increment(2.5)}}},
                             kDatabase, &write, nullptr));
    // Each leaf of loyalty has its own path, so other keys of that map on the server survive. The
    // empty map has no leaves and is masked by its own path. The deleted field is in the mask but
    // has no value, which tells the server to remove it. balance is absent because a transform
    // carries its own path.
    EXPECT_EQ(maskOf(write), (QStringList{"loyalty.earnPct", "loyalty.`max pay`", "old", "uiSettings"}));
    EXPECT_FALSE(write.update().fields().contains("old"));
    ASSERT_EQ(write.update_transforms_size(), 1);
    EXPECT_EQ(write.update_transforms(0).field_path(), "balance");
    // The increment keeps the kind of its operand: 2.5 travels as a double, while the increment(1)
    // of the Set test travels as an integer.
    EXPECT_EQ(write.update_transforms(0).increment().double_value(), 2.5);
}

TEST(ProtoWrites, UpdateMasksTheGivenPathsAndRequiresTheDocument)
{
    v1::Write write;
    ASSERT_TRUE(toProtoWrite(Write{WriteKind::Update, "cafes/c1",
                                   {{"loyalty.earnPct", 7},
                                    {"kassa", QVariantMap{{"askGuests", true}}},
                                    {"gone", deleteField()},
                                    {"stock", increment(-1)}}},
                             kDatabase, &write, nullptr));
    // A map value replaces the whole map: its own path is masked, not its leaves.
    EXPECT_EQ(maskOf(write), (QStringList{"gone", "kassa", "loyalty.earnPct"}));
    // In an update a dotted key is a path, so the 7 has to sit in a map under loyalty. A field
    // literally named loyalty.earnPct would not match the mask.
    EXPECT_EQ(write.update().fields().at("loyalty").map_value().fields().at("earnPct").integer_value(), 7);
    // This precondition makes the server refuse the write when the document is missing, where a
    // merge would create it.
    EXPECT_TRUE(write.current_document().exists());
    ASSERT_EQ(write.update_transforms_size(), 1);
    EXPECT_EQ(write.update_transforms(0).field_path(), "stock");
}

TEST(ProtoWrites, UpdateWithOnlyATransformKeepsAnEmptyMask)
{
    v1::Write write;
    // The one field becomes a transform, so neither a value nor a path for the mask is left over.
    ASSERT_TRUE(toProtoWrite(Write{WriteKind::Update, "a/b", {{"n", increment(1)}}}, kDatabase, &write, nullptr));
    EXPECT_TRUE(write.has_update_mask());  // without a mask the update would clear the document
    EXPECT_EQ(write.update_mask().field_paths_size(), 0);
}

TEST(ProtoWrites, CreateAndDelete)
{
    v1::Write create, remove;
    ASSERT_TRUE(toProtoWrite(Write{WriteKind::Create, "cafeCodes/123456", {{"cafeId", "c1"}}}, kDatabase, &create, nullptr));
    // Both checks are needed: exists() of an unset precondition reads false as well, so the next
    // line alone would also pass for a write that has no precondition and overwrites what is
    // there.
    EXPECT_TRUE(create.has_current_document());
    EXPECT_FALSE(create.current_document().exists());
    EXPECT_FALSE(create.has_update_mask());
    ASSERT_TRUE(toProtoWrite(Write{WriteKind::Delete, "cafes/c1", {}}, kDatabase, &remove, nullptr));
    // A delete carries just the document's name. The accessor ends in an underscore because delete
    // is a reserved word in C++.
    EXPECT_EQ(remove.delete_(), kRoot + "/cafes/c1");
}

TEST(ProtoWrites, MisplacedDeleteFieldIsRefused)
{
    // A field is deleted by naming it in the mask without a value. Set and Create send no mask,
    // and in an Update the map under x replaces the old one whole, so a deletion of y inside it
    // has no path of its own.
    const Write cases[] = {
        {WriteKind::Set, "a/b", {{"x", deleteField()}}},
        {WriteKind::Create, "a/b", {{"x", deleteField()}}},
        {WriteKind::Update, "a/b", {{"x", QVariantMap{{"y", deleteField()}}}}},
    };
    for (const Write& w : cases) {
        v1::Write write;
        QString error;
        EXPECT_FALSE(toProtoWrite(w, kDatabase, &write, &error)) << int(w.kind);
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ProtoQuery, CollectionWithFiltersOrdersAndLimit)
{
    QuerySpec spec;
    spec.parentPath = "cafes/c1";
    spec.collectionId = "receipts";
    spec.filters = {{"sum", FilterOp::GreaterOrEqual, 100}, {"status", FilterOp::Equal, "Закрыт"}};
    // The flag of an order means descending: true for sum is expected as DESCENDING, false for
    // time as ASCENDING.
    spec.orders = {{"sum", true}, {"time", false}};
    spec.limit = 20;
    v1::Target::QueryTarget target;
    QString error;
    ASSERT_TRUE(toProtoQuery(spec, kDatabase, &target, &error)) << error.toStdString();
    // The spec is split over two places of the message: the parent is the document that holds the
    // collection, while the collection id goes into from.
    EXPECT_EQ(target.parent(), kRoot + "/cafes/c1");
    const auto& q = target.structured_query();
    ASSERT_EQ(q.from_size(), 1);
    EXPECT_EQ(q.from(0).collection_id(), "receipts");
    EXPECT_FALSE(q.from(0).all_descendants());
    // Two filters need a composite filter around them, joined by AND and kept in the order of the
    // spec.
    ASSERT_TRUE(q.where().has_composite_filter());
    EXPECT_EQ(q.where().composite_filter().op(), v1::StructuredQuery::CompositeFilter::AND);
    ASSERT_EQ(q.where().composite_filter().filters_size(), 2);
    const auto& first = q.where().composite_filter().filters(0).field_filter();
    EXPECT_EQ(first.field().field_path(), "sum");
    EXPECT_EQ(first.op(), v1::StructuredQuery::FieldFilter::GREATER_THAN_OR_EQUAL);
    EXPECT_EQ(first.value().integer_value(), 100);
    ASSERT_EQ(q.order_by_size(), 2);
    EXPECT_EQ(q.order_by(0).direction(), v1::StructuredQuery::DESCENDING);
    EXPECT_EQ(q.order_by(1).direction(), v1::StructuredQuery::ASCENDING);
    // The limit is a message wrapped around a number, so an unset limit can be told from 0.
    EXPECT_EQ(q.limit().value(), 20);
}

TEST(ProtoQuery, CollectionGroupOverTheWholeDatabaseWithOneFilter)
{
    QuerySpec spec;
    spec.collectionId = "employees";
    spec.allDescendants = true;
    spec.filters = {{"uid", FilterOp::Equal, "u1"}};
    spec.limit = 1;
    v1::Target::QueryTarget target;
    ASSERT_TRUE(toProtoQuery(spec, kDatabase, &target, nullptr));
    // Without a parentPath the parent is the documents root itself, with no slash at the end. From
    // there all_descendants takes in collections named employees at any depth.
    EXPECT_EQ(target.parent(), kRoot);
    EXPECT_TRUE(target.structured_query().from(0).all_descendants());
    // A single filter is sent bare, with no composite around it.
    EXPECT_TRUE(target.structured_query().where().has_field_filter());
    EXPECT_EQ(target.structured_query().limit().value(), 1);
}

TEST(ProtoQuery, NullAndNaNComparisonsBecomeUnaryFilters)
{
    using Unary = v1::StructuredQuery::UnaryFilter;
    // Null may come as an invalid QVariant or as one that holds nullptr, and both have to count as
    // null. A unary filter has a field and an operator but no place for a value, so the operator
    // alone must say what is compared.
    const struct {
        FilterOp op;
        QVariant value;
        Unary::Operator expected;
    } cases[] = {
        {FilterOp::Equal, QVariant(), Unary::IS_NULL},
        {FilterOp::NotEqual, QVariant::fromValue(nullptr), Unary::IS_NOT_NULL},
        {FilterOp::Equal, std::nan(""), Unary::IS_NAN},
        {FilterOp::NotEqual, std::nan(""), Unary::IS_NOT_NAN},
    };
    for (const auto& c : cases) {
        QuerySpec spec;
        spec.collectionId = "c";
        spec.filters = {{"f", c.op, c.value}};
        v1::Target::QueryTarget target;
        ASSERT_TRUE(toProtoQuery(spec, kDatabase, &target, nullptr));
        ASSERT_TRUE(target.structured_query().where().has_unary_filter());
        EXPECT_EQ(target.structured_query().where().unary_filter().op(), c.expected);
    }
}

TEST(ProtoQuery, NoLimitAndBadFieldPaths)
{
    QuerySpec spec;
    spec.collectionId = "c";
    v1::Target::QueryTarget target;
    // A limit that was never set has to stay out of the message, because a limit that is present
    // would be applied by the server.
    ASSERT_TRUE(toProtoQuery(spec, kDatabase, &target, nullptr));
    EXPECT_FALSE(target.structured_query().has_limit());
    EXPECT_FALSE(target.structured_query().has_where());

    // The spec that was accepted above is used again with one bad order added, so the refusal can
    // come from nothing else.
    spec.orders = {{"a..b", false}};
    QString error;
    EXPECT_FALSE(toProtoQuery(spec, kDatabase, &target, &error));
    EXPECT_FALSE(error.isEmpty());
}
