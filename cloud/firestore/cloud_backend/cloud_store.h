#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/remote/remote_settings.h"

#include <QHash>
#include <QObject>
#include <QPromise>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace firestore {

class EventManager;
class LocalStore;

namespace remote {
class RemoteClient;
struct CommitResult;
struct TargetSnapshot;
struct RemoteDocument;
}  // namespace remote

namespace cloud {
class MutationQueue;
class OverlayView;
class RemoteCache;
struct PendingBatch;
}  // namespace cloud

// The document database in cloud mode: Cloud Firestore (or its emulator) with a local SQLite
// file that is both the offline cache and the durable queue of writes not yet acknowledged.
//
// Writes apply to the local view at once (listeners see them with hasPendingWrites) and are
// queued in the file, then sent with Commit one batch at a time, in order. An acknowledged batch
// leaves the queue and its documents' server versions go to the cache; a batch the server
// refuses for good is dropped, so the view shows the server's version again, and its error goes
// to the caller. Other failures keep the batch and retry with a growing delay; when the failure
// was that the server could not be reached, the next call that reaches it (the Listen stream
// answering again, a read) ends the delay, so writes made during an outage go out at once.
//
// Exactly once: a batch is sent only while the channel is connected; one sent without an answer
// (or in flight when the program stopped) is in doubt. Before it is sent again, a batch in doubt
// that holds no increment and no create (re-applying it changes nothing) is simply resent. Any
// other carries a marker document that its Commit creates create-only (batch_marker.h): the
// batch was applied exactly when the marker exists on the server, so it is then acknowledged,
// otherwise resent; a resend of one that did land is refused by the server on the marker as a
// whole. Increments count exactly once, whatever other clients wrote meanwhile. Markers of
// acknowledged batches are deleted in Commits of their own when the queue is idle.
//
// Reads go to the server when it can be reached (and refresh the cache), otherwise to the
// cache (metadata fromCache). Each listener has a Listen target of its own on the client's one
// stream; its first snapshot comes from the cache (fromCache), then the server's result once the
// target is current, then every change. Listen events that arrive while a Commit is under way
// wait for its answer, so a server version that already holds a pending batch is never shown
// with that batch applied again.
//
// Lives on the thread that opened it (the UI thread); callbacks run there.
class CloudStore : public QObject, public DocumentStore {
public:
    struct Options {
        // Delays between attempts to send a batch that failed without a final answer.
        int retryInitialMs = 1000;
        double retryFactor = 2.0;
        int retryMaxMs = 60000;
        // How often the channel is checked while waiting for it to connect.
        int connectCheckMs = 100;
        // How long a read waits for the channel to connect before it answers from the cache.
        int readConnectWaitMs = 10000;
        // How long the queue stays idle before the markers of acknowledged batches are deleted.
        int sweepDelayMs = 2000;
    };

    // Opens (or creates) the cache file and connects to the server the settings name.
    // `tokenProvider` gives the signed-in user's ID token ("" when signed out); it is called on
    // every call and must not block (IdTokenCache bridges the asynchronous auth layer).
    static std::unique_ptr<CloudStore> open(const QString& cacheFile, remote::RemoteSettings settings,
                                            std::function<QString()> tokenProvider, Error* error);
    static std::unique_ptr<CloudStore> open(const QString& cacheFile, remote::RemoteSettings settings,
                                            std::function<QString()> tokenProvider, Options options, Error* error);
    ~CloudStore() override;

    QCoro::Task<Result<DocumentSnapshot>> getDocument(QString path) override;
    QCoro::Task<Result<QuerySnapshot>> runQuery(QuerySpec query) override;
    QCoro::Task<Error> commit(QList<Write> writes) override;
    ListenerRegistration listenDocument(QString path, DocumentCallback callback) override;
    ListenerRegistration listenQuery(QuerySpec query, QueryCallback callback) override;

    // Batches not yet acknowledged by the server.
    int pendingBatchCount() const;
    // True while the channel to the server is connected.
    bool isConnected() const;

    remote::RemoteClient& remoteClient() { return *remote_; }
    LocalStore& localStore() { return *local_; }

private:
    struct Listener;
    // A caller of commit() waiting for the server's answer.
    struct Waiter {
        QPromise<Error> promise;
        void finish(const Error& error)
        {
            promise.addResult(error);
            promise.finish();
        }
    };

    CloudStore(std::unique_ptr<LocalStore> local, std::unique_ptr<cloud::MutationQueue> queue, std::unique_ptr<cloud::RemoteCache> cache,
               remote::RemoteSettings settings, std::function<QString()> tokenProvider, Options options);

    // Reads.
    QCoro::Task<bool> waitForConnection();
    QCoro::Task<void> betweenCommits();
    Error checkLocally(const QList<Write>& writes);
    Result<DocumentSnapshot> viewDocument(const QString& path, bool fromCache);
    Result<QuerySnapshot> viewQuery(const QuerySpec& query, bool fromCache);

    // Listeners.
    ListenerRegistration registrationFor(const std::shared_ptr<Listener>& listener);
    static QString scopePath(const Listener& listener);
    void targetChanged(const std::weak_ptr<Listener>& listener, const remote::TargetSnapshot& snapshot, const Error& error);
    void applyTarget(Listener& listener, const remote::TargetSnapshot& snapshot);
    void failListener(const std::shared_ptr<Listener>& listener, const Error& error);
    void onlineChanged(bool online);
    bool heldByAnotherTarget(const Listener& except, const QString& path) const;

    // Remote documents.
    void applyRemote(const QList<remote::RemoteDocument>& documents, const QStringList& removed, Timestamp readTime,
                     const QHash<QString, Timestamp>& removedAt = {});
    QCoro::Task<void> refresh(QStringList paths);

    // The write pipeline.
    void pump();
    QCoro::Task<void> send(qint64 batchId);
    QCoro::Task<void> resolveInDoubt(qint64 batchId);
    QCoro::Task<void> settleByMarker(qint64 batchId, Error refusal);
    QCoro::Task<void> sweepMarkers();
    void finishBatch(qint64 batchId, const Error& error, const remote::CommitResult* result);
    void retryLater(bool serverUnreachable);
    void serverReached();
    void runDeferred();
    const cloud::PendingBatch* firstBatch() const;

    Options options_;
    std::unique_ptr<LocalStore> local_;
    std::unique_ptr<cloud::MutationQueue> queue_;
    std::unique_ptr<cloud::OverlayView> view_;
    std::unique_ptr<cloud::RemoteCache> cache_;
    std::unique_ptr<EventManager> events_;
    std::unique_ptr<remote::RemoteClient> remote_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    std::map<qint64, std::shared_ptr<Waiter>> waiters_;  // by batch id

    bool busy_ = false;  // a Commit (or the check of a batch in doubt) is under way
    QList<std::function<void()>> deferred_;  // remote events held back while busy_
    QList<std::shared_ptr<QPromise<void>>> idleWaiters_;  // reads waiting for busy_ to end
    QTimer pumpTimer_;  // connection checks and retry delays
    QTimer sweepTimer_;  // deletion of the markers of acknowledged batches
    bool sweeping_ = false;
    int retryDelayMs_ = 0;
    bool waitingForServer_ = false;  // the pump timer runs out a back-off after the server could not be reached
    std::shared_ptr<bool> alive_;  // read by coroutines that outlive the store
};

}  // namespace firestore
