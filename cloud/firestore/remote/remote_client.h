#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/remote/remote_document.h"
#include "cloud/firestore/remote/remote_settings.h"
#include "cloud/firestore/remote/watch_aggregator.h"

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

// The client of Cloud Firestore's gRPC API (or of its emulator): Commit, BatchGetDocuments,
// RunQuery, and one Listen stream that carries the targets of every listener.
//
// Lives on the UI thread: calls start from it, their results and every listener callback arrive
// on it. Every call carries the database's resource prefix header and, when the token provider
// gives one, the user's ID token.
//
// The Listen stream opens with the first listener and closes with the last. When it breaks, it
// is opened again after a growing delay and every target is added again with its resume token;
// listeners just see the changes they missed once the targets are consistent again.
namespace firestore::remote {

class CallRegistry;
class ListenStream;

class RemoteClient : public QObject {
    Q_OBJECT
public:
    using TokenProvider = std::function<QString()>;  // the current ID token, "" when signed out
    // One snapshot of the target whenever it reaches a consistent point; or, once, the error with
    // which the server dropped the target (the listener is over then).
    using WatchCallback = std::function<void(const TargetSnapshot&, const Error&)>;

    // Delays between attempts to open the Listen stream again.
    struct Backoff {
        int initialMs = 1000;
        double factor = 1.5;
        int maxMs = 60000;
    };

    explicit RemoteClient(RemoteSettings settings, QObject* parent = nullptr);
    ~RemoteClient() override;

    const DatabaseId& database() const { return settings_.database; }
    void setTokenProvider(TokenProvider provider) { tokenProvider_ = std::move(provider); }
    void setBackoff(Backoff backoff);

    // The writes as one atomic Commit.
    QCoro::Task<Result<CommitResult>> commit(QList<Write> writes);
    // The documents at the paths, in the given order; a missing one has exists == false.
    QCoro::Task<Result<QList<RemoteDocument>>> batchGet(QStringList paths);
    QCoro::Task<Result<QueryResult>> runQuery(QuerySpec query);

    ListenerRegistration listenDocument(const QString& path, WatchCallback callback);
    ListenerRegistration listenQuery(const QuerySpec& query, WatchCallback callback);

    // True while the Listen stream is open and the server has answered on it.
    bool isOnline() const { return online_; }
    // The state of the channel to the server. A call started while it is not Connected fails
    // without reaching the server (or waits for the connection); one started while it is may
    // have reached the server even when it fails. With tryToConnect an idle channel starts
    // connecting.
    enum class Connection { Idle, Connecting, Connected, Failing };
    Connection connection(bool tryToConnect = false) const;

signals:
    void onlineChanged(bool online);

private:
    struct Listener {
        google::firestore::v1::Target target;  // without id and resume token
        WatchCallback callback;
    };

    std::unique_ptr<grpc::ClientContext> newContext(bool withDeadline) const;
    ListenerRegistration addListener(google::firestore::v1::Target target, WatchCallback callback);
    ListenerRegistration failLater(WatchCallback callback, Error error);
    void removeListener(int targetId);
    void openStream();
    void closeStream();
    void writeAdd(int targetId, const QByteArray& resumeToken);
    void writeRemove(int targetId);
    void handleResponse(const google::firestore::v1::ListenResponse& response);
    void handleClose(const Error& error);
    void setOnline(bool online);

    RemoteSettings settings_;
    TokenProvider tokenProvider_;
    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<google::firestore::v1::Firestore::Stub> stub_;
    std::shared_ptr<CallRegistry> calls_;

    WatchAggregator aggregator_;
    std::map<int, Listener> listeners_;
    int nextTargetId_ = 1;
    ListenStream* stream_ = nullptr;
    int streamGeneration_ = 0;  // replies of an older stream are ignored
    bool online_ = false;
    Backoff backoff_;
    int nextDelayMs_ = 0;
    QTimer reconnectTimer_;
};

}  // namespace firestore::remote
