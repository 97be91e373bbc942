#include "cloud/firestore/event_manager.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/query_engine.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace firestore {

namespace {

// More changed documents than this and a query's result is read again whole: patching moves the
// rest of the result once per document.
constexpr qsizetype kMostPatched = 64;

}  // namespace

struct EventManager::Listener {
    bool isQuery = false;
    QString documentPath;  // a document listener's document
    QuerySpec query;
    QString collectionPath;  // a collection query's collection
    std::unique_ptr<QueryMatcher> matcher;  // a query's filters and order
    DocumentCallback onDocument;
    QueryCallback onQuery;
    Error error;  // reported once instead of a result
    EventManager::FromCache fromCache;
    EventManager::Admits admits;  // which documents a query's result may hold (all when not set)

    bool active = true;
    bool dirty = true;  // the first result is due
    // A query's result is patched from the last one with the documents changed since, unless
    // it must be read whole: the first time, after a change that names no documents, or with a
    // limit (a document leaving the result lets another one in).
    bool readWhole = true;
    QSet<QString> changedPaths;
    bool delivered = false;
    bool lastFromCache = false;
    QByteArray lastDocument;  // a document listener's last delivered data (encoded), if it existed
    bool lastExisted = false;
    // A query's last delivered result in query order, kept and changed in place, with the data
    // of each document by path (to find it in the order) and how many wait for the server.
    QList<DocumentSnapshot> result;
    QHash<QString, Document> resultData;
    qsizetype pendingCount = 0;

    bool concerns(const QString& documentPath, const QString& parentPath) const
    {
        if (!isQuery)
            return documentPath == this->documentPath;
        if (!query.allDescendants)
            return parentPath == collectionPath;
        if (paths::lastSegment(parentPath) != query.collectionId)
            return false;
        return query.parentPath.isEmpty() || documentPath.startsWith(query.parentPath + QLatin1Char('/'));
    }
};

EventManager::EventManager(DocumentView* view, QObject* parent) : QObject(parent), view_(view) {}

EventManager::~EventManager()
{
    for (const auto& listener : listeners_)
        listener->active = false;
}

ListenerRegistration EventManager::listenDocument(const QString& path, DocumentCallback callback, Error error, FromCache fromCache)
{
    auto listener = std::make_shared<Listener>();
    listener->documentPath = path;
    listener->onDocument = std::move(callback);
    listener->error = std::move(error);
    listener->fromCache = std::move(fromCache);
    return add(std::move(listener));
}

ListenerRegistration EventManager::listenQuery(const QuerySpec& query, QueryCallback callback, Error error, FromCache fromCache,
                                               Admits admits)
{
    auto listener = std::make_shared<Listener>();
    listener->isQuery = true;
    listener->query = query;
    listener->collectionPath = paths::join(query.parentPath, query.collectionId);
    listener->matcher = std::make_unique<QueryMatcher>(query);
    listener->onQuery = std::move(callback);
    listener->error = std::move(error);
    listener->fromCache = std::move(fromCache);
    listener->admits = std::move(admits);
    return add(std::move(listener));
}

ListenerRegistration EventManager::add(std::shared_ptr<Listener> listener)
{
    std::weak_ptr<Listener> weak = listener;
    listeners_.push_back(std::move(listener));
    scheduleDelivery();
    QPointer<EventManager> self(this);
    return ListenerRegistration([weak, self] {
        if (auto listener = weak.lock()) {
            listener->active = false;
            if (self)
                self->remove(listener.get());
        }
    });
}

void EventManager::remove(const Listener* listener)
{
    std::erase_if(listeners_, [listener](const auto& l) { return l.get() == listener; });
}

void EventManager::documentsChanged(const QStringList& documentPaths)
{
    bool any = false;
    QSet<QString> seen;
    for (const QString& path : documentPaths) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        const QString parent = paths::parent(path);
        for (const auto& listener : listeners_) {
            if (!listener->concerns(path, parent))
                continue;
            if (listener->isQuery && !listener->readWhole)
                listener->changedPaths.insert(path);
            if (!listener->dirty) {
                listener->dirty = true;
                any = true;
            }
        }
    }
    if (any)
        scheduleDelivery();
}

void EventManager::everythingChanged()
{
    for (const auto& listener : listeners_) {
        listener->dirty = true;
        listener->readWhole = true;
        listener->changedPaths.clear();
    }
    if (!listeners_.empty())
        scheduleDelivery();
}

void EventManager::scheduleDelivery()
{
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(this, &EventManager::deliver, Qt::QueuedConnection);
}

void EventManager::deliver()
{
    deliveryScheduled_ = false;
    // The copy keeps every listener alive while callbacks add or remove listeners.
    const auto listeners = listeners_;
    QPointer<EventManager> self(this);
    for (const auto& listener : listeners) {
        if (!listener->active || !listener->dirty)
            continue;
        listener->dirty = false;
        refresh(*listener);
        if (!self)
            return;  // a callback destroyed the store
    }
}

void EventManager::fail(Listener& listener, const Error& error)
{
    // A failed listener reports once and ends, as the database's listeners do.
    listener.active = false;
    remove(&listener);
    if (listener.isQuery)
        listener.onQuery(QuerySnapshot{}, error);
    else
        listener.onDocument(DocumentSnapshot{listener.documentPath, false, {}, {}, {}}, error);
}

void EventManager::refresh(Listener& listener)
{
    if (!listener.error.ok())
        fail(listener, listener.error);
    else if (listener.isQuery)
        refreshQuery(listener);
    else
        refreshDocument(listener);
}

void EventManager::refreshDocument(Listener& listener)
{
    Result<std::optional<StoredDocument>> read = view_->readDocument(listener.documentPath);
    if (!read.ok()) {
        fail(listener, read.error);
        return;
    }
    const bool exists = read.value.has_value();
    const QByteArray encoded = exists ? read.value->encoded : QByteArray();
    const bool fromCache = listener.fromCache && listener.fromCache();
    if (listener.delivered && exists == listener.lastExisted && encoded == listener.lastDocument &&
        fromCache == listener.lastFromCache)
        return;
    listener.delivered = true;
    listener.lastExisted = exists;
    listener.lastDocument = encoded;
    listener.lastFromCache = fromCache;

    const SnapshotMetadata metadata{fromCache, view_->hasPendingWrites(listener.documentPath)};
    DocumentSnapshot snapshot{listener.documentPath, exists, {}, metadata, {}};
    if (exists) {
        snapshot.data = std::move(read.value->data);
        snapshot.contentTag = encoded;
        snapshot.updateTime = Timestamp{read.value->updateTimeMicros};
    }
    listener.onDocument(snapshot, Error{});
}

void EventManager::refreshQuery(Listener& listener)
{
    const QSet<QString> changed = std::exchange(listener.changedPaths, {});
    const bool whole = listener.readWhole || listener.query.limit >= 0 || listener.admits;
    listener.readWhole = true;  // until this read succeeds
    const bool fromCache = listener.fromCache && listener.fromCache();

    if (!whole && changed.size() <= kMostPatched) {
        Result<QList<DocumentChange>> patched = patchResult(listener, changed, fromCache);
        if (!patched.ok()) {
            fail(listener, patched.error);
            return;
        }
        listener.readWhole = false;
        if (patched.value.isEmpty() && fromCache == listener.lastFromCache)
            return;
        deliverQuery(listener, true, std::move(patched.value), fromCache);
        return;
    }

    Result<QList<StoredDocument>> read = readResult(listener, changed, whole);
    if (!read.ok()) {
        fail(listener, read.error);
        return;
    }
    listener.readWhole = false;
    const QList<StoredDocument>& documents = read.value;
    bool same = listener.delivered && fromCache == listener.lastFromCache && documents.size() == listener.result.size();
    for (qsizetype i = 0; same && i < documents.size(); ++i)
        same = documents.at(i).path == listener.result.at(i).path && documents.at(i).encoded == listener.result.at(i).contentTag;
    if (!same) {
        listener.resultData.clear();
        listener.resultData.reserve(documents.size());
        for (const StoredDocument& document : documents)
            listener.resultData.insert(document.path, document.data);
    }
    QList<DocumentSnapshot> result;
    result.reserve(documents.size());
    listener.pendingCount = 0;
    for (const StoredDocument& document : documents) {
        const SnapshotMetadata metadata{fromCache, view_->hasPendingWrites(document.path)};
        listener.pendingCount += metadata.hasPendingWrites ? 1 : 0;
        result.append(
            DocumentSnapshot{document.path, true, document.data, metadata, document.encoded, Timestamp{document.updateTimeMicros}});
    }
    listener.result = std::move(result);
    if (!same)
        deliverQuery(listener, false, {}, fromCache);
}

Result<QList<StoredDocument>> EventManager::readResult(Listener& listener, const QSet<QString>& changed, bool whole)
{
    QList<StoredDocument> documents;
    if (whole) {
        Result<QList<StoredDocument>> read = view_->readCollection(listener.query);
        if (!read.ok())
            return read;
        documents = std::move(read.value);
        if (listener.admits)
            documents.removeIf([&listener](const StoredDocument& document) { return !listener.admits(document); });
    } else {
        // Only the changed documents are read again; the rest of the last result stands.
        documents.reserve(listener.result.size() + changed.size());
        for (const DocumentSnapshot& held : std::as_const(listener.result)) {
            if (!changed.contains(held.path))
                documents.append(StoredDocument{held.path, held.data, held.contentTag, 0});
        }
        for (const QString& path : changed) {
            Result<std::optional<StoredDocument>> read = view_->readDocument(path);
            if (!read.ok())
                return {{}, read.error};
            if (read.value)
                documents.append(std::move(*read.value));
        }
    }
    return {QueryEngine::run(listener.query, std::move(documents)), {}};
}

Result<QList<DocumentChange>> EventManager::patchResult(Listener& listener, const QSet<QString>& changed, bool fromCache)
{
    QList<DocumentSnapshot>& result = listener.result;
    const QueryMatcher& matcher = *listener.matcher;
    const auto before = [&matcher](const DocumentSnapshot& a, const DocumentSnapshot& b) {
        return matcher.before(a.path, a.data, b.path, b.data);
    };
    if (fromCache != listener.lastFromCache) {
        for (DocumentSnapshot& held : result)
            held.metadata.fromCache = fromCache;
    }
    // In path order, so that the same changes always come in the same order.
    QStringList paths(changed.cbegin(), changed.cend());
    std::sort(paths.begin(), paths.end());
    QList<DocumentChange> changes;
    for (const QString& path : std::as_const(paths)) {
        Result<std::optional<StoredDocument>> read = view_->readDocument(path);
        if (!read.ok())
            return {{}, read.error};
        const bool belongs = read.value && matcher.matches(read.value->data);
        const bool pending = belongs && view_->hasPendingWrites(path);

        // Where the document stands now: its place in the order, by the data it was put there with.
        qsizetype oldIndex = -1;
        if (const auto held = listener.resultData.constFind(path); held != listener.resultData.cend()) {
            const DocumentSnapshot probe{path, true, *held, {}, {}};
            oldIndex = std::lower_bound(result.cbegin(), result.cend(), probe, before) - result.cbegin();
            if (oldIndex >= result.size() || result.at(oldIndex).path != path) {
                const auto found = std::find_if(result.cbegin(), result.cend(),
                                                [&path](const DocumentSnapshot& d) { return d.path == path; });
                oldIndex = found == result.cend() ? -1 : found - result.cbegin();
            }
        }
        if (oldIndex >= 0 && belongs && result.at(oldIndex).contentTag == read.value->encoded) {
            // The same data: at most whether it waits for the server changed.
            DocumentSnapshot& held = result[oldIndex];
            listener.pendingCount += (pending ? 1 : 0) - (held.metadata.hasPendingWrites ? 1 : 0);
            held.metadata.hasPendingWrites = pending;
            continue;
        }
        if (oldIndex < 0 && !belongs)
            continue;

        DocumentChange change;
        change.oldIndex = oldIndex;
        if (oldIndex >= 0) {
            change.document = result.at(oldIndex);
            listener.pendingCount -= change.document.metadata.hasPendingWrites ? 1 : 0;
            result.remove(oldIndex);
            listener.resultData.remove(path);
        }
        if (belongs) {
            change.document = DocumentSnapshot{path, true, read.value->data, {fromCache, pending}, read.value->encoded,
                                               Timestamp{read.value->updateTimeMicros}};
            change.newIndex = std::lower_bound(result.cbegin(), result.cend(), change.document, before) - result.cbegin();
            result.insert(change.newIndex, change.document);
            listener.resultData.insert(path, read.value->data);
            listener.pendingCount += pending ? 1 : 0;
        }
        change.type = oldIndex < 0 ? DocumentChange::Type::Added
                                   : (belongs ? DocumentChange::Type::Modified : DocumentChange::Type::Removed);
        changes.append(std::move(change));
    }
    return {std::move(changes), {}};
}

void EventManager::deliverQuery(Listener& listener, bool changesKnown, QList<DocumentChange> changes, bool fromCache)
{
    listener.delivered = true;
    listener.lastFromCache = fromCache;
    QuerySnapshot snapshot;
    snapshot.metadata = SnapshotMetadata{fromCache, listener.pendingCount > 0};
    snapshot.changesKnown = changesKnown;
    snapshot.changes = std::move(changes);
    // Shared with the snapshot only while the callback runs: the next patch finds the list
    // unshared again (a callback that keeps a copy only makes that patch copy it first).
    snapshot.documents = listener.result;
    listener.onQuery(snapshot, Error{});
}

}  // namespace firestore
