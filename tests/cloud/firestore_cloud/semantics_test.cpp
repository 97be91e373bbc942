// The semantic tables of the store, run on both backends: the embedded store and the cloud store
// against the emulator, so that the application sees one behaviour whichever runs.
#include "cloud_store_fixture.h"

#include "tests/cloud/firestore/store_fixture.h"
#include "tests/cloud/firestore/write_cases.h"

namespace firestore::testing {
namespace {

// The test parameter: the same test bodies run once per value, and the few places where the two
// stores must differ branch on GetParam().
enum class Backend { Embedded, Cloud };

// Server timestamps take the server's clock in cloud mode: every timestamp is compared by type.
QVariant withoutTimes(const QVariant& value)
{
    // Replaced by a fixed text, so two timestamps match whatever their values, while a timestamp
    // still differs from a null, a number or a missing field.
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return QStringLiteral("<timestamp>");
    // Other values, lists included, pass through as they are, so a timestamp inside a list is
    // still compared by value.
    if (value.typeId() != QMetaType::QVariantMap)
        return value;
    // The copy is edited, so the caller's value stays untouched. Nested maps are reached by
    // recursion: {"a": {"t": time}} becomes {"a": {"t": "<timestamp>"}}.
    QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = withoutTimes(it.value());
    return map;
}

std::optional<Document> withoutTimes(const std::optional<Document>& document)
{
    // The explicit QVariant picks the overload above. A missing document stays nullopt, so it
    // can't be mistaken for an empty one.
    return document ? std::optional<Document>(withoutTimes(QVariant(*document)).toMap()) : std::nullopt;
}

// Opens the store named by the parameter and gives the tests one way to write, read and query it.
// The tests go through store_ or db_, which both reach the same store.
class SemanticsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        Error error;
        if (GetParam() == Backend::Embedded) {
            auto embedded = EmbeddedStore::open(dir_.filePath(QStringLiteral("embedded.db")), &error);
            ASSERT_TRUE(embedded) << error.toString().toStdString();
            // With a fixed clock, the server timestamps of the embedded store are predictable, so
            // Writes can compare them exactly there.
            embedded->setClock([] { return Timestamp{kFixedClock}; });
            // The clock is set before this move because store_ has the base type; a test that
            // needs the clock later has to cast back to EmbeddedStore.
            store_ = std::move(embedded);
        } else {
            // A skip raised in SetUp also keeps the test body from running, so no test meets a
            // null store_.
            if (!haveEmulator())
                GTEST_SKIP() << "FIRESTORE_EMULATOR_HOST is not set (scripts/emulators/firestore.sh starts the emulator)";
            QString problem;
            // The project belongs to the current test, so documents with the same paths in other
            // tests do not mix with this one's.
            const QString projectId = freshProjectForCurrentTest(&problem);
            ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
            store_ = CloudStore::open(dir_.filePath(QStringLiteral("cloud.db")), emulatorSettings(projectId), ownerToken, fastOptions(), &error);
            ASSERT_TRUE(store_) << error.toString().toStdString();
        }
        // Set last, once the store is known to be open: it takes a plain pointer, and store_ keeps
        // the ownership.
        db_ = Firestore(store_.get());
    }

    // Writes handed over in one list form one commit. If the task does not finish in time, the
    // optional is empty and value() throws, which fails the test.
    Error commit(QList<Write> writes) { return testsupport::runTask(store_->commit(std::move(writes)), kServerWaitMs).value(); }

    // Gives the stored fields, or nullopt when the document does not exist.
    std::optional<Document> read(const QString& path)
    {
        const Result<DocumentSnapshot> result = testsupport::runTask(store_->getDocument(path), kServerWaitMs).value();
        EXPECT_TRUE(result.ok()) << result.error.toString().toStdString();
        // Both flags must be off: the tests judge what the server holds, and a snapshot from the
        // cache or with writes still pending would show only the local view.
        EXPECT_FALSE(result.value.metadata.fromCache);
        EXPECT_FALSE(result.value.metadata.hasPendingWrites);
        return result.value.exists ? std::optional<Document>(result.value.data) : std::nullopt;
    }

    // Keeps the order of the result, so a test checks sorting and matching at once. Documents are
    // known by their id alone, without the path.
    QStringList ids(const Query& query)
    {
        const Result<QuerySnapshot> result = testsupport::runTask(query.get(), kServerWaitMs).value();
        EXPECT_TRUE(result.ok()) << result.error.toString().toStdString();
        QStringList ids;
        for (const DocumentSnapshot& document : result.value.documents)
            ids.append(document.id());
        return ids;
    }

    // Members are destroyed in reverse order: db_, then the store it points to, then the directory
    // that holds the store's file.
    QTemporaryDir dir_;
    std::unique_ptr<DocumentStore> store_;
    Firestore db_;
};

TEST_P(SemanticsTest, Writes)
{
    int index = 0;
    for (const WriteCase& c : writeCases()) {
        SCOPED_TRACE(c.name);
        // A document of its own for each case (cases/0, cases/1 and so on), so what one case
        // leaves behind can't be the starting state of the next.
        const QString path = QStringLiteral("cases/%1").arg(index++);
        // Without a "before", the case starts from a document that does not exist.
        if (c.before) {
            ASSERT_TRUE(commit({Write{WriteKind::Set, path, *c.before}}).ok());
        }
        QList<Write> writes;
        // The writes of a case go to the same document in one commit, so a case can show how a
        // later write builds on an earlier one.
        for (const auto& [kind, data] : c.writes)
            writes.append(Write{kind, path, data});
        const Error error = commit(writes);
        EXPECT_EQ(error.code, c.expectedCode) << error.toString().toStdString();
        // Read after refused commits too: "after" then says what the refusal must leave in place.
        const std::optional<Document> after = read(path);
        if (GetParam() == Backend::Cloud)
            EXPECT_TRUE(sameDocument(withoutTimes(after), withoutTimes(c.after)));
        else
            EXPECT_TRUE(sameDocument(after, c.after));
    }
}

// The first two writes would succeed alone; the update of a missing employee comes last and must
// undo them. No receipt appears and the balance stays 100, not 150.
TEST_P(SemanticsTest, ABatchAppliesAllOrNothing)
{
    ASSERT_TRUE(commit({Write{WriteKind::Set, QStringLiteral("accounts/1"), {{"balance", 100}}}}).ok());
    WriteBatch failing = db_.batch();
    failing.set(db_.document(QStringLiteral("receipts/r1")), {{"sum", 50}});
    failing.set(db_.document(QStringLiteral("accounts/1")), {{"balance", increment(50)}}, SetMode::Merge);
    failing.update(db_.document(QStringLiteral("employees/missing")), {{"revenue", increment(50)}});
    EXPECT_EQ(testsupport::runTask(failing.commit(), kServerWaitMs).value().code, ErrorCode::NotFound);
    EXPECT_FALSE(read(QStringLiteral("receipts/r1")).has_value());
    EXPECT_TRUE(sameDocument(read(QStringLiteral("accounts/1")), Document{{"balance", i64(100)}}));
}

// A write conditioned on the update time it read lands only while nobody wrote the document
// since, and its refusal takes the whole batch with it; existence conditions likewise.
TEST_P(SemanticsTest, AConditionedWriteLandsOnlyOnTheVersionItWasRead)
{
    // Under the fixed clock two versions would carry the same update time, and a condition on it
    // could not tell them apart. Here each reading is 1000 microseconds after the last. The cast
    // is valid because this parameter opened an EmbeddedStore.
    if (GetParam() == Backend::Embedded) {
        auto* embedded = static_cast<EmbeddedStore*>(store_.get());
        embedded->setClock([tick = kFixedClock]() mutable { return Timestamp{tick += 1000}; });
    }
    const DocumentReference check = db_.document(QStringLiteral("openChecks/k"));
    const auto readTime = [&] {
        const Result<DocumentSnapshot> read = testsupport::runTask(check.get(), kServerWaitMs).value();
        EXPECT_TRUE(read.ok() && read.value.exists);
        return read.value.updateTime;
    };
    const auto setIf = [&](const Document& data, Precondition precondition) {
        return testsupport::runTask(check.set(data, SetMode::Overwrite, precondition), kServerWaitMs).value().code;
    };
    // Sets one condition and leaves the other at its default, as does the helper below.
    const auto unchangedSince = [](Timestamp time) {
        Precondition precondition;
        precondition.updateTime = time;
        return precondition;
    };
    const auto existing = [](bool exists) {
        Precondition precondition;
        precondition.exists = exists;
        return precondition;
    };

    // The order matters, since each call relies on the state left by the one before. The document
    // is missing for the first two, the third creates it, and the fourth then finds it there. On a
    // missing document the two kinds of condition fail with different codes.
    EXPECT_EQ(setIf({{"line", "Чай"}}, existing(true)), ErrorCode::NotFound);
    EXPECT_EQ(setIf({{"line", "Чай"}}, unchangedSince(Timestamp{kFixedClock})), ErrorCode::FailedPrecondition);
    EXPECT_EQ(setIf({{"line", "Чай"}}, existing(false)), ErrorCode::Ok);
    EXPECT_EQ(setIf({{"line", "Чай"}}, existing(false)), ErrorCode::AlreadyExists);
    const Timestamp readAt = readTime();
    EXPECT_NE(readAt.micros, 0);
    // Another register writes first: the write based on the older version is refused.
    ASSERT_TRUE(commit({Write{WriteKind::Set, check.path(), {{"line", "Капучино"}}}}).ok());
    const Timestamp newer = readTime();
    EXPECT_NE(newer, readAt);
    WriteBatch batch = db_.batch();
    // A write without a condition, placed first to show that the refusal of the second one takes
    // it back.
    batch.set(db_.document(QStringLiteral("receipts/r1")), {{"sum", 1}});
    batch.set(check, {{"line", "Чай"}}, SetMode::Overwrite, unchangedSince(readAt));
    EXPECT_EQ(testsupport::runTask(batch.commit(), kServerWaitMs).value().code, ErrorCode::FailedPrecondition);
    EXPECT_FALSE(read(QStringLiteral("receipts/r1")).has_value());
    EXPECT_TRUE(sameDocument(read(check.path()), Document{{"line", QStringLiteral("Капучино")}}));
    // Based on the version it read now, it lands.
    EXPECT_EQ(setIf({{"line", "Капучино и Чай"}}, unchangedSince(newer)), ErrorCode::Ok);
    EXPECT_TRUE(sameDocument(read(check.path()), Document{{"line", QStringLiteral("Капучино и Чай")}}));
    // The write just made moved the update time on, so the same condition no longer holds.
    EXPECT_EQ(setIf({{"line", "x"}}, unchangedSince(newer)), ErrorCode::FailedPrecondition);
}

TEST_P(SemanticsTest, Queries)
{
    const CollectionReference items = db_.collection(QStringLiteral("items"));
    // Nearly every row holds another type in "v". Rows "a" and "b" hold 1 as an integer and as a
    // double, "d" holds null, and "e" has no "v" at all.
    const QList<std::pair<const char*, Document>> rows = {
        {"a", {{"v", QVariant::fromValue(qint64(1))}}}, {"b", {{"v", 1.0}}},          {"c", {{"v", QStringLiteral("text")}}},
        {"d", {{"v", QVariant()}}},                     {"e", {{"other", 1}}},        {"f", {{"v", true}}},
        {"g", {{"v", QVariant::fromValue(Timestamp{5})}}}, {"h", {{"v", QVariantList{1}}}}, {"i", {{"v", QVariantMap{{"x", 1}}}}},
        {"j", {{"v", 0.5}}},                            {"k", {{"v", QByteArray("b")}}},
    };
    WriteBatch batch = db_.batch();
    for (const auto& [id, data] : rows)
        batch.set(items.doc(QLatin1String(id)), data);
    ASSERT_TRUE(testsupport::runTask(batch.commit(), kServerWaitMs).value().ok());

    // Expected ids in order. Sorting goes null, boolean, number, timestamp, text, bytes, list,
    // map; "a" and "b" tie and fall back to the id, which also turns round when descending. "e"
    // drops out wherever "v" is used. NotEqual also leaves out the null, and a range stays within
    // the type of its operand: Greater 0.5 gives "a b", not the texts.
    const QList<std::pair<const char*, Query>> cases = {
        {"d f j a b g c k h i", items.orderBy("v")},
        {"i h k c g b a j f d", items.orderBy("v", Direction::Descending)},
        {"a b c d e f g h i j k", items},
        {"a b", items.whereEqualTo("v", 1.0)},
        {"a b", items.whereEqualTo("v", 1)},
        {"d", items.whereEqualTo("v", QVariant())},
        {"f j g c k h i", items.where("v", FilterOp::NotEqual, 1)},
        {"a b", items.where("v", FilterOp::Greater, 0.5)},
        {"j a b", items.where("v", FilterOp::GreaterOrEqual, 0.5)},
        {"c", items.where("v", FilterOp::Less, QStringLiteral("z"))},
        {"i", items.whereEqualTo("v.x", 1)},
        {"d f j", items.orderBy("v").limit(3)},
        {"", items.whereEqualTo("v", QStringLiteral("nothing"))},
    };
    for (const auto& [expected, query] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(ids(query).join(QLatin1Char(' ')), QLatin1String(expected));
    }
}

TEST_P(SemanticsTest, CollectionGroupFindsEveryDepth)
{
    // The group matches the collection's exact name at whatever depth, so employeesX stays out.
    // The result follows the full path, which puts u4 (under cafes/c1/halls) before u2 (under
    // cafes/c2).
    for (const char* path : {"cafes/c1/employees/u1", "cafes/c2/employees/u2", "employees/u3", "cafes/c1/halls/h/employees/u4",
                             "cafes/c1/employeesX/u5"})
        ASSERT_TRUE(commit({Write{WriteKind::Set, QLatin1String(path), {{"uid", "x"}}}}).ok());
    EXPECT_EQ(ids(db_.collectionGroup(QStringLiteral("employees")).whereEqualTo("uid", "x")), QStringList({"u1", "u4", "u2", "u3"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SemanticsTest, ::testing::Values(Backend::Embedded, Backend::Cloud),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // Makes the backend readable in the test's name, as in
                             // Backends/SemanticsTest.Writes/Embedded, which also helps when
                             // filtering.
                             return info.param == Backend::Embedded ? std::string("Embedded") : std::string("Cloud");
                         });

}  // namespace
}  // namespace firestore::testing
