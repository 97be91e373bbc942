// RunQuery against the Firestore emulator.
#include "emulator_test.h"

using namespace firestore;
using namespace firestore::remote;

namespace {

// Keeps the order in which the documents came back, so the tests below check the ordering as well
// as which documents match.
QStringList pathsOf(const QList<RemoteDocument>& documents)
{
    QStringList paths;
    for (const RemoteDocument& document : documents)
        paths.append(document.path);
    return paths;
}

// Each test starts from the same small set of documents, and the expected lists lean on its
// details: one product has no price, prices are stored both as integers and as doubles, and
// products and employees each lie under two cafes. A change to the data has to be traced through
// all the expected paths.
class RemoteQueryTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        // A skip or a fatal failure in the base set-up returns from that function but not from
        // this one. Without the check the code below would go on to use a server that may not be
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        client = newClient();
        QList<Write> writes;
        auto add = [&](const QString& path, Document data) { writes.append(Write{WriteKind::Set, path, data}); };
        add("cafes/c1/products/1", {{"name", "Чай"}, {"price", 5000}, {"category", "drinks"}});
        add("cafes/c1/products/2", {{"name", "Кофе"}, {"price", 12000}, {"category", "drinks"}});
        // A double among integer prices, so ranges and orders have to compare the two kinds by
        // number.
        add("cafes/c1/products/3", {{"name", "Плов"}, {"price", 30000.0}, {"category", "food"}});
        add("cafes/c1/products/4", {{"name", "Хлеб"}, {"category", "food"}});  // no price
        add("cafes/c1/products/5", {{"name", "Вода"}, {"price", 1.0}, {"category", "drinks"}});
        // No cafe document is written at all: Firestore lets a collection lie below a document
        // that does not exist.
        add("cafes/c2/products/1", {{"name", "Сок"}, {"price", 8000}, {"category", "drinks"}});
        add("cafes/c2/employees/u1", {{"uid", "u1"}});
        add("cafes/c3/employees/u2", {{"uid", "u2"}});
        commitOk(*client, writes);
    }

    QuerySpec products(const QString& cafe = "cafes/c1") const
    {
        QuerySpec spec;
        spec.parentPath = cafe;
        spec.collectionId = "products";
        return spec;
    }

    std::unique_ptr<RemoteClient> client;
};

}  // namespace

TEST_F(RemoteQueryTest, FiltersOrdersAndLimits)
{
    struct Case {
        const char* what;
        QList<Filter> filters;
        QList<Order> orders;
        // -1 stands for no limit in the cases below.
        int limit;
        QStringList expected;
    };
    const QString p = "cafes/c1/products/";
    // With no order given, documents with equal standing come by name. Product 4 has no price, so
    // it matches no price filter and drops out when price is the order. For drinks under 12000 the
    // prices 5000 and 1.0 remain, which gives 1, 5 in descending order. In the limit case the
    // names sort as Вода, Кофе, Плов, Хлеб, Чай, and the first two are products 5 and 2.
    const Case cases[] = {
        {"whole collection", {}, {}, -1, {p + "1", p + "2", p + "3", p + "4", p + "5"}},
        {"equality", {{"category", FilterOp::Equal, "food"}}, {}, -1, {p + "3", p + "4"}},
        {"integer 1 equals double 1.0", {{"price", FilterOp::Equal, 1}}, {}, -1, {p + "5"}},
        {"range over mixed numbers", {{"price", FilterOp::GreaterOrEqual, 5000}}, {{"price", false}}, -1,
         {p + "1", p + "2", p + "3"}},
        {"AND of equality and range", {{"category", FilterOp::Equal, "drinks"}, {"price", FilterOp::Less, 12000}},
         {{"price", true}}, -1, {p + "1", p + "5"}},
        {"ordering leaves out documents without the field", {}, {{"price", true}}, -1,
         {p + "3", p + "2", p + "1", p + "5"}},
        {"limit", {}, {{"name", false}}, 2, {p + "5", p + "2"}},
        {"not equal", {{"category", FilterOp::NotEqual, "drinks"}}, {}, -1, {p + "3", p + "4"}},
    };
    for (const Case& c : cases) {
        QuerySpec spec = products();
        spec.filters = c.filters;
        spec.orders = c.orders;
        spec.limit = c.limit;
        EXPECT_EQ(pathsOf(query(*client, spec)), c.expected) << c.what;
    }
}

TEST_F(RemoteQueryTest, DocumentsCarryTheirDataAndTimes)
{
    QuerySpec spec = products("cafes/c2");
    const auto documents = query(*client, spec);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(documents[0].exists);
    EXPECT_EQ(documents[0].data.value("name"), "Сок");
    EXPECT_GT(documents[0].updateTime.micros, 0);
    // The document was stored before it was read, so its read time cannot lie before its update
    // time.
    EXPECT_GE(documents[0].readTime, documents[0].updateTime);
}

TEST_F(RemoteQueryTest, CollectionGroupFindsEveryCollectionOfThatName)
{
    // There is no parent path, so the whole database is searched, and the results come in path
    // order: c2 before c3.
    QuerySpec spec;
    spec.collectionId = "employees";
    spec.allDescendants = true;
    EXPECT_EQ(pathsOf(query(*client, spec)), (QStringList{"cafes/c2/employees/u1", "cafes/c3/employees/u2"}));

    spec.filters = {{"uid", FilterOp::Equal, "u2"}};
    spec.limit = 1;
    EXPECT_EQ(pathsOf(query(*client, spec)), (QStringList{"cafes/c3/employees/u2"}));

    QuerySpec products;
    products.collectionId = "products";
    products.allDescendants = true;
    // The price 8000 occurs only under c2; the products of c1 are searched as well but do not
    // match.
    products.filters = {{"price", FilterOp::Equal, 8000}};
    EXPECT_EQ(pathsOf(query(*client, products)), (QStringList{"cafes/c2/products/1"}));
}

TEST_F(RemoteQueryTest, AnEmptyResultIsNotAnError)
{
    QuerySpec spec = products("cafes/nowhere");
    auto result = testsupport::runTask(client->runQuery(spec));
    ASSERT_TRUE(result && result->ok());
    EXPECT_TRUE(result->value.documents.isEmpty());
    // With no documents there is no read time on any of them, so the one on the result itself has
    // to be filled in.
    EXPECT_GT(result->value.readTime.micros, 0);
}
