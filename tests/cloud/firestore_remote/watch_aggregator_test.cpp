// The watch aggregation fed with hand-made Listen response sequences, including the paths the
// emulator never takes (incremental deletes, existence filters, resumes with a token).
#include "cloud/firestore/remote/proto_values.h"
#include "cloud/firestore/remote/watch_aggregator.h"

#include <gtest/gtest.h>
#include <optional>

using namespace firestore;
using namespace firestore::remote;
using v1::ListenResponse;
using v1::TargetChange;

namespace {

// The helpers below name documents in this database and the fixture builds its aggregator for the
// same one, so the names in the responses and the aggregator's own idea of the database agree.
const DatabaseId kDatabase{QStringLiteral("demo-p"), QStringLiteral("(default)")};

// Expands a relative path such as "c/a" to the full document name that protocol messages carry, as
// the std::string that protobuf setters take.
std::string name(const QString& path)
{
    return kDatabase.documentName(path).toStdString();
}

// An empty ids list leaves target_ids empty, which in the Listen protocol addresses all targets of
// the stream. An empty token is the same on the wire as no token, since proto3 does not tell a
// default bytes value from an absent one.
ListenResponse targetChange(TargetChange::TargetChangeType type, std::initializer_list<int> ids,
                            const std::string& token = {}, std::optional<qint64> readMicros = std::nullopt)
{
    ListenResponse response;
    auto* change = response.mutable_target_change();
    change->set_target_change_type(type);
    for (int id : ids)
        change->add_target_ids(id);
    change->set_resume_token(token);
    // The read time is a sub-message, so its absence is visible to the receiver. Setting it to
    // zero instead of leaving it out would turn a plain change into one with a read time, and
    // several tests depend on that difference.
    if (readMicros)
        *change->mutable_read_time() = toProtoTimestamp(Timestamp{*readMicros});
    return response;
}

// The global consistent point: NO_CHANGE without targets, with a read time.
ListenResponse consistentAt(qint64 readMicros, const std::string& token = {})
{
    return targetChange(TargetChange::NO_CHANGE, {}, token, readMicros);
}

// The one version number becomes both the field "v" and the update time in microseconds, so
// documentChange("c/a", 10, {1}) can be checked by its data as well as by its timestamp. The ids
// are targets the document now matches, removedIds those it has stopped matching.
ListenResponse documentChange(const QString& path, qint64 version, std::initializer_list<int> ids,
                              std::initializer_list<int> removedIds = {})
{
    ListenResponse response;
    auto* change = response.mutable_document_change();
    auto* document = change->mutable_document();
    document->set_name(name(path));
    (*document->mutable_fields())["v"].set_integer_value(version);
    *document->mutable_update_time() = toProtoTimestamp(Timestamp{version});
    *document->mutable_create_time() = toProtoTimestamp(Timestamp{1});
    for (int id : ids)
        change->add_target_ids(id);
    for (int id : removedIds)
        change->add_removed_target_ids(id);
    return response;
}

// Reports that the document itself is gone. Without readMicros the message has no read time at
// all, a case NamedDeletionsCarryTheirReadTime tells apart from a dated deletion.
ListenResponse documentDelete(const QString& path, std::initializer_list<int> removedIds,
                              std::optional<qint64> readMicros = std::nullopt)
{
    ListenResponse response;
    response.mutable_document_delete()->set_document(name(path));
    if (readMicros)
        *response.mutable_document_delete()->mutable_read_time() = toProtoTimestamp(Timestamp{*readMicros});
    for (int id : removedIds)
        response.mutable_document_delete()->add_removed_target_ids(id);
    return response;
}

// Unlike a delete, this says only that the document is out of the given targets; it may still
// exist on the server.
ListenResponse documentRemove(const QString& path, std::initializer_list<int> removedIds)
{
    ListenResponse response;
    response.mutable_document_remove()->set_document(name(path));
    for (int id : removedIds)
        response.mutable_document_remove()->add_removed_target_ids(id);
    return response;
}

// The count is how many documents the server holds for the target, to be compared with how many
// the client believes it holds.
ListenResponse existenceFilter(int targetId, int count)
{
    ListenResponse response;
    response.mutable_filter()->set_target_id(targetId);
    response.mutable_filter()->set_count(count);
    return response;
}

// Keeps the order of the list, so comparing the result with expected paths checks the sorting of a
// snapshot too, not just its members.
QStringList pathsOf(const QList<RemoteDocument>& documents)
{
    QStringList paths;
    for (const RemoteDocument& document : documents)
        paths.append(document.path);
    return paths;
}

// GoogleTest builds a new fixture for every test, so targets, errors and relisten requests do not
// carry over from one test to the next.
class WatchAggregatorTest : public ::testing::Test {
protected:
    WatchAggregator aggregator{kDatabase};

    // Feeds the responses; returns every snapshot they released.
    QList<TargetSnapshot> feed(std::initializer_list<ListenResponse> responses)
    {
        // Snapshots are collected per call, while errors and relisten go to the members and pile
        // up over the whole test. Since the snapshots of all responses in a call are joined, a
        // test that needs to know which response released one has to split its sequence into
        // several calls.
        QList<TargetSnapshot> snapshots;
        for (const ListenResponse& response : responses) {
            WatchEvents events = aggregator.handle(response);
            snapshots += events.snapshots;
            errors += events.errors;
            relisten += events.relisten;
        }
        return snapshots;
    }

    // Target 1 added and current with documents a (version 10) and b (version 11).
    void startWithTwoDocuments()
    {
        // The target is recorded before its ADD arrives, the order of a real stream, where the
        // acknowledgement answers a request already sent.
        aggregator.recordAdd(1);
        auto snapshots = feed({targetChange(TargetChange::ADD, {1}), documentChange("c/a", 10, {1}),
                               documentChange("c/b", 11, {1}), targetChange(TargetChange::CURRENT, {1}, "t1", 100)});
        // Guards the index on the next line: on a wrong count ASSERT returns from this helper
        // before snapshots[0] is touched.
        ASSERT_EQ(snapshots.size(), 1);
        ASSERT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/a", "c/b"}));
    }

    // Filled by feed() and not cleared between calls, so an isEmpty() check covers everything fed
    // so far in the test.
    QList<TargetError> errors;
    QList<int> relisten;
};

}  // namespace

TEST_F(WatchAggregatorTest, FirstSetIsReleasedWhenTheTargetIsCurrent)
{
    // recordAdd() returns the token to resume from. A target added for the first time has none.
    EXPECT_TRUE(aggregator.recordAdd(1).isEmpty());
    // Document b is sent before a, yet the snapshot below lists a first: the order comes from the
    // aggregator, not from the order of arrival.
    auto snapshots = feed({targetChange(TargetChange::ADD, {1}), documentChange("c/b", 11, {1}),
                           documentChange("c/a", 10, {1})});
    EXPECT_TRUE(snapshots.isEmpty());  // not current yet
    snapshots = feed({targetChange(TargetChange::CURRENT, {1}, "t1", 100)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0].targetId, 1);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/a", "c/b"}));
    // With nothing released before, the whole set counts as changed.
    EXPECT_EQ(pathsOf(snapshots[0].changed), (QStringList{"c/a", "c/b"}));
    EXPECT_EQ(snapshots[0].documents[0].data.value("v").toLongLong(), 10);
    EXPECT_EQ(snapshots[0].documents[0].updateTime, Timestamp{10});
    EXPECT_EQ(snapshots[0].readTime, Timestamp{100});
    EXPECT_EQ(snapshots[0].resumeToken, QByteArray("t1"));
    EXPECT_TRUE(aggregator.isCurrent(1));
    // The global consistent point that follows has nothing new.
    EXPECT_TRUE(feed({consistentAt(101, "t2")}).isEmpty());
    // The token moves on from t1 to t2 although no snapshot was released, so a later resume starts
    // from the newest consistent point.
    EXPECT_EQ(aggregator.resumeToken(1), QByteArray("t2"));
}

TEST_F(WatchAggregatorTest, CurrentWithoutReadTimeWaitsForTheGlobalConsistentPoint)
{
    aggregator.recordAdd(1);
    // This CURRENT carries a token but no read time. The target counts as current from here, but
    // there is no consistent point at which to release it.
    auto snapshots = feed({targetChange(TargetChange::ADD, {1}), targetChange(TargetChange::CURRENT, {1}, "t1")});
    EXPECT_TRUE(snapshots.isEmpty());
    snapshots = feed({consistentAt(100)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_TRUE(snapshots[0].documents.isEmpty());  // an empty result is a result too
    // The consistent point came with an empty token, which does not wipe out the t1 received with
    // CURRENT.
    EXPECT_EQ(snapshots[0].resumeToken, QByteArray("t1"));
}

TEST_F(WatchAggregatorTest, ChangesWaitForAConsistentPointAndCarryOnlyTheDifference)
{
    startWithTwoDocuments();
    // Against the released a at 10 and b at 11, a moves to version 20 and c is new at 21, while b
    // is not mentioned. The next snapshot therefore has three documents, two of them changed.
    auto snapshots = feed({documentChange("c/a", 20, {1}), documentChange("c/c", 21, {1}),
                           targetChange(TargetChange::NO_CHANGE, {1}, "t2")});
    EXPECT_TRUE(snapshots.isEmpty());  // NO_CHANGE for a target without read time is not consistent
    snapshots = feed({consistentAt(200)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/a", "c/b", "c/c"}));
    EXPECT_EQ(pathsOf(snapshots[0].changed), (QStringList{"c/a", "c/c"}));
    EXPECT_TRUE(snapshots[0].removed.isEmpty());
    EXPECT_EQ(snapshots[0].documents[0].data.value("v").toLongLong(), 20);
    // The token t2 came with the NO_CHANGE that released nothing; it was held back and goes out
    // with the data it covers.
    EXPECT_EQ(snapshots[0].resumeToken, QByteArray("t2"));
}

TEST_F(WatchAggregatorTest, DeletedRemovedAndLeavingDocumentsGoAway)
{
    startWithTwoDocuments();
    // A second target with its own document shows that the removals below are sorted by target.
    aggregator.recordAdd(2);
    feed({targetChange(TargetChange::ADD, {2}), documentChange("c/x", 5, {2}),
          targetChange(TargetChange::CURRENT, {2}, "u1", 101)});

    // The three ways out of a set in one batch: a is deleted, x is removed from target 2, and b
    // arrives as a change that lists target 1 among its removed ids.
    auto snapshots = feed({documentDelete("c/a", {1}), documentRemove("c/x", {2}),
                           documentChange("c/b", 30, {}, {1}),  // changed so that it no longer matches
                           consistentAt(300)});
    // One consistent point releases one snapshot for each target with pending changes, here target
    // 1 before target 2.
    ASSERT_EQ(snapshots.size(), 2);
    for (const TargetSnapshot& snapshot : snapshots) {
        EXPECT_TRUE(snapshot.documents.isEmpty());
        // The new version 30 of b must not show up as changed, because b has left the set.
        EXPECT_TRUE(snapshot.changed.isEmpty());
    }
    EXPECT_EQ(snapshots[0].removed, (QStringList{"c/a", "c/b"}));
    EXPECT_EQ(snapshots[1].removed, (QStringList{"c/x"}));
}

TEST_F(WatchAggregatorTest, ResetReplacesTheSetWithWhatIsSentAgain)
{
    startWithTwoDocuments();
    // The RESET has a read time and a global consistent point follows, yet neither may release
    // anything: the reset target is no longer current, and only b of its set has come back so far.
    auto snapshots = feed({targetChange(TargetChange::RESET, {1}, "t2", 200), documentChange("c/b", 11, {1}),
                           consistentAt(201)});
    EXPECT_TRUE(snapshots.isEmpty());  // half a re-send is never released
    EXPECT_FALSE(aggregator.isCurrent(1));
    EXPECT_EQ(pathsOf(aggregator.documents(1)), (QStringList{"c/a", "c/b"}));  // the old set stays meanwhile
    // After the reset, b at 11 and d at 40 were sent. Compared with the released a and b, d is
    // new, b has the version it had before, and a was not sent again, so it counts as removed.
    snapshots = feed({documentChange("c/d", 40, {1}), targetChange(TargetChange::CURRENT, {1}, "t3", 202)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/b", "c/d"}));
    EXPECT_EQ(pathsOf(snapshots[0].changed), (QStringList{"c/d"}));  // b came again unchanged
    EXPECT_EQ(snapshots[0].removed, (QStringList{"c/a"}));
}

TEST_F(WatchAggregatorTest, RemoveWithACauseEndsTheTargetAndAnAcknowledgementDoesNot)
{
    startWithTwoDocuments();
    aggregator.recordAdd(2);
    // This REMOVE has no cause, so it merely acknowledges a request to stop listening. Target 2
    // stays recorded, because ending it here would also drop a target that had been added again in
    // the meantime.
    feed({targetChange(TargetChange::ADD, {2}), targetChange(TargetChange::REMOVE, {2})});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(aggregator.contains(2));

    // A cause turns the REMOVE into the server's refusal. Code 7 is PERMISSION_DENIED among the
    // gRPC status codes and has to come out as ErrorCode::PermissionDenied.
    ListenResponse denied = targetChange(TargetChange::REMOVE, {1});
    denied.mutable_target_change()->mutable_cause()->set_code(7);
    denied.mutable_target_change()->mutable_cause()->set_message("Missing or insufficient permissions.");
    // The change and the consistent point after the refusal would release a snapshot for a live
    // target; for an ended one they release nothing.
    auto snapshots = feed({denied, documentChange("c/a", 50, {1}), consistentAt(300)});
    EXPECT_TRUE(snapshots.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].targetId, 1);
    EXPECT_EQ(errors[0].error.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(errors[0].error.message, "Missing or insufficient permissions.");
    EXPECT_FALSE(aggregator.contains(1));
}

TEST_F(WatchAggregatorTest, ExistenceFilterMismatchAsksForTheWholeSetAgain)
{
    startWithTwoDocuments();
    // Matching count: nothing happens.
    feed({existenceFilter(1, 2)});
    EXPECT_TRUE(relisten.isEmpty());
    // b was deleted while we did not hear about it: one document, not two.
    feed({existenceFilter(1, 1)});
    // The aggregator does not listen again by itself. It names the target in the events and leaves
    // the new request to its caller.
    ASSERT_EQ(relisten, QList<int>{1});
    // With the old token the server would send only the differences since then and the mismatch
    // would remain, so the token is dropped and the whole set is asked for.
    EXPECT_TRUE(aggregator.resumeToken(1).isEmpty());
    // Replies of the old incarnation before the new ADD are ignored.
    auto snapshots = feed({documentChange("c/z", 60, {1}), targetChange(TargetChange::CURRENT, {1}, "old", 300),
                           targetChange(TargetChange::REMOVE, {1})});
    EXPECT_TRUE(snapshots.isEmpty());
    // The ADD opens the new incarnation without another recordAdd() call. Only a is sent, so of
    // the old a and b the latter is reported as removed.
    snapshots = feed({targetChange(TargetChange::ADD, {1}), documentChange("c/a", 10, {1}),
                      targetChange(TargetChange::CURRENT, {1}, "t5", 301)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/a"}));
    EXPECT_EQ(snapshots[0].removed, (QStringList{"c/b"}));
    EXPECT_EQ(aggregator.resumeToken(1), QByteArray("t5"));
}

TEST_F(WatchAggregatorTest, ExistenceFilterCountsChangesNotYetReleased)
{
    startWithTwoDocuments();
    // Two released documents, plus the pending c, minus the deleted a, make 2, which matches the
    // filter. Counting the addition alone would give 3 and the deletion alone 1, and either would
    // cause a needless relisten.
    feed({documentChange("c/c", 12, {1}), documentDelete("c/a", {1}), existenceFilter(1, 2)});
    EXPECT_TRUE(relisten.isEmpty());
}

TEST_F(WatchAggregatorTest, ResumeTokenIsTakenOnlyAtConsistentPoints)
{
    startWithTwoDocuments();
    // A newer token and a change arrive, then the stream breaks before a consistent point.
    feed({documentChange("c/a", 20, {1}), targetChange(TargetChange::NO_CHANGE, {1}, "t2")});
    // The token t2 covers a change listeners have not been given. Resuming from it would lose
    // version 20 of a for good, as the server would not send it again.
    EXPECT_EQ(aggregator.resumeToken(1), QByteArray("t1"));
    // Stands for the broken stream: the target stays known with its released set and token, but it
    // is no longer current and has to be added again.
    aggregator.restart();
    EXPECT_FALSE(aggregator.isCurrent(1));
    EXPECT_EQ(aggregator.recordAdd(1), QByteArray("t1"));  // resume from what listeners have seen

    // Replies before the ADD acknowledgement belong to the old stream's target.
    EXPECT_TRUE(feed({documentChange("c/q", 1, {1})}).isEmpty());
    // The server resumes: only what changed since t1, on top of the released set.
    auto snapshots = feed({targetChange(TargetChange::ADD, {1}), documentChange("c/a", 20, {1}),
                           targetChange(TargetChange::CURRENT, {1}, "t3", 400)});
    ASSERT_EQ(snapshots.size(), 1);
    // b was not sent again but stays, because a resume with a token builds on the released set.
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/a", "c/b"}));
    // a is reported as changed although version 20 had already arrived before the break; it was
    // not released then, so listeners still have version 10.
    EXPECT_EQ(pathsOf(snapshots[0].changed), (QStringList{"c/a"}));
    EXPECT_EQ(aggregator.resumeToken(1), QByteArray("t3"));
}

TEST_F(WatchAggregatorTest, AddWithoutResumeTokenReplacesTheSetOnResume)
{
    aggregator.recordAdd(1);
    // Current but never released a token (the server sent none): a resume starts from scratch.
    auto snapshots = feed({targetChange(TargetChange::ADD, {1}), documentChange("c/a", 10, {1}),
                           targetChange(TargetChange::CURRENT, {1}, "", 100)});
    ASSERT_EQ(snapshots.size(), 1);
    aggregator.restart();
    EXPECT_TRUE(aggregator.recordAdd(1).isEmpty());
    // Only b is sent this time. Without a token the server describes the whole set, so a is gone;
    // after a resume with a token, silence about a would have meant that it is unchanged.
    snapshots = feed({targetChange(TargetChange::ADD, {1}), documentChange("c/b", 11, {1}),
                      targetChange(TargetChange::CURRENT, {1}, "t1", 200)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/b"}));
    EXPECT_EQ(snapshots[0].removed, (QStringList{"c/a"}));
}

TEST_F(WatchAggregatorTest, TargetsAreReleasedIndependently)
{
    aggregator.recordAdd(1);
    aggregator.recordAdd(2);
    // One ADD and one document change name both targets, but CURRENT names only target 1, so the
    // consistent point at 100 may release that one alone.
    auto snapshots = feed({targetChange(TargetChange::ADD, {1, 2}), documentChange("c/a", 10, {1, 2}),
                           targetChange(TargetChange::CURRENT, {1}, "t1"), consistentAt(100)});
    ASSERT_EQ(snapshots.size(), 1);  // target 2 is not current yet
    EXPECT_EQ(snapshots[0].targetId, 1);
    // Document a was held for target 2 since the first batch and is not sent again; the snapshot
    // must still contain it.
    snapshots = feed({targetChange(TargetChange::CURRENT, {2}, "u1"), consistentAt(101)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0].targetId, 2);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/a"}));
}

TEST_F(WatchAggregatorTest, MissingDocumentTargetReleasesAnEmptySet)
{
    aggregator.recordAdd(3);
    // The deleted document was not in the set to begin with. The deletion changes nothing, but the
    // first snapshot is still due, since it tells listeners that the document does not exist.
    auto snapshots = feed({targetChange(TargetChange::ADD, {3}), documentDelete("c/missing", {3}),
                           targetChange(TargetChange::CURRENT, {3}, "t1", 100)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_TRUE(snapshots[0].documents.isEmpty());
}

// A deletion tells when the server saw it, so that a newer version known elsewhere (a write of
// ours acknowledged meanwhile) outlives a stale one. A later change of the same document wins.
TEST_F(WatchAggregatorTest, NamedDeletionsCarryTheirReadTime)
{
    aggregator.recordAdd(3);
    // Document t arrives at version 200, RESET discards it, and then its deletion is dated 150.
    // The recorded time is that of the deletion, 150, even though a newer version had been seen in
    // between.
    auto snapshots = feed({targetChange(TargetChange::ADD, {3}), documentChange("c/t", 200, {3}),
                           targetChange(TargetChange::RESET, {3}), documentDelete("c/t", {3}, 150),
                           documentDelete("c/u", {3}), targetChange(TargetChange::CURRENT, {3}, "t1", 300)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_TRUE(snapshots[0].documents.isEmpty());
    EXPECT_EQ(snapshots[0].removedAt.value("c/t"), Timestamp{150});
    EXPECT_FALSE(snapshots[0].removedAt.contains("c/u"));  // no read time given

    // The deletion at 310 and the new version 320 fall between the same two consistent points. The
    // document is back in the set, so its removal time has to go, or the snapshot would report it
    // as both present and deleted.
    snapshots = feed({documentDelete("c/t", {3}, 310), documentChange("c/t", 320, {3}), consistentAt(330)});
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(pathsOf(snapshots[0].documents), (QStringList{"c/t"}));
    EXPECT_TRUE(snapshots[0].removedAt.isEmpty());
}

TEST_F(WatchAggregatorTest, RemovedAndUnknownTargetsAreIgnored)
{
    startWithTwoDocuments();
    aggregator.remove(1);
    // Target 1 was removed and target 9 was not added at all. The filter count 0 would contradict
    // the two documents held for a live target 1, but here it must not ask for a relisten.
    auto snapshots = feed({documentChange("c/a", 99, {1, 9}), documentDelete("c/b", {1}), existenceFilter(1, 0),
                           targetChange(TargetChange::CURRENT, {1, 9}, "t9", 500), consistentAt(501)});
    EXPECT_TRUE(snapshots.isEmpty());
    EXPECT_TRUE(relisten.isEmpty());
    EXPECT_FALSE(aggregator.contains(1));
}
