#include "cloud/firestore/event_manager.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/query_engine.h"

#include <QPointer>
#include <QSet>

namespace firestore {

struct EventManager::Listener {
    bool isQuery = false;
    QString documentPath;  // a document listener's document
    QuerySpec query;
    QString collectionPath;  // a collection query's collection
    DocumentCallback onDocument;
    QueryCallback onQuery;
    Error error;  // reported once instead of a result
    EventManager::FromCache fromCache;

    bool active = true;
    bool dirty = true;  // the first result is due
    // A query's result is patched from the last one with the documents changed since, unless
    // it must be read whole: the first time, after a change that names no documents, or with a
    // limit (a document leaving the result lets another one in).
    bool readWhole = true;
    QSet<QString> changedPaths;
    QList<StoredDocument> lastResult;
    bool delivered = false;
    QStringList lastPaths;  // the last delivered result: paths and encoded data
    QList<QByteArray> lastData;
    bool lastFromCache = false;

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

ListenerRegistration EventManager::listenQuery(const QuerySpec& query, QueryCallback callback, Error error, FromCache fromCache)
{
    auto listener = std::make_shared<Listener>();
    listener->isQuery = true;
    listener->query = query;
    listener->collectionPath = paths::join(query.parentPath, query.collectionId);
    listener->onQuery = std::move(callback);
    listener->error = std::move(error);
    listener->fromCache = std::move(fromCache);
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

Result<QList<StoredDocument>> EventManager::queryResult(Listener& listener)
{
    const bool readWhole = listener.readWhole || listener.query.limit >= 0;
    const QSet<QString> changed = std::exchange(listener.changedPaths, {});
    listener.readWhole = true;  // until this read succeeds
    QList<StoredDocument> documents;
    if (readWhole) {
        Result<QList<StoredDocument>> read = view_->readCollection(listener.query);
        if (!read.ok())
            return read;
        documents = std::move(read.value);
    } else {
        // Only the changed documents are read again; the rest of the last result stands.
        documents.reserve(listener.lastResult.size() + changed.size());
        for (const StoredDocument& document : std::as_const(listener.lastResult)) {
            if (!changed.contains(document.path))
                documents.append(document);
        }
        for (const QString& path : changed) {
            Result<std::optional<StoredDocument>> read = view_->readDocument(path);
            if (!read.ok())
                return {{}, read.error};
            if (read.value)
                documents.append(std::move(*read.value));
        }
    }
    documents = QueryEngine::run(listener.query, std::move(documents));
    listener.lastResult = documents;
    listener.readWhole = false;
    return {std::move(documents), {}};
}

void EventManager::refresh(Listener& listener)
{
    Error error = listener.error;
    QList<StoredDocument> documents;
    if (error.ok()) {
        if (listener.isQuery) {
            Result<QList<StoredDocument>> read = queryResult(listener);
            error = read.error;
            documents = std::move(read.value);
        } else {
            Result<std::optional<StoredDocument>> read = view_->readDocument(listener.documentPath);
            error = read.error;
            if (read.value)
                documents.append(std::move(*read.value));
        }
    }
    if (!error.ok()) {
        // A failed listener reports once and ends, as the database's listeners do.
        listener.active = false;
        remove(&listener);
        if (listener.isQuery)
            listener.onQuery(QuerySnapshot{}, error);
        else
            listener.onDocument(DocumentSnapshot{listener.documentPath, false, {}, {}, {}}, error);
        return;
    }

    QStringList paths;
    QList<QByteArray> data;
    paths.reserve(documents.size());
    data.reserve(documents.size());
    for (const StoredDocument& document : documents) {
        paths.append(document.path);
        data.append(document.encoded);
    }
    const bool fromCache = listener.fromCache && listener.fromCache();
    if (listener.delivered && paths == listener.lastPaths && data == listener.lastData && fromCache == listener.lastFromCache)
        return;
    listener.delivered = true;
    listener.lastPaths = std::move(paths);
    listener.lastData = std::move(data);
    listener.lastFromCache = fromCache;

    if (!listener.isQuery) {
        const SnapshotMetadata metadata{fromCache, view_->hasPendingWrites(listener.documentPath)};
        DocumentSnapshot snapshot{listener.documentPath, !documents.isEmpty(), {}, metadata, {}};
        if (snapshot.exists) {
            snapshot.data = std::move(documents.first().data);
            snapshot.contentTag = documents.first().encoded;
        }
        listener.onDocument(snapshot, Error{});
        return;
    }
    QuerySnapshot snapshot;
    snapshot.metadata.fromCache = fromCache;
    snapshot.documents.reserve(documents.size());
    for (const StoredDocument& document : std::as_const(documents)) {
        const SnapshotMetadata metadata{fromCache, view_->hasPendingWrites(document.path)};
        snapshot.metadata.hasPendingWrites = snapshot.metadata.hasPendingWrites || metadata.hasPendingWrites;
        snapshot.documents.append(DocumentSnapshot{document.path, true, document.data, metadata, document.encoded});
    }
    listener.onQuery(snapshot, Error{});
}

}  // namespace firestore
