// Writes: set, merge, update, delete, create, sentinels and batches.
#include "store_fixture.h"
#include "write_cases.h"

#include "cloud/firestore/local_store.h"

#include <QPoint>
#include <limits>

namespace firestore {
namespace {

using testing::describe;
using testing::sameDocument;
using testing::StoreTest;

using testing::i64;
using testing::kFixedClock;
using testing::WriteCase;
using testing::writeCases;

// Runs the whole case table against one store. A case may commit a starting document first; its
// own writes then follow as a second commit, and both the error code and the document left behind
// are checked.
TEST_F(StoreTest, WriteSemantics)
{
    // The clock is fixed before the first commit, so a time the store takes from it is the same in
    // each run and can be compared exactly.
    store_->setClock([] { return Timestamp{kFixedClock}; });
    int index = 0;
    for (const WriteCase& c : writeCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a document of its own, cases/0, cases/1 and so on, so what one case
        // leaves behind cannot become the starting state of the next.
        const QString path = QStringLiteral("cases/%1").arg(index++);
        if (c.before) {
            ASSERT_TRUE(commit({Write{WriteKind::Set, path, *c.before}}).ok());
        }
        QList<Write> writes;
        // All the writes of a case go to the same path in one commit, in table order, so a case
        // can have a later write build on an earlier one.
        for (const auto& [kind, data] : c.writes)
            writes.append(Write{kind, path, data});
        const Error error = commit(writes);
        EXPECT_EQ(error.code, c.expectedCode) << error.toString().toStdString();
        if (!error.ok()) {
            EXPECT_FALSE(error.message.isEmpty());
        }
        // Compared after a refused commit too: a case that expects an error also states which
        // document must remain.
        EXPECT_TRUE(sameDocument(read(path), c.after));
    }
}

// Commits two batches over one account that starts at 100: the first must leave no trace, the
// second must apply in full.
TEST_F(StoreTest, BatchAppliesAllOrNothing)
{
    ASSERT_TRUE(set(QStringLiteral("accounts/1"), {{"balance", 100}}).ok());

    WriteBatch failing = db_.batch();
    failing.set(db_.document(QStringLiteral("receipts/r1")), {{"sum", 50}});
    failing.set(db_.document(QStringLiteral("accounts/1")), {{"balance", increment(50)}}, SetMode::Merge);
    // The write that fails stands last on purpose. A store that applied writes one by one and
    // stopped at the first error would already have written the receipt and the new balance.
    failing.update(db_.document(QStringLiteral("employees/missing")), {{"revenue", increment(50)}});
    const Error error = testsupport::runTask(failing.commit()).value();
    EXPECT_EQ(error.code, ErrorCode::NotFound);
    EXPECT_FALSE(read(QStringLiteral("receipts/r1")).has_value());
    EXPECT_TRUE(sameDocument(read(QStringLiteral("accounts/1")), Document{{"balance", i64(100)}}));

    WriteBatch good = db_.batch();
    good.set(db_.document(QStringLiteral("receipts/r1")), {{"sum", 50}});
    good.set(db_.document(QStringLiteral("accounts/1")), {{"balance", increment(50)}}, SetMode::Merge);
    // No document exists here yet, so the first increment counts from zero and gives -1.5. The
    // next one must see that result inside the same batch: -1.5 - 0.5 = -2.0.
    good.set(db_.document(QStringLiteral("ingredients/3")), {{"stock", increment(-1.5)}}, SetMode::Merge);
    good.set(db_.document(QStringLiteral("ingredients/3")), {{"stock", increment(-0.5)}}, SetMode::Merge);
    EXPECT_TRUE(testsupport::runTask(good.commit()).value().ok());
    EXPECT_TRUE(sameDocument(read(QStringLiteral("receipts/r1")), Document{{"sum", i64(50)}}));
    // 100 + 50 = 150; an increment left over from the failed batch would make it 200.
    EXPECT_TRUE(sameDocument(read(QStringLiteral("accounts/1")), Document{{"balance", i64(150)}}));
    EXPECT_TRUE(sameDocument(read(QStringLiteral("ingredients/3")), Document{{"stock", -2.0}}));
}

// Adding a bad reference to a batch reports nothing at that point; the error comes out of commit,
// which must then drop the valid receipt as well.
TEST_F(StoreTest, BatchWithAnInvalidReferenceWritesNothing)
{
    WriteBatch batch = db_.batch();
    batch.set(db_.document(QStringLiteral("receipts/r1")), {{"sum", 50}});
    batch.set(db_.collection(QStringLiteral("receipts")).doc(QStringLiteral("a/b")), {{"sum", 1}});
    const Error error = testsupport::runTask(batch.commit()).value();
    EXPECT_EQ(error.code, ErrorCode::InvalidArgument);
    EXPECT_FALSE(read(QStringLiteral("receipts/r1")).has_value());
}

// Making a reference from a bad path does not fail by itself: the reference carries the error, and
// each operation on it must return that error.
TEST_F(StoreTest, BadPathsAreRefusedAndWriteNothing)
{
    struct PathCase {
        const char* name;
        DocumentReference ref;
    };
    const CollectionReference items = db_.collection(QStringLiteral("items"));
    // A document path has an even number of segments, none of them empty, "." or "..": "cafes" has
    // one and "cafes/a/products" three. An id must be a single segment, so "a/b/c" is refused
    // under items even though items/a/b/c has four segments. A bad collection or document also
    // spoils the references made from it.
    const QList<PathCase> cases = {
        {"empty path", db_.document(QString())},
        {"collection path as document", db_.document(QStringLiteral("cafes"))},
        {"three segments", db_.document(QStringLiteral("cafes/a/products"))},
        {"empty segment", db_.document(QStringLiteral("cafes//products/1"))},
        {"leading slash", db_.document(QStringLiteral("/cafes/a"))},
        {"trailing slash", db_.document(QStringLiteral("cafes/a/"))},
        {"dot segment", db_.document(QStringLiteral("cafes/."))},
        {"dot-dot segment", db_.document(QStringLiteral("cafes/../x"))},
        {"empty id", items.doc(QString())},
        {"dot id", items.doc(QStringLiteral("."))},
        {"dot-dot id", items.doc(QStringLiteral(".."))},
        {"slash in id", items.doc(QStringLiteral("a/b"))},
        {"slash in id reaching a document depth", items.doc(QStringLiteral("a/b/c"))},
        {"document under a bad collection", db_.collection(QStringLiteral("a/b")).doc(QStringLiteral("c"))},
        {"collection under a bad document", db_.document(QStringLiteral("a")).collection(QStringLiteral("b")).doc(QStringLiteral("c"))},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.ref.isValid());
        EXPECT_EQ(c.ref.error().code, ErrorCode::InvalidArgument);
        EXPECT_FALSE(c.ref.error().message.isEmpty());
        EXPECT_EQ(testsupport::runTask(c.ref.set({{"a", 1}})).value().code, ErrorCode::InvalidArgument);
        EXPECT_EQ(testsupport::runTask(c.ref.set({{"a", 1}}, SetMode::Merge)).value().code, ErrorCode::InvalidArgument);
        EXPECT_EQ(testsupport::runTask(c.ref.update({{"a", 1}})).value().code, ErrorCode::InvalidArgument);
        EXPECT_EQ(testsupport::runTask(c.ref.remove()).value().code, ErrorCode::InvalidArgument);
        // A read yields a result with the error inside it, where the writes above yield the error
        // itself.
        EXPECT_EQ(testsupport::runTask(c.ref.get()).value().error.code, ErrorCode::InvalidArgument);
    }
    // The store itself refuses bad paths too, for callers that bypass the references.
    EXPECT_EQ(commit({Write{WriteKind::Set, QStringLiteral("a/../b"), {{"a", 1}}}}).code, ErrorCode::InvalidArgument);
    // The test makes no valid write, so a sequence still at 0 covers the whole loop and the direct
    // commit in one check.
    EXPECT_EQ(store_->localStore().lastSequence().value, 0) << "something was written";
}

TEST_F(StoreTest, ValidReferencesNavigate)
{
    const DocumentReference product = db_.collection(QStringLiteral("cafes")).doc(QStringLiteral("abc")).collection(QStringLiteral("products")).doc(QStringLiteral("7"));
    EXPECT_TRUE(product.isValid());
    EXPECT_EQ(product.path(), QStringLiteral("cafes/abc/products/7"));
    EXPECT_EQ(product.id(), QStringLiteral("7"));
    EXPECT_EQ(product.parent().path(), QStringLiteral("cafes/abc/products"));
    EXPECT_EQ(product.parent().id(), QStringLiteral("products"));
    // Unlike a document id, a collection path may contain slashes. Two segments plus three make
    // five, and an odd count names a collection.
    EXPECT_TRUE(db_.document(QStringLiteral("cafes/abc")).collection(QStringLiteral("a/b/c")).isValid());
    const DocumentReference generated = db_.collection(QStringLiteral("receipts")).doc();
    EXPECT_TRUE(generated.isValid());
    // Without an argument, doc() makes up the id itself, 20 characters long, and nothing has to be
    // written for that.
    EXPECT_EQ(generated.id().size(), 20);
}

// The values and the field path below must be refused before anything is stored, so the document
// must still be absent at the end.
TEST_F(StoreTest, UnsupportedValuesAreRefused)
{
    EXPECT_EQ(set(QStringLiteral("a/b"), {{"p", QPoint(1, 2)}}).code, ErrorCode::InvalidArgument);
    // A server timestamp is accepted as a field's value but not as an element of a list.
    EXPECT_EQ(set(QStringLiteral("a/b"), {{"list", QVariantList{serverTimestamp()}}}).code, ErrorCode::InvalidArgument);
    // Update keys are field paths split at dots, and "x..y" has an empty part in the middle. The
    // document does not exist either, so the expected code also shows that the bad key is reported
    // ahead of NotFound.
    EXPECT_EQ(testsupport::runTask(db_.document(QStringLiteral("a/b")).update({{"x..y", 1}})).value().code, ErrorCode::InvalidArgument);
    EXPECT_FALSE(read(QStringLiteral("a/b")).has_value());
}

// Integers come back as 64-bit, a float as a double, a string list as a variant list and a
// QDateTime as a Timestamp. 0.5 is exact in both float and double, so it can be compared directly.
TEST_F(StoreTest, CallerTypesComeBackAsStoredTypes)
{
    // Milliseconds here, microseconds in the stored Timestamp: 1700000000123 becomes
    // 1700000000123000.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    ASSERT_TRUE(set(QStringLiteral("a/b"), {{"i", 1}, {"u", 2u}, {"f", 0.5f}, {"when", when}, {"tags", QStringList{"x"}}}).ok());
    EXPECT_TRUE(sameDocument(read(QStringLiteral("a/b")), Document{{"i", i64(1)}, {"u", i64(2)}, {"f", 0.5},
                                                                   {"when", QVariant::fromValue(Timestamp{1700000000123000})},
                                                                   {"tags", QVariantList{QStringLiteral("x")}}}));
    // The stored Timestamp must also convert back to the caller's QDateTime without losing the 123
    // milliseconds.
    EXPECT_EQ(read(QStringLiteral("a/b"))->value("when").toDateTime(), when);
}

}  // namespace
}  // namespace firestore
