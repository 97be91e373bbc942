#include "cloud/firestore/cloud_backend/cloud_store.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/api/validation.h"
#include "cloud/firestore/cloud_backend/commit_outcome.h"
#include "cloud/firestore/cloud_backend/mutation_queue.h"
#include "cloud/firestore/cloud_backend/overlay_view.h"
#include "cloud/firestore/cloud_backend/remote_cache.h"
#include "cloud/firestore/event_manager.h"
#include "cloud/firestore/local_store.h"
#include "cloud/firestore/query_engine.h"
#include "cloud/firestore/remote/proto_writes.h"
#include "cloud/firestore/remote/remote_client.h"
#include "cloud/firestore/write_applier.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace firestore {

using remote::RemoteClient;

struct CloudStore::Listener {
    bool isQuery = false;
    QString documentPath;
    QuerySpec query;
    DocumentCallback onDocument;  // kept to report a failure of the server's target
    QueryCallback onQuery;
    ListenerRegistration local;   // the event manager's listener: snapshots of the local view
    ListenerRegistration remote;  // the server's Listen target
    bool active = true;
    bool synced = false;          // the target is current: snapshots are not from the cache alone
    QSet<QString> serverPaths;    // the documents of the target at its last snapshot
    Timestamp readTime;           // the time of that snapshot

    // What a synced limited query may show: the documents of the server's result, our pending
    // writes, and versions the server gave after that result (an acknowledged write of ours that
    // the target has not caught up with). A cached document that the server deleted or changed
    // while nothing listened, and that would slide into the window from the cache, is none of these.
    bool mayShow(const StoredDocument& document, const DocumentView& view) const
    {
        return !synced || serverPaths.contains(document.path) || view.hasPendingWrites(document.path) ||
               document.updateTimeMicros > readTime.micros;
    }
};

namespace {

Error closedError()
{
    return Error{ErrorCode::Unavailable, QStringLiteral("the document store was closed")};
}

}  // namespace

std::unique_ptr<CloudStore> CloudStore::open(const QString& cacheFile, remote::RemoteSettings settings,
                                             std::function<QString()> tokenProvider, Error* error)
{
    return open(cacheFile, std::move(settings), std::move(tokenProvider), Options{}, error);
}

std::unique_ptr<CloudStore> CloudStore::open(const QString& cacheFile, remote::RemoteSettings settings,
                                             std::function<QString()> tokenProvider, Options options, Error* error)
{
    registerValueTypes();
    Error openError;
    std::unique_ptr<LocalStore> local = LocalStore::open(cacheFile, &openError);
    std::unique_ptr<cloud::MutationQueue> queue;
    std::unique_ptr<cloud::RemoteCache> cache;
    if (local)
        queue = cloud::MutationQueue::load(local->connection(), &openError);
    if (queue)
        cache = cloud::RemoteCache::open(local.get(), &openError);
    if (!cache) {
        if (error)
            *error = openError;
        return nullptr;
    }
    return std::unique_ptr<CloudStore>(new CloudStore(std::move(local), std::move(queue), std::move(cache), std::move(settings),
                                                      std::move(tokenProvider), options));
}

CloudStore::CloudStore(std::unique_ptr<LocalStore> local, std::unique_ptr<cloud::MutationQueue> queue,
                       std::unique_ptr<cloud::RemoteCache> cache, remote::RemoteSettings settings,
                       std::function<QString()> tokenProvider, Options options)
    : options_(options), local_(std::move(local)), queue_(std::move(queue)), cache_(std::move(cache)),
      alive_(std::make_shared<bool>(true))
{
    view_ = std::make_unique<cloud::OverlayView>(local_.get(), queue_.get());
    events_ = std::make_unique<EventManager>(view_.get());
    remote_ = std::make_unique<RemoteClient>(std::move(settings));
    remote_->setTokenProvider(std::move(tokenProvider));
    QObject::connect(remote_.get(), &RemoteClient::onlineChanged, this, [this](bool online) { onlineChanged(online); });
    retryDelayMs_ = options_.retryInitialMs;
    pumpTimer_.setSingleShot(true);
    QObject::connect(&pumpTimer_, &QTimer::timeout, this, [this] { pump(); });
    sweepTimer_.setSingleShot(true);
    QObject::connect(&sweepTimer_, &QTimer::timeout, this, [this] { sweepMarkers(); });
    sweepTimer_.start(options_.sweepDelayMs);  // markers left by an earlier run
    // Batches queued before a restart go out as soon as the server can be reached.
    QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection);
}

// The alive flag goes down first, so a coroutine resumed from here on returns without touching the
// members being torn down.
CloudStore::~CloudStore()
{
    *alive_ = false;
    pumpTimer_.stop();
    sweepTimer_.stop();
    for (const auto& listener : listeners_) {
        listener->active = false;
        listener->remote.remove();
        listener->local.remove();
    }
    listeners_.clear();
    // Callers still waiting learn that the store closed; their writes stay queued in the file.
    for (auto& [batchId, waiter] : waiters_)
        waiter->finish(Error{ErrorCode::Unavailable,
                             QStringLiteral("the document store was closed before the server acknowledged the write; "
                                            "it stays queued and is sent when the store opens again")});
    waiters_.clear();
    // Without this, a read waiting in betweenCommits() would never resume; once it does, it sees
    // the alive flag down and reports the store as closed.
    for (const auto& waiter : idleWaiters_)
        waiter->finish();
    idleWaiters_.clear();
    deferred_.clear();
    // Target callbacks end up in events_, so the client that makes them goes before the event
    // manager.
    remote_.reset();
    events_.reset();
}

int CloudStore::pendingBatchCount() const
{
    return int(queue_->batches().size());
}

bool CloudStore::isConnected() const
{
    return remote_->connection() == RemoteClient::Connection::Connected;
}

// ---- Reads ----

QCoro::Task<bool> CloudStore::waitForConnection()
{
    // Counts the sleeps, not the time that really passed. With readConnectWaitMs 1000 and
    // connectCheckMs 300 it sleeps four times and gives up at waited = 1200. A failing connection
    // ends the wait at once, and so does the closing of the store, so false does not tell the
    // caller that the store still exists.
    auto alive = alive_;
    int waited = 0;
    for (;;) {
        const RemoteClient::Connection state = remote_->connection(true);
        if (state == RemoteClient::Connection::Connected)
            co_return true;
        if (state == RemoteClient::Connection::Failing || waited >= options_.readConnectWaitMs)
            co_return false;
        const int step = options_.connectCheckMs;
        co_await QCoro::sleepFor(std::chrono::milliseconds(step));
        if (!*alive)
            co_return false;
        waited += step;
    }
}

// Lets a read store its result only when no commit is under way. The destructor finishes the
// waiters too, so callers must test their alive flag after this returns.
QCoro::Task<void> CloudStore::betweenCommits()
{
    if (!busy_)
        co_return;
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    // Taken before the promise moves into the list; the coroutine keeps only the future.
    QFuture<void> future = waiter->future();
    idleWaiters_.append(std::move(waiter));
    co_await future;
}

Result<DocumentSnapshot> CloudStore::viewDocument(const QString& path, bool fromCache)
{
    Result<std::optional<StoredDocument>> read = view_->readDocument(path);
    if (!read.ok())
        return {{}, read.error};
    DocumentSnapshot snapshot{path, read.value.has_value(), {}, {fromCache, view_->hasPendingWrites(path)}, {}};
    if (read.value) {
        snapshot.data = std::move(read.value->data);
        snapshot.contentTag = read.value->encoded;
        snapshot.updateTime = Timestamp{read.value->updateTimeMicros};
    }
    return {std::move(snapshot), {}};
}

Result<QuerySnapshot> CloudStore::viewQuery(const QuerySpec& query, bool fromCache)
{
    Result<QList<StoredDocument>> read = view_->readCollection(query);
    if (!read.ok())
        return {{}, read.error};
    QuerySnapshot snapshot;
    snapshot.metadata.fromCache = fromCache;
    for (StoredDocument& document : QueryEngine::run(query, std::move(read.value))) {
        const SnapshotMetadata metadata{fromCache, view_->hasPendingWrites(document.path)};
        snapshot.metadata.hasPendingWrites = snapshot.metadata.hasPendingWrites || metadata.hasPendingWrites;
        snapshot.documents.append(DocumentSnapshot{std::move(document.path), true, std::move(document.data), metadata,
                                                   document.encoded, Timestamp{document.updateTimeMicros}});
    }
    return {std::move(snapshot), {}};
}

QCoro::Task<Result<DocumentSnapshot>> CloudStore::getDocument(QString path)
{
    if (Error e = paths::checkDocumentPath(path); !e.ok())
        co_return Result<DocumentSnapshot>{{}, e};
    auto alive = alive_;
    if (co_await waitForConnection()) {
        const QStringList wanted{path};
        Result<QList<remote::RemoteDocument>> result = co_await remote_->batchGet(wanted);
        if (!*alive)
            co_return Result<DocumentSnapshot>{{}, closedError()};
        if (result.ok()) {
            serverReached();
            co_await betweenCommits();
            if (!*alive)
                co_return Result<DocumentSnapshot>{{}, closedError()};
            applyRemote(result.value, {}, result.value.value(0).readTime);
            co_return viewDocument(path, false);
        }
        // A refusal is the answer; a lost connection falls back to the cache.
        if (cloud::commitOutcome(result.error) == cloud::CommitOutcome::Rejected)
            co_return Result<DocumentSnapshot>{{}, result.error};
    }
    if (!*alive)
        co_return Result<DocumentSnapshot>{{}, closedError()};
    Result<DocumentSnapshot> cached = viewDocument(path, true);
    // A document the cache does not hold is unknown offline, unless the server said it does not
    // exist (or a pending write of ours decides): a fresh register that cannot reach the server
    // must not conclude that its venue does not exist.
    if (cached.ok() && !cached.value.exists && !cached.value.metadata.hasPendingWrites && !cache_->isKnownMissing(path))
        co_return Result<DocumentSnapshot>{
            {}, Error{ErrorCode::Unavailable, QStringLiteral("%1 is not in the offline cache and the server cannot be reached").arg(path)}};
    co_return cached;
}

QCoro::Task<Result<QuerySnapshot>> CloudStore::runQuery(QuerySpec query)
{
    if (Error e = validateQuery(query); !e.ok())
        co_return Result<QuerySnapshot>{{}, e};
    auto alive = alive_;
    if (co_await waitForConnection()) {
        Result<remote::QueryResult> result = co_await remote_->runQuery(query);
        if (!*alive)
            co_return Result<QuerySnapshot>{{}, closedError()};
        if (result.ok()) {
            serverReached();
            co_await betweenCommits();
            if (!*alive)
                co_return Result<QuerySnapshot>{{}, closedError()};
            QStringList removed;
            for (const QString& path : cache_->missingFrom(query, result.value.documents).value) {
                if (!heldByAnotherTarget(Listener{}, path))
                    removed.append(path);
            }
            applyRemote(result.value.documents, removed, result.value.readTime);
            co_return viewQuery(query, false);
        }
        if (cloud::commitOutcome(result.error) == cloud::CommitOutcome::Rejected)
            co_return Result<QuerySnapshot>{{}, result.error};
    }
    if (!*alive)
        co_return Result<QuerySnapshot>{{}, closedError()};
    co_return viewQuery(query, true);
}

// ---- Remote documents ----

void CloudStore::applyRemote(const QList<remote::RemoteDocument>& documents, const QStringList& removed, Timestamp readTime,
                             const QHash<QString, Timestamp>& removedAt)
{
    Result<QStringList> changed = cache_->apply(documents, removed, readTime, removedAt);
    if (!changed.ok()) {
        qWarning("document cache: cannot store the server's documents: %s", qPrintable(changed.error.toString()));
        return;
    }
    if (!changed.value.isEmpty())
        events_->documentsChanged(changed.value);
}

QCoro::Task<void> CloudStore::refresh(QStringList paths)
{
    auto alive = alive_;
    Result<QList<remote::RemoteDocument>> result = co_await remote_->batchGet(paths);
    if (!*alive || !result.ok())
        co_return;  // the next listen event or read brings them
    serverReached();
    co_await betweenCommits();
    if (!*alive)
        co_return;
    applyRemote(result.value, {}, {});
}

// ---- Listeners ----

QString CloudStore::scopePath(const Listener& listener)
{
    // A path inside the listener's scope: marking it changed makes the listener read again.
    if (!listener.isQuery)
        return listener.documentPath;
    // Parent venues/v1 and collection tables give venues/v1/tables/~, which serves only as a name
    // inside the collection; no such document has to exist.
    return paths::join(paths::join(listener.query.parentPath, listener.query.collectionId), QStringLiteral("~"));
}

ListenerRegistration CloudStore::listenDocument(QString path, DocumentCallback callback)
{
    // A bad path still goes to the event manager, along with the error, but no server target is
    // opened and no Listener is kept.
    if (Error e = paths::checkDocumentPath(path); !e.ok())
        return events_->listenDocument(path, std::move(callback), e);
    auto listener = std::make_shared<Listener>();
    listener->documentPath = path;
    // A copy, because the callback itself is moved into the local listener below.
    listener->onDocument = callback;
    std::weak_ptr<Listener> weak = listener;
    // The function passed last tells the event manager whether a snapshot rests on the cache
    // alone: true until the target is synced, and also when the listener is gone.
    listener->local = events_->listenDocument(path, std::move(callback), {}, [weak] {
        auto l = weak.lock();
        return !l || !l->synced;
    });
    listener->remote = remote_->listenDocument(path, [this, weak](const remote::TargetSnapshot& snapshot, const Error& error) {
        targetChanged(weak, snapshot, error);
    });
    return registrationFor(listener);
}

ListenerRegistration CloudStore::listenQuery(QuerySpec query, QueryCallback callback)
{
    if (Error e = validateQuery(query); !e.ok())
        return events_->listenQuery(query, std::move(callback), e);
    auto listener = std::make_shared<Listener>();
    listener->isQuery = true;
    listener->query = query;
    listener->onQuery = callback;
    std::weak_ptr<Listener> weak = listener;
    EventManager::Admits admits;
    if (query.limit >= 0) {
        cloud::OverlayView* view = view_.get();
        admits = [weak, view](const StoredDocument& document) {
            auto l = weak.lock();
            return !l || l->mayShow(document, *view);
        };
    }
    listener->local = events_->listenQuery(
        query, std::move(callback), {},
        [weak] {
            auto l = weak.lock();
            return !l || !l->synced;
        },
        std::move(admits));
    listener->remote = remote_->listenQuery(query, [this, weak](const remote::TargetSnapshot& snapshot, const Error& error) {
        targetChanged(weak, snapshot, error);
    });
    return registrationFor(listener);
}

ListenerRegistration CloudStore::registrationFor(const std::shared_ptr<Listener>& listener)
{
    listeners_.push_back(listener);
    std::weak_ptr<Listener> weak = listener;
    // The caller may keep the registration longer than the store lives. The QPointer is null by
    // then, so the list is not touched.
    QPointer<CloudStore> self(this);
    return ListenerRegistration([weak, self] {
        // This reference keeps the listener alive to the end of the function, even after the erase
        // drops the store's own.
        auto l = weak.lock();
        if (!l)
            return;
        l->active = false;
        l->remote.remove();
        l->local.remove();
        if (self)
            std::erase(self->listeners_, l);
    });
}

void CloudStore::targetChanged(const std::weak_ptr<Listener>& weak, const remote::TargetSnapshot& snapshot, const Error& error)
{
    auto listener = weak.lock();
    if (!listener || !listener->active)
        return;
    // Failures are handled even during a commit, since they change the listeners but not the
    // cache.
    if (!error.ok()) {
        failListener(listener, error);
        return;
    }
    if (busy_) {
        // The snapshot is captured by value because the argument may not outlive this call. On the
        // later run the checks above apply again, so a listener removed meanwhile is skipped.
        deferred_.append([this, weak, snapshot] { targetChanged(weak, snapshot, Error{}); });
        return;
    }
    applyTarget(*listener, snapshot);
}

void CloudStore::applyTarget(Listener& listener, const remote::TargetSnapshot& snapshot)
{
    QSet<QString> serverPaths;
    for (const remote::RemoteDocument& document : snapshot.documents)
        serverPaths.insert(document.path);
    QList<remote::RemoteDocument> documents = listener.synced ? snapshot.changed : snapshot.documents;
    QStringList dropped;
    if (!listener.isQuery) {
        // A document target that holds nothing (or lost its document): the server has none. A
        // deletion the server named carries the time it saw it, and removes no version written
        // after that (such as one of our writes acknowledged meanwhile).
        if (serverPaths.isEmpty() && (!listener.synced || !snapshot.removed.isEmpty())) {
            remote::RemoteDocument gone;
            gone.path = listener.documentPath;
            gone.readTime = snapshot.removedAt.value(gone.path, snapshot.readTime);
            documents.append(gone);
        }
    } else {
        // A document leaving a query may just have stopped matching it: the cache drops it unless
        // another target still holds it, without taking it for deleted.
        for (const QString& path : snapshot.removed) {
            if (!heldByAnotherTarget(listener, path))
                dropped.append(path);
        }
        // The whole result is known now: cached documents of the scope that the server no longer
        // has were deleted or changed while this device was not listening. A limited result is
        // known whole at every snapshot: when its window moves, cached documents that rank before
        // its last one and are not in it are stale too.
        if (!listener.synced || listener.query.limit >= 0) {
            for (const QString& path : cache_->missingFrom(listener.query, snapshot.documents).value) {
                if (!dropped.contains(path) && !heldByAnotherTarget(listener, path))
                    dropped.append(path);
            }
        }
    }
    const bool windowMoved = listener.query.limit >= 0 && serverPaths != listener.serverPaths;
    listener.serverPaths = serverPaths;
    listener.readTime = snapshot.readTime;
    applyRemote(documents, dropped, snapshot.readTime, snapshot.removedAt);
    if (!listener.synced) {
        listener.synced = true;
        events_->documentsChanged({scopePath(listener)});
    } else if (windowMoved) {
        events_->documentsChanged({scopePath(listener)});  // what it may show changed
    }
}

// Compares listeners by address, so a second listener on the same query counts as another target.
// The paths are those of each target's last applied snapshot.
bool CloudStore::heldByAnotherTarget(const Listener& except, const QString& path) const
{
    for (const auto& listener : listeners_) {
        if (listener.get() != &except && listener->active && listener->serverPaths.contains(path))
            return true;
    }
    return false;
}

void CloudStore::failListener(const std::shared_ptr<Listener>& listener, const Error& error)
{
    // Everything is taken down before the callback runs, so a callback that starts a new listener
    // does not meet the failed one in the list. The caller's shared pointer keeps the object alive
    // until then.
    listener->active = false;
    listener->local.remove();
    listener->remote.remove();
    std::erase(listeners_, listener);
    if (listener->isQuery)
        listener->onQuery(QuerySnapshot{}, error);
    else
        listener->onDocument(DocumentSnapshot{listener->documentPath, false, {}, {}, {}}, error);
}

void CloudStore::onlineChanged(bool online)
{
    if (online) {
        serverReached();
        return;  // each target says when it is current again
    }
    QStringList scopes;
    for (const auto& listener : listeners_) {
        if (listener->synced) {
            listener->synced = false;
            scopes.append(scopePath(*listener));
        }
    }
    if (!scopes.isEmpty())
        events_->documentsChanged(scopes);
}

}  // namespace firestore
