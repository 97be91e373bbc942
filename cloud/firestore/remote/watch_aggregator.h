#pragma once

#include "cloud/firestore/api/error.h"
#include "cloud/firestore/remote/remote_document.h"
#include "cloud/firestore/remote/remote_settings.h"

#include "google/firestore/v1/firestore.pb.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <map>

// Turns the responses of a Listen stream into consistent document sets, one per target.
//
// The server sends changes of several targets interleaved and says when they are consistent: a
// target becomes CURRENT once it holds everything committed before it was added, and a global
// NO_CHANGE with a read time marks a point where every current target is consistent. Changes
// are collected per target and released only at such a point (or with a CURRENT that carries a
// read time), so a listener never sees half of a batch.
//
// A target being (re)added ignores everything until the server acknowledges the add: replies
// meant for an earlier incarnation of the same id are dropped. RESET and an add without resume
// token start a fresh set that replaces the old one at the next consistent point; an existence
// filter whose count does not match marks the target for a re-listen without resume token.
// Resume tokens are taken only at consistent points, so resuming never skips a change that was
// received but not yet released.
//
// Pure: no I/O, no threads. The caller sends the requests that it records here.
namespace firestore::remote {

struct TargetSnapshot {
    int targetId = 0;
    QList<RemoteDocument> documents;  // every document of the target, ordered by path
    QList<RemoteDocument> changed;    // added or changed since the previous snapshot
    QStringList removed;              // paths that left the target since the previous snapshot
    // The read time of each deletion or removal the server named since the previous snapshot
    // (by path, also for documents the target did not hold): a version written after it is newer
    // than the deletion.
    QHash<QString, Timestamp> removedAt;
    Timestamp readTime;
    QByteArray resumeToken;
};

struct TargetError {
    int targetId = 0;
    Error error;
};

struct WatchEvents {
    QList<TargetSnapshot> snapshots;
    QList<TargetError> errors;  // targets the server removed; they are gone from the aggregator
    QList<int> relisten;        // send remove_target and then add_target without resume token
};

class WatchAggregator {
public:
    explicit WatchAggregator(DatabaseId database) : database_(std::move(database)) {}

    // Records an add_target request for the target (creating it if new) and returns the resume
    // token to send with it (empty: the server sends the whole set again).
    QByteArray recordAdd(int targetId);
    // Forgets the target: later replies for it are ignored.
    void remove(int targetId);
    // A new stream: changes not yet released are dropped; every target must be added again.
    void restart();

    WatchEvents handle(const google::firestore::v1::ListenResponse& response);

    bool contains(int targetId) const { return targets_.count(targetId) > 0; }
    QList<int> targetIds() const;
    QByteArray resumeToken(int targetId) const;
    bool isCurrent(int targetId) const;
    // The released set of the target (empty for an unknown target).
    QList<RemoteDocument> documents(int targetId) const;

private:
    struct TargetState {
        std::map<QString, RemoteDocument> documents;  // released, by path
        std::map<QString, std::optional<RemoteDocument>> pending;  // nullopt: removed
        std::map<QString, Timestamp> pendingRemovedAt;  // read times of the named removals in `pending`
        bool resetPending = false;    // the next release replaces the set instead of patching it
        bool current = false;
        bool releaseDue = false;      // became current: the next consistent point releases it
        int pendingAdds = 0;          // add requests not yet acknowledged
        QByteArray resumeToken;       // taken at the last release
        QByteArray pendingResumeToken;
        Timestamp readTime;
    };

    TargetState* activeTarget(int targetId);
    QList<int> targetsOf(const google::protobuf::RepeatedField<int32_t>& ids);
    void handleTargetChange(const google::firestore::v1::TargetChange& change, WatchEvents* events);
    void handleExistenceFilter(const google::firestore::v1::ExistenceFilter& filter, WatchEvents* events);
    void markReset(TargetState& state);
    void recordRemoval(int targetId, const QString& path, const google::protobuf::Timestamp* readTime);
    size_t countAfterPending(const TargetState& state) const;
    void release(int targetId, TargetState& state, Timestamp readTime, WatchEvents* events);

    DatabaseId database_;
    std::map<int, TargetState> targets_;
};

}  // namespace firestore::remote
