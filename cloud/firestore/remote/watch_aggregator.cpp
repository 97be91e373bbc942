/*
 * Sorts Listen responses into per-target state and turns that state into snapshots. handle() picks
 * the path by message kind: document messages only fill the pending maps, while target changes
 * move flags and resume tokens and may end in release(), the one place that replaces a released
 * set. Document changes and removals pass through activeTarget(), so a target still waiting for
 * its add to be acknowledged collects nothing. Call recordAdd() with each add request, and after a
 * lost stream restart() first and then recordAdd() again for each target.
 */
#include "cloud/firestore/remote/watch_aggregator.h"

#include "cloud/firestore/remote/proto_values.h"
#include "cloud/firestore/remote/remote_error.h"

namespace firestore::remote {

namespace {

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Tells a document that was merely sent again, as after a reset, from one that differs, so that
// only the latter is listed as changed.
bool sameVersion(const RemoteDocument& a, const RemoteDocument& b)
{
    return a.updateTime == b.updateTime && a.data == b.data;
}

}  // namespace

// Each call waits for its own acknowledgement: after two calls pendingAdds is 2, and the target
// stays inactive until the second ADD. Without a token the collected changes are dropped, but the
// released documents stay readable until the next release.
QByteArray WatchAggregator::recordAdd(int targetId)
{
    TargetState& state = targets_[targetId];
    ++state.pendingAdds;
    if (state.resumeToken.isEmpty())
        markReset(state);
    return state.resumeToken;
}

void WatchAggregator::remove(int targetId)
{
    targets_.erase(targetId);
}

void WatchAggregator::restart()
{
    for (auto& [id, state] : targets_) {
        state.pending.clear();
        state.pendingRemovedAt.clear();
        // A target that has no resume token gets its reset back from recordAdd().
        state.resetPending = false;
        state.current = false;
        state.releaseDue = false;
        state.pendingAdds = 0;
        // A token that was received but not released covers changes dropped just above. Resuming
        // from it would skip them, so fall back to the token that matches the released documents.
        state.pendingResumeToken = state.resumeToken;
    }
}

QList<int> WatchAggregator::targetIds() const
{
    QList<int> ids;
    for (const auto& [id, state] : targets_)
        ids.append(id);
    return ids;
}

QByteArray WatchAggregator::resumeToken(int targetId) const
{
    auto it = targets_.find(targetId);
    return it == targets_.end() ? QByteArray() : it->second.resumeToken;
}

bool WatchAggregator::isCurrent(int targetId) const
{
    auto it = targets_.find(targetId);
    return it != targets_.end() && it->second.current;
}

QList<RemoteDocument> WatchAggregator::documents(int targetId) const
{
    QList<RemoteDocument> list;
    auto it = targets_.find(targetId);
    if (it != targets_.end()) {
        for (const auto& [path, document] : it->second.documents)
            list.append(document);
    }
    return list;
}

// Null for an unknown target and for one with an unacknowledged add. The pointer leads into
// targets_ and holds until that target is erased.
WatchAggregator::TargetState* WatchAggregator::activeTarget(int targetId)
{
    auto it = targets_.find(targetId);
    if (it == targets_.end() || it->second.pendingAdds > 0)
        return nullptr;
    return &it->second;
}

// The targets a change names; none named means every active target.
QList<int> WatchAggregator::targetsOf(const google::protobuf::RepeatedField<int32_t>& ids)
{
    // Unknown and waiting ids are left out, so callers can index targets_ with the result without
    // creating an entry by accident.
    QList<int> result;
    if (ids.empty()) {
        for (const auto& [id, state] : targets_) {
            if (state.pendingAdds == 0)
                result.append(id);
        }
        return result;
    }
    for (int id : ids) {
        if (activeTarget(id))
            result.append(id);
    }
    return result;
}

WatchEvents WatchAggregator::handle(const v1::ListenResponse& response)
{
    WatchEvents events;
    switch (response.response_type_case()) {
    case v1::ListenResponse::kTargetChange:
        handleTargetChange(response.target_change(), &events);
        break;
    case v1::ListenResponse::kDocumentChange: {
        const auto& change = response.document_change();
        RemoteDocument document;
        // A name outside this database gives an empty path, and the change is then dropped.
        document.path = database_.pathFromName(QString::fromStdString(change.document().name()));
        if (document.path.isEmpty())
            break;
        document.exists = true;
        document.data = fromProtoFields(change.document().fields());
        document.createTime = fromProtoTimestamp(change.document().create_time());
        document.updateTime = fromProtoTimestamp(change.document().update_time());
        for (int id : change.target_ids()) {
            if (TargetState* state = activeTarget(id)) {
                // The last message for a path wins: this replaces an earlier pending removal,
                // whose read time must go as well.
                state->pending[document.path] = document;
                state->pendingRemovedAt.erase(document.path);
            }
        }
        // A document change carries no read time, so these removals get no entry in removedAt.
        for (int id : change.removed_target_ids())
            recordRemoval(id, document.path, nullptr);
        break;
    }
    case v1::ListenResponse::kDocumentDelete: {
        const auto& deleted = response.document_delete();
        const QString path = database_.pathFromName(QString::fromStdString(deleted.document()));
        for (int id : deleted.removed_target_ids())
            recordRemoval(id, path, deleted.has_read_time() ? &deleted.read_time() : nullptr);
        break;
    }
    case v1::ListenResponse::kDocumentRemove: {
        const auto& removed = response.document_remove();
        const QString path = database_.pathFromName(QString::fromStdString(removed.document()));
        for (int id : removed.removed_target_ids())
            recordRemoval(id, path, removed.has_read_time() ? &removed.read_time() : nullptr);
        break;
    }
    case v1::ListenResponse::kFilter:
        handleExistenceFilter(response.filter(), &events);
        break;
    case v1::ListenResponse::RESPONSE_TYPE_NOT_SET:
        break;
    }
    return events;
}

void WatchAggregator::handleTargetChange(const v1::TargetChange& change, WatchEvents* events)
{
    using Type = v1::TargetChange;
    switch (change.target_change_type()) {
    case Type::ADD:
        for (int id : change.target_ids()) {
            auto it = targets_.find(id);
            // A surplus ADD must not take the count below 0, because targetsOf() lists a target
            // for a message without ids only when its count is exactly 0.
            if (it != targets_.end() && it->second.pendingAdds > 0)
                --it->second.pendingAdds;
        }
        break;
    case Type::REMOVE:
        // Without a cause this acknowledges our own remove_target; with one, the server dropped
        // the target (permission denied, an invalid query...) and its listener is over.
        if (change.has_cause() && change.cause().code() != 0) {
            for (int id : change.target_ids()) {
                // Nothing is erased for a target we had already forgotten, so it raises no error.
                if (targets_.erase(id) > 0)
                    events->errors.append(TargetError{id, errorFromStatus(change.cause())});
            }
        }
        return;
    case Type::CURRENT:
        for (int id : targetsOf(change.target_ids())) {
            TargetState& state = targets_[id];
            state.current = true;
            // Lets an empty result reach the listener: a query without matches has nothing
            // pending, and release() would otherwise return without a snapshot.
            state.releaseDue = true;
        }
        break;
    case Type::RESET:
        for (int id : targetsOf(change.target_ids()))
            markReset(targets_[id]);
        break;
    case Type::NO_CHANGE:
    default:
        break;
    }

    // Looked up after the switch, because an ADD may just have made its target active. The token
    // is stored before the read time is handled, since release() takes it over.
    const QList<int> named = targetsOf(change.target_ids());
    if (!change.resume_token().empty()) {
        for (int id : named)
            targets_[id].pendingResumeToken = bytes(change.resume_token());
    }
    // A read time says the named targets (all of them when none is named) are consistent at it.
    if (change.has_read_time()) {
        const Timestamp readTime = fromProtoTimestamp(change.read_time());
        for (int id : named)
            release(id, targets_[id], readTime, events);
    }
}

void WatchAggregator::handleExistenceFilter(const v1::ExistenceFilter& filter, WatchEvents* events)
{
    TargetState* state = activeTarget(filter.target_id());
    // The filter's count is compared with the set as it would be if released now, since the
    // pending changes have already been received.
    if (!state || countAfterPending(*state) == size_t(filter.count()))
        return;
    // Documents were removed while we could not hear about it (or added unseen): ask for the
    // whole set again.
    state->resumeToken.clear();
    // If this one stayed, release() could copy it back into resumeToken.
    state->pendingResumeToken.clear();
    markReset(*state);
    // Makes the target inactive at once, so that messages still arriving for the old listen are
    // ignored until an ADD comes in.
    ++state->pendingAdds;
    events->relisten.append(filter.target_id());
}

void WatchAggregator::recordRemoval(int targetId, const QString& path, const google::protobuf::Timestamp* readTime)
{
    TargetState* state = activeTarget(targetId);
    if (!state)
        return;
    // Recorded even if the target does not hold the path, so that the read time still reaches the
    // snapshot. Without a read time, an older one for the same path is erased.
    state->pending[path] = std::nullopt;
    if (readTime)
        state->pendingRemovedAt[path] = fromProtoTimestamp(*readTime);
    else
        state->pendingRemovedAt.erase(path);
}

// The released documents are kept, because release() compares the new set with them. Clearing
// current holds the next release back until the server says CURRENT again; a half-filled set would
// report the missing documents as removed.
void WatchAggregator::markReset(TargetState& state)
{
    state.pending.clear();
    state.pendingRemovedAt.clear();
    state.resetPending = true;
    state.current = false;
    state.releaseDue = false;
}

// With 5 released documents and a pending removal of a held path, a new path and an update of a
// held path, the result is 5 - 1 + 1 = 5. While a reset is pending the count starts at 0 and
// removals do not lower it.
size_t WatchAggregator::countAfterPending(const TargetState& state) const
{
    size_t count = state.resetPending ? 0 : state.documents.size();
    for (const auto& [path, change] : state.pending) {
        const bool known = !state.resetPending && state.documents.count(path) > 0;
        if (change && !known)
            ++count;
        else if (!change && known)
            --count;
    }
    return count;
}

void WatchAggregator::release(int targetId, TargetState& state, Timestamp readTime, WatchEvents* events)
{
    if (!state.current)
        return;  // not consistent yet: keep collecting, and keep the old resume token
    // A read time may come without a new token, and then the token we hold stays valid.
    if (!state.pendingResumeToken.isEmpty())
        state.resumeToken = state.pendingResumeToken;
    state.readTime = readTime;
    // With nothing to report, only the token and the read time move forward.
    if (!state.releaseDue && !state.resetPending && state.pending.empty())
        return;

    // Built beside the old set, which is still needed for the comparison below.
    std::map<QString, RemoteDocument> next = state.resetPending ? std::map<QString, RemoteDocument>{} : state.documents;
    for (auto& [path, change] : state.pending) {
        if (change)
            next[path] = *change;
        else
            next.erase(path);
    }
    TargetSnapshot snapshot;
    snapshot.targetId = targetId;
    snapshot.readTime = readTime;
    snapshot.resumeToken = state.resumeToken;
    // If a and b were released and the pending changes remove b and add c, next holds a and c:
    // changed gets c and removed gets b. After a reset that brings a back at the same version, a
    // is in documents but not in changed.
    for (const auto& [path, document] : next) {
        snapshot.documents.append(document);
        auto old = state.documents.find(path);
        if (old == state.documents.end() || !sameVersion(old->second, document))
            snapshot.changed.append(document);
    }
    for (const auto& [path, document] : state.documents) {
        if (next.count(path) == 0)
            snapshot.removed.append(path);
    }
    for (const auto& [path, removedAt] : state.pendingRemovedAt)
        snapshot.removedAt.insert(path, removedAt);
    state.documents = std::move(next);
    state.pending.clear();
    state.pendingRemovedAt.clear();
    state.resetPending = false;
    state.releaseDue = false;
    events->snapshots.append(std::move(snapshot));
}

}  // namespace firestore::remote
