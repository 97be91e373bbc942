// Commit and BatchGetDocuments against the Firestore emulator.
#include "emulator_test.h"

#include <limits>

using namespace firestore;
using namespace firestore::remote;

namespace {

// Writes the whole document whether or not it exists, which lets the tests put it into a known
// state with a single call. The data is taken by value and then moved into the write.
Write set(const QString& path, Document data)
{
    return Write{WriteKind::Set, path, std::move(data)};
}

}  // namespace

using RemoteCommitTest = EmulatorTest;

TEST_F(RemoteCommitTest, EveryValueTypeIsStoredAndReadBack)
{
    auto client = newClient();
    // 1.0 stands beside 0.1 because a double without a fraction is the one that could come back as
    // an integer. The key with a space needs no quoting here: a Set sends no mask, so the name
    // travels as a map key and not as part of a path.
    const Document data = {
        {"null", QVariant()},
        {"bool", true},
        {"min", QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {"double", 0.1},
        {"one", 1.0},
        {"text", QStringLiteral("Сум 💵")},
        {"time", QVariant::fromValue(Timestamp{1700000000123456})},
        {"bytes", QByteArray("\x00\x01\xfe", 3)},
        {"list", QVariantList{1, QStringLiteral("a"), QVariantMap{{"x", 2.5}}}},
        {"map", QVariantMap{{"nested key", QVariantMap{{"x", 1}}}, {"empty", QVariantMap{}}}},
    };
    const CommitResult commit = commitOk(*client, {set("cafes/c1", data)});
    ASSERT_EQ(commit.updateTimes.size(), 1);

    const RemoteDocument document = get(*client, "cafes/c1");
    EXPECT_TRUE(document.exists);
    EXPECT_EQ(document.path, "cafes/c1");
    // This one write created the document, so its update time and its create time are both the
    // time the commit reported.
    EXPECT_EQ(document.updateTime, commit.updateTimes[0]);
    EXPECT_EQ(document.createTime, commit.updateTimes[0]);
    // The keys are compared first because the loop below walks the expected data and would not
    // notice an extra field in the answer.
    ASSERT_EQ(document.data.keys(), data.keys());
    for (auto it = data.begin(); it != data.end(); ++it) {
        QVariant expected = it.value();
        ASSERT_TRUE(normalizeValue(expected));
        EXPECT_EQ(document.data.value(it.key()).typeId(), expected.typeId()) << it.key().toStdString();
        EXPECT_TRUE(valuesEqual(document.data.value(it.key()), expected)) << it.key().toStdString();
    }
}

TEST_F(RemoteCommitTest, SetOverwritesAndMergeMergesNestedMaps)
{
    auto client = newClient();
    commitOk(*client, {set("cafes/c1", {{"loyalty", QVariantMap{{"earnPct", 5}, {"maxPayPct", 50}}}, {"name", "A"}})});
    // The merge reaches into the map: earnPct goes from 5 to 7 while maxPayPct keeps its 50.
    // Beside it spot is added and name is removed.
    commitOk(*client, {Write{WriteKind::Merge, "cafes/c1",
                             {{"loyalty", QVariantMap{{"earnPct", 7}}}, {"spot", "B"}, {"name", deleteField()}}}});
    EXPECT_EQ(get(*client, "cafes/c1").data,
              (Document{{"loyalty", QVariantMap{{"earnPct", qint64(7)}, {"maxPayPct", qint64(50)}}}, {"spot", "B"}}));

    // A Set after the merge leaves nothing of the earlier fields, so only is the sole key
    // afterwards.
    commitOk(*client, {set("cafes/c1", {{"only", 1}})});
    EXPECT_EQ(get(*client, "cafes/c1").data, (Document{{"only", qint64(1)}}));

    // A merge creates a missing document.
    commitOk(*client, {Write{WriteKind::Merge, "cafes/c2", {{"a", QVariantMap{{"b", 1}}}}}});
    EXPECT_EQ(get(*client, "cafes/c2").data, (Document{{"a", QVariantMap{{"b", qint64(1)}}}}));
}

TEST_F(RemoteCommitTest, UpdateChangesTheGivenPathsOfAnExistingDocumentOnly)
{
    auto client = newClient();
    // The fields welcome and c are not touched by the update below; they are there to show that
    // the neighbours of a changed path survive.
    commitOk(*client, {set("cafes/c1", {{"loyalty", QVariantMap{{"earnPct", 5}, {"welcome", 0}}},
                                        {"odd key", QVariantMap{{"a-b", 1}, {"c", 2}}},
                                        {"gone", true}})});
    // The caller writes odd key.a-b without quotes. The path is split at the dot, and both parts
    // need quoting in the mask because of the space and the hyphen; the server would not accept
    // them bare.
    commitOk(*client, {Write{WriteKind::Update, "cafes/c1",
                             {{"loyalty.earnPct", 9}, {"odd key.a-b", 3}, {"gone", deleteField()}}}});
    EXPECT_EQ(get(*client, "cafes/c1").data,
              (Document{{"loyalty", QVariantMap{{"earnPct", qint64(9)}, {"welcome", qint64(0)}}},
                        {"odd key", QVariantMap{{"a-b", qint64(3)}, {"c", qint64(2)}}}}));

    // An update requires the document. The read afterwards shows that the refused write did not
    // create it either.
    const Error error = commitError(*client, {Write{WriteKind::Update, "cafes/missing", {{"a", 1}}}});
    EXPECT_EQ(error.code, ErrorCode::NotFound) << error.toString().toStdString();
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_FALSE(get(*client, "cafes/missing").exists);
}

TEST_F(RemoteCommitTest, CreateFailsWhenTheDocumentExists)
{
    auto client = newClient();
    commitOk(*client, {Write{WriteKind::Create, "cafeCodes/123456", {{"cafeId", "c1"}}}});
    // The second create carries other data, so the c1 read back below proves that the refused
    // write changed nothing.
    const Error error = commitError(*client, {Write{WriteKind::Create, "cafeCodes/123456", {{"cafeId", "c2"}}}});
    EXPECT_EQ(error.code, ErrorCode::AlreadyExists) << error.toString().toStdString();
    EXPECT_EQ(get(*client, "cafeCodes/123456").data.value("cafeId"), "c1");
}

TEST_F(RemoteCommitTest, IncrementsAndServerTimeAreComputedByTheServer)
{
    auto client = newClient();
    // The result is kept for its commit time, which is the lower bound for the stamp further down.
    const CommitResult before = commitOk(*client, {set("accounts/1", {{"balance", 100}, {"rate", 1.5}})});
    // Each field here is a transform, so the update sends no plain values. The server computes 100
    // - 30 = 70, which stays an integer, and 1.5 + 0.25 = 1.75 as a double.
    const CommitResult commit = commitOk(
        *client, {Write{WriteKind::Update, "accounts/1",
                        {{"balance", increment(-30)}, {"rate", increment(0.25)}, {"fresh", increment(2)},
                         {"stamp", serverTimestamp()}}}});
    const RemoteDocument document = get(*client, "accounts/1");
    EXPECT_EQ(document.data.value("balance").typeId(), QMetaType::LongLong);
    EXPECT_EQ(document.data.value("balance").toLongLong(), 70);
    EXPECT_DOUBLE_EQ(document.data.value("rate").toDouble(), 1.75);
    EXPECT_EQ(document.data.value("fresh").toLongLong(), 2);  // a missing field counts from zero
    // The server's time of this request: after the previous commit, not after this one.
    const QVariant stamp = document.data.value("stamp");
    ASSERT_EQ(stamp.metaType(), QMetaType::fromType<Timestamp>());
    EXPECT_GT(stamp.value<Timestamp>(), before.commitTime);
    EXPECT_LE(stamp.value<Timestamp>(), commit.commitTime);
    // The computed values come back with the commit, in the order of the transforms.
    ASSERT_EQ(commit.transformResults.size(), 1);
    // The results follow the sorted field names and not the order in which the write was put
    // together: rate was given second, but its result comes third, after fresh. Code that matches
    // results to fields has to go by the sorted names.
    const QVariantList computed = commit.transformResults[0];
    ASSERT_EQ(computed.size(), 4);
    EXPECT_EQ(computed[0].toLongLong(), 70);   // balance
    EXPECT_EQ(computed[1].toLongLong(), 2);    // fresh
    EXPECT_DOUBLE_EQ(computed[2].toDouble(), 1.75);  // rate
    EXPECT_TRUE(valuesEqual(computed[3], stamp));
}

TEST_F(RemoteCommitTest, ABatchAppliesAllOrNothing)
{
    auto client = newClient();
    commitOk(*client, {set("a/1", {{"n", 1}}), set("a/2", {{"n", 2}})});
    const CommitResult commit = commitOk(*client, {Write{WriteKind::Delete, "a/1", {}},
                                                   Write{WriteKind::Update, "a/2", {{"n", increment(1)}}},
                                                   set("a/3", {{"n", 3}})});
    // The delete has an entry as well, so an index into updateTimes is also the index of the
    // write.
    EXPECT_EQ(commit.updateTimes.size(), 3);
    // The paths are asked for out of order, and the answer has to follow the request. The service
    // itself may return documents in any order, so a caller that goes by position relies on the
    // client for this.
    auto result = testsupport::runTask(client->batchGet({"a/3", "a/1", "a/2"}));
    // An empty result means that no answer came at all, a false ok() that the call failed. Both
    // have to be ruled out before value is read.
    ASSERT_TRUE(result && result->ok());
    ASSERT_EQ(result->value.size(), 3);
    EXPECT_EQ(result->value[0].data.value("n").toLongLong(), 3);
    // A missing document keeps its place in the list with exists set to false and its path filled
    // in. Were it left out, the entries after it would move up.
    EXPECT_FALSE(result->value[1].exists);
    EXPECT_EQ(result->value[1].path, "a/1");
    EXPECT_EQ(result->value[2].data.value("n").toLongLong(), 3);

    // The precondition of the second write fails: the first is not applied either.
    const Error error = commitError(*client, {set("a/4", {{"n", 4}}), Write{WriteKind::Update, "a/1", {{"n", 1}}}});
    // Write a/1 was deleted by the batch above, so the update finds no document and its
    // precondition fails.
    EXPECT_EQ(error.code, ErrorCode::NotFound);
    EXPECT_FALSE(get(*client, "a/4").exists);
}

TEST_F(RemoteCommitTest, InvalidWritesFailBeforeReachingTheServer)
{
    auto client = newClient();
    // The first write is valid by itself; the second has a deleteField inside a Set, which the
    // conversion refuses. The message has to name a/2 so that the bad write can be found within a
    // batch, and a/1 must stay absent, since a commit is never sent in part.
    const Error error = commitError(*client, {set("a/1", {{"n", 1}}), set("a/2", {{"x", deleteField()}})});
    EXPECT_EQ(error.code, ErrorCode::InvalidArgument);
    EXPECT_TRUE(error.message.contains("a/2"));
    EXPECT_FALSE(get(*client, "a/1").exists);
}
