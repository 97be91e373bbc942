// Queries: filters, orders, limits and collection groups with the database's semantics.
#include "store_fixture.h"

namespace firestore {
namespace {

using testing::StoreTest;

// Seeds one collection with eleven documents, "a" to "k", which the cases then only read. Every
// expected id list can therefore be checked by hand against the table in SetUp.
class QueryTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base opens the store and builds db_, so it has to run before a collection is taken
        // from db_.
        StoreTest::SetUp();
        items_ = db_.collection(QStringLiteral("items"));
        // One value of each type under "v", plus numbers that compare equal across types.
        const QList<std::pair<const char*, Document>> items = {
            {"a", {{"v", QVariant::fromValue(qint64(1))}}},
            {"b", {{"v", 1.0}}},
            {"c", {{"v", QStringLiteral("text")}}},
            {"d", {{"v", QVariant()}}},
            {"e", {{"other", 1}}},
            {"f", {{"v", true}}},
            {"g", {{"v", QVariant::fromValue(Timestamp{5})}}},
            {"h", {{"v", QVariantList{1}}}},
            {"i", {{"v", QVariantMap{{"x", 1}}}}},
            {"j", {{"v", 0.5}}},
            {"k", {{"v", QByteArray("b")}}},
        };
        // One batch, so a failed commit leaves no partly filled collection behind, and one
        // assertion covers all the seeding.
        WriteBatch batch = db_.batch();
        for (const auto& [id, data] : items)
            batch.set(items_.doc(QLatin1String(id)), data);
        ASSERT_TRUE(testsupport::runTask(batch.commit()).value().ok());
    }

    // Default constructed until SetUp assigns it, because db_ has no store before that.
    CollectionReference items_;
};

// Runs each query through ids() and compares the joined ids as one string, so a wrong order fails
// just as a wrong set of documents does.
TEST_F(QueryTest, FiltersAndOrders)
{
    // The name goes into the trace of the shared loop, which tells which case failed. An empty
    // expected string stands for no documents, since joining an empty list gives an empty string.
    struct QueryCase {
        const char* name;
        Query query;
        const char* expected;  // ids in result order
    };
    // The first case traced: null (d), boolean (f), numbers 0.5 (j) and then 1 and 1.0 (a, b),
    // timestamp (g), string (c), bytes (k), array (h), map (i). The numbers a and b tie and fall
    // back to the id, which is why the descending case has b before a. Document e has no "v" and
    // drops out as soon as a query orders or filters by it. Both "!=" cases also lose d, as null
    // never satisfies them.
    const QList<QueryCase> cases = {
        {"ordering by a field leaves out documents without it; mixed types by type order", items_.orderBy("v"), "d f j a b g c k h i"},
        {"descending reverses, ties included", items_.orderBy("v", Direction::Descending), "i h k c g b a j f d"},
        {"no order: by document id", items_, "a b c d e f g h i j k"},
        {"integer 1 equals double 1.0", items_.whereEqualTo("v", 1.0), "a b"},
        {"double 1.0 equals integer 1", items_.whereEqualTo("v", 1), "a b"},
        {"equality with null", items_.whereEqualTo("v", QVariant()), "d"},
        {"!= leaves out null and missing, orders by the field", items_.where("v", FilterOp::NotEqual, 1), "f j g c k h i"},
        {"!= null", items_.where("v", FilterOp::NotEqual, QVariant()), "f j a b g c k h i"},
        {"range filters match only their type", items_.where("v", FilterOp::Greater, 0.5), "a b"},
        {">= includes the bound", items_.where("v", FilterOp::GreaterOrEqual, 0.5), "j a b"},
        {"< on strings", items_.where("v", FilterOp::Less, QStringLiteral("z")), "c"},
        {"<= on timestamps", items_.where("v", FilterOp::LessOrEqual, QVariant::fromValue(Timestamp{5})), "g"},
        {"filter on another field", items_.whereEqualTo("other", 1), "e"},
        {"filter on a nested field", items_.whereEqualTo("v.x", 1), "i"},
        {"limit after ordering", items_.orderBy("v").limit(3), "d f j"},
        {"limit with descending order", items_.orderBy("v", Direction::Descending).limit(2), "i h"},
        {"no match", items_.whereEqualTo("v", QStringLiteral("nothing")), ""},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Asserted before running, so a query refused while being built reports its own error
        // instead of a confusing difference in ids.
        ASSERT_TRUE(c.query.isValid()) << c.query.error().toString().toStdString();
        EXPECT_EQ(ids(c.query).join(QLatin1Char(' ')), QLatin1String(c.expected));
    }
}

// Uses the plain store fixture, so "people" is the only collection. When score < 7 is combined
// with an order by team, the implied score order comes second: blue gives p2 and p4, then red
// gives p5 (1) before p1 (3), and p3 (7) is filtered out.
TEST_F(StoreTest, SeveralOrdersAndImplicitOrders)
{
    const CollectionReference people = db_.collection(QStringLiteral("people"));
    // p2 and p4 agree in both team and score, so only the document id can separate them.
    const QList<std::tuple<const char*, const char*, int>> rows = {
        {"p1", "red", 3}, {"p2", "blue", 5}, {"p3", "red", 7}, {"p4", "blue", 5}, {"p5", "red", 1},
    };
    for (const auto& [id, team, score] : rows)
        ASSERT_TRUE(set(people.doc(QLatin1String(id)).path(), {{"team", QLatin1String(team)}, {"score", score}}).ok());

    // Ties (p2 and p4) order by document id in the direction of the last order.
    EXPECT_EQ(ids(people.orderBy("team").orderBy("score", Direction::Descending)), QStringList({"p4", "p2", "p3", "p1", "p5"}));
    // With the last order ascending the tie turns round to p2, p4, and red runs 1, 3, 7.
    EXPECT_EQ(ids(people.orderBy("team").orderBy("score")), QStringList({"p2", "p4", "p5", "p1", "p3"}));
    // An inequality filter orders by its field when no order is given.
    EXPECT_EQ(ids(people.where("score", FilterOp::Greater, 1)), QStringList({"p1", "p2", "p4", "p3"}));
    // ... and after the explicit orders otherwise.
    EXPECT_EQ(ids(people.where("score", FilterOp::Less, 7).orderBy("team")), QStringList({"p2", "p4", "p5", "p1"}));
    // Both matches are blue with score 5, so the result shows the direction of the id order alone:
    // descending, as the explicit order is.
    EXPECT_EQ(ids(people.whereEqualTo("score", 5).orderBy("team", Direction::Descending)), QStringList({"p4", "p2"}));
}

TEST_F(StoreTest, CollectionGroupFindsEveryDepthWithParentPath)
{
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/employees/u1"), {{"uid", "x"}}).ok());
    // In the right group but with another uid, so the filter has to remove it.
    ASSERT_TRUE(set(QStringLiteral("cafes/c2/employees/u2"), {{"uid", "y"}}).ok());
    // A top-level collection belongs to the group too; its documents have an empty parent path.
    ASSERT_TRUE(set(QStringLiteral("employees/u3"), {{"uid", "x"}}).ok());
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/halls/h/employees/u4"), {{"uid", "x"}}).ok());
    // The collection id only starts with "employees". A group matches the whole id, so u5 must not
    // appear.
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/employeesX/u5"), {{"uid", "x"}}).ok());
    // "cafes/c10" starts with the text "cafes/c1", which catches a search below c1 that compares
    // bare prefixes without the slash.
    ASSERT_TRUE(set(QStringLiteral("cafes/c10/employees/u6"), {{"uid", "x"}}).ok());

    const Result<QuerySnapshot> found = testsupport::runTask(db_.collectionGroup(QStringLiteral("employees")).whereEqualTo("uid", "x").get()).value();
    ASSERT_TRUE(found.ok());
    QStringList paths;
    QStringList parents;
    for (const DocumentSnapshot& document : found.value.documents) {
        paths.append(document.path);
        parents.append(document.parentDocumentPath());
    }
    EXPECT_EQ(paths, QStringList({"cafes/c1/employees/u1", "cafes/c1/halls/h/employees/u4", "cafes/c10/employees/u6", "employees/u3"}));
    EXPECT_EQ(parents, QStringList({"cafes/c1", "cafes/c1/halls/h", "cafes/c10", ""}));

    const Result<QuerySnapshot> limited = testsupport::runTask(db_.collectionGroup(QStringLiteral("employees")).whereEqualTo("uid", "x").limit(1).get()).value();
    // The size is asserted first because first() needs a non-empty list. The limit applies to the
    // ordered group as a whole, so u1 is the one left.
    ASSERT_EQ(limited.value.documents.size(), 1);
    EXPECT_EQ(limited.value.documents.first().parentDocumentPath(), QStringLiteral("cafes/c1"));

    // Below one document only: its own collections at any depth, not those of "cafes/c10".
    QuerySpec below{QStringLiteral("cafes/c1"), QStringLiteral("employees"), true, {}, {}, -1};
    // The spec goes straight to the store, without a Query object in between.
    const Result<QuerySnapshot> under = testsupport::runTask(store_->runQuery(below)).value();
    ASSERT_TRUE(under.ok());
    ASSERT_EQ(under.value.documents.size(), 2);
    EXPECT_EQ(under.value.documents[0].path, QStringLiteral("cafes/c1/employees/u1"));
    EXPECT_EQ(under.value.documents[1].path, QStringLiteral("cafes/c1/halls/h/employees/u4"));
}

// Building a bad query does not fail on the spot: the Query carries its error, isValid() turns
// false, and get() then delivers the same kind of failure as a result.
TEST_F(StoreTest, InvalidQueriesFail)
{
    const CollectionReference items = db_.collection(QStringLiteral("items"));
    // Null is refused for range filters only; equality with null is a valid query. "a..b" has an
    // empty middle segment, and "a/b" has two segments, which is the shape of a document path,
    // while a collection path has an odd number.
    const QList<std::pair<const char*, Query>> cases = {
        {"empty field", items.whereEqualTo("", 1)},
        {"empty segment in a field path", items.orderBy("a..b")},
        {"range filter on null", items.where("v", FilterOp::Less, QVariant())},
        {"zero limit", items.limit(0)},
        {"sentinel as a value", items.whereEqualTo("v", increment(1))},
        {"group id with a slash", db_.collectionGroup(QStringLiteral("a/b"))},
        {"collection with a document path", db_.collection(QStringLiteral("a/b"))},
    };
    for (const auto& [name, query] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(query.isValid());
        const Result<QuerySnapshot> result = testsupport::runTask(query.get()).value();
        EXPECT_EQ(result.error.code, ErrorCode::InvalidArgument);
    }
}

}  // namespace
}  // namespace firestore
