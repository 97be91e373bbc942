/*
 * Checks that Db turns venue and record ids into the expected store paths, first on references
 * alone and then against a real database file. The path tests need no storage: they build
 * references and compare their text. The on-disk tests write a record through Db and read it back,
 * one by its full path spelled out and one by listing its collection, so a wrong path or document
 * id shows up as missing or misplaced data. The stored map passes through the serializers both
 * ways, and the record read must equal the one written.
 */
#include "app/data/firestore_refs.h"
#include "app/data/serializers.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using firestore::CollectionReference;

TEST(Db, BuildsThePathsOfTheDatabaseLayout)
{
    // Built without a store, since nothing here reads or writes: a reference works out its path
    // from its segments alone.
    const Db db{firestore::Firestore()};
    EXPECT_EQ(db.owners().path(), QStringLiteral("owners"));
    EXPECT_EQ(db.owner(QStringLiteral("uid-1")).path(), QStringLiteral("owners/uid-1"));
    EXPECT_EQ(db.cafes().path(), QStringLiteral("cafes"));
    EXPECT_EQ(db.cafe(QStringLiteral("c1")).path(), QStringLiteral("cafes/c1"));
    EXPECT_EQ(db.sub(QStringLiteral("c1"), QStringLiteral("anything")).path(), QStringLiteral("cafes/c1/anything"));

    const QString cafeId = QStringLiteral("Xy7pQ2");
    // std::function gives the differently typed lambdas one type, so that they fit into one array.
    // They capture db by reference and must not outlive this test.
    const std::pair<const char*, std::function<CollectionReference(const QString&)>> collections[] = {
        {"categories", [&](const QString& id) { return db.categories(id); }},
        {"products", [&](const QString& id) { return db.products(id); }},
        {"ingredients", [&](const QString& id) { return db.ingredients(id); }},
        {"suppliers", [&](const QString& id) { return db.suppliers(id); }},
        {"supplies", [&](const QString& id) { return db.supplies(id); }},
        {"halls", [&](const QString& id) { return db.halls(id); }},
        {"tables", [&](const QString& id) { return db.tables(id); }},
        {"employees", [&](const QString& id) { return db.employees(id); }},
        {"clientGroups", [&](const QString& id) { return db.clientGroups(id); }},
        {"clients", [&](const QString& id) { return db.clients(id); }},
        {"accounts", [&](const QString& id) { return db.accounts(id); }},
        {"transactions", [&](const QString& id) { return db.transactions(id); }},
        {"receipts", [&](const QString& id) { return db.receipts(id); }},
        {"shifts", [&](const QString& id) { return db.shifts(id); }},
        {"storages", [&](const QString& id) { return db.storages(id); }},
        {"wastes", [&](const QString& id) { return db.wastes(id); }},
        {"processings", [&](const QString& id) { return db.processings(id); }},
        {"inventories", [&](const QString& id) { return db.inventories(id); }},
        {"promotions", [&](const QString& id) { return db.promotions(id); }},
        {"openChecks", [&](const QString& id) { return db.openChecks(id); }},
        {"voidedChecks", [&](const QString& id) { return db.voidedChecks(id); }},
    };
    for (const auto& [name, getter] : collections) {
        const CollectionReference collection = getter(cafeId);
        EXPECT_TRUE(collection.isValid()) << name;
        // One name gives both the path and the id: for "categories" the path is
        // cafes/Xy7pQ2/categories and the id is its last segment.
        EXPECT_EQ(collection.path(), QStringLiteral("cafes/Xy7pQ2/") + QLatin1String(name));
        EXPECT_EQ(collection.id(), QLatin1String(name));
    }
}

TEST(Db, IdsAreUsedUnchanged)
{
    const Db db{firestore::Firestore()};
    // A minus sign is an ordinary character in a document id, so a negative number keeps it and
    // makes the segment "-12".
    EXPECT_EQ(db.clients(QStringLiteral("c1")).doc(QString::number(qint64(-12))).path(), QStringLiteral("cafes/c1/clients/-12"));
    // A venue id that is no single path segment gives an invalid reference, not another path.
    EXPECT_FALSE(db.clients(QStringLiteral("a/b")).isValid());
    // A null id leaves no segment after "cafes", so the reference must be invalid rather than name
    // the collection.
    EXPECT_FALSE(db.cafe(QString()).isValid());
}

namespace {

class DbOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the bodies may use store
        // without checking it.
        ASSERT_TRUE(dir.isValid());
        firestore::Error error;
        store = firestore::EmbeddedStore::open(dir.filePath(QStringLiteral("db.sqlite")), &error);
        ASSERT_TRUE(store) << error.toString().toStdString();
    }

    // Declared before store and therefore destroyed after it: the store is gone before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<firestore::EmbeddedStore> store;
};

}  // namespace

TEST_F(DbOnDisk, ARecordLivesUnderItsIdInDecimal)
{
    const Db db{firestore::Firestore(store.get())};
    Client client;
    client.id = 7;
    client.name = QStringLiteral("Анна");
    client.debt = 35000;
    // An empty result means the task did not finish in time, so it is tested before the status
    // inside it is read.
    const auto written = testsupport::runTask(db.clients(QStringLiteral("c1")).doc(QString::number(client.id)).set(clientToMap(client)));
    ASSERT_TRUE(written && written->ok()) << (written ? written->toString().toStdString() : "timed out");

    // Read by a literal path and not through db.clients, so that a mistake in Db's paths cannot
    // cancel itself out.
    const auto read = testsupport::runTask(store->getDocument(QStringLiteral("cafes/c1/clients/7")));
    ASSERT_TRUE(read && read->ok());
    ASSERT_TRUE(read->value.exists);
    const auto stored = clientFromMap(read->value.data);
    ASSERT_TRUE(stored) << stored.error().toStdString();
    EXPECT_EQ(*stored, client);
}

TEST_F(DbOnDisk, AnEmployeeLivesUnderItsUserId)
{
    const Db db{firestore::Firestore(store.get())};
    Employee employee;
    employee.id = 3;
    employee.uid = QStringLiteral("auth-uid-9");
    employee.name = QStringLiteral("Азиз");
    // The document is named by uid, not by the numeric id: employee 3 is stored at auth-uid-9, and
    // the 3 is found only in its data.
    const auto written = testsupport::runTask(db.employees(QStringLiteral("c1")).doc(*employee.uid).set(employeeToMap(employee)));
    ASSERT_TRUE(written && written->ok());

    const auto listed = testsupport::runTask(db.employees(QStringLiteral("c1")).get());
    ASSERT_TRUE(listed && listed->ok());
    // Any other size must stop the test here, because first() needs a list that is not empty.
    ASSERT_EQ(listed->value.documents.size(), 1);
    EXPECT_EQ(listed->value.documents.first().path, QStringLiteral("cafes/c1/employees/auth-uid-9"));
    const auto stored = employeeFromMap(listed->value.documents.first().data);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, employee);
}
