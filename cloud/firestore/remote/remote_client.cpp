#include "cloud/firestore/remote/remote_client.h"

#include "cloud/firestore/remote/listen_stream.h"
#include "cloud/firestore/remote/proto_query.h"
#include "cloud/firestore/remote/proto_values.h"
#include "cloud/firestore/remote/proto_writes.h"
#include "cloud/firestore/remote/remote_error.h"
#include "cloud/firestore/remote/rpc_calls.h"

#include <QHash>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <qcoro/qcorofuture.h>

namespace firestore::remote {

namespace {

std::shared_ptr<grpc::Channel> createChannel(const RemoteSettings& settings)
{
    grpc::ChannelArguments args;
    // (Not GRPC_ARG_MIN_RECONNECT_BACKOFF_MS: gRPC takes that as the time limit of a connection
    // attempt, and a short one fails against a busy server.)
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, settings.initialReconnectBackoffMs);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, settings.maxReconnectBackoffMs);
    if (!settings.useSsl) {
        // An emulator on this machine: never route it through a proxy from the environment.
        args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    }
    auto credentials = settings.useSsl ? grpc::SslCredentials(grpc::SslCredentialsOptions())
                                       : grpc::InsecureChannelCredentials();
    return grpc::CreateCustomChannel(settings.host.toStdString(), credentials, args);
}

// Channels live as long as the process and are shared by the clients of one server. gRPC's
// callback machinery is torn down with the last channel, and that teardown races with its own
// threads (an assertion in the completion queue's reference count aborts the process now and
// then); a channel that is never destroyed avoids it, and sharing one connection per server is
// what gRPC recommends anyway.
std::shared_ptr<grpc::Channel> sharedChannel(const RemoteSettings& settings)
{
    static std::mutex mutex;
    static auto* channels = new std::map<QString, std::shared_ptr<grpc::Channel>>();
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(settings.host)
                            .arg(settings.useSsl)
                            .arg(settings.initialReconnectBackoffMs)
                            .arg(settings.maxReconnectBackoffMs);
    std::lock_guard lock(mutex);
    auto& channel = (*channels)[key];
    if (!channel)
        channel = createChannel(settings);
    return channel;
}

// gRPC advances a connection attempt only while something polls the channel: a call under way or
// a watch of its state. A channel that is asked to connect with no call pending (the write queue
// waits for the connection before it sends) would otherwise be noticed by gRPC's backup poller
// only, every five seconds. A short-lived thread watches the state until the channel is ready or
// the watch time is over; asking again starts a new watch.
void watchWhileConnecting(const std::shared_ptr<grpc::Channel>& channel)
{
    static constexpr auto kWatchTime = std::chrono::seconds(5);
    // Never destroyed: a watching thread may outlive the end of the program.
    static auto* mutex = new std::mutex();
    static auto* watched = new std::set<grpc::Channel*>();
    {
        std::lock_guard lock(*mutex);
        if (!watched->insert(channel.get()).second)
            return;
    }
    std::thread([channel] {
        const auto end = std::chrono::system_clock::now() + kWatchTime;
        grpc_connectivity_state state = channel->GetState(false);
        while (state != GRPC_CHANNEL_READY && state != GRPC_CHANNEL_SHUTDOWN && std::chrono::system_clock::now() < end) {
            channel->WaitForStateChange(state, std::min(end, std::chrono::system_clock::now() + std::chrono::milliseconds(250)));
            state = channel->GetState(false);
        }
        std::lock_guard lock(*mutex);
        watched->erase(channel.get());
    }).detach();
}

RemoteDocument documentFromProto(const v1::Document& document, const DatabaseId& database)
{
    RemoteDocument result;
    result.path = database.pathFromName(QString::fromStdString(document.name()));
    result.exists = true;
    result.data = fromProtoFields(document.fields());
    result.createTime = fromProtoTimestamp(document.create_time());
    result.updateTime = fromProtoTimestamp(document.update_time());
    return result;
}

template <class T>
Result<T> failure(const Error& error)
{
    return Result<T>{T{}, error};
}

Error invalidArgument(const QString& message)
{
    return Error{ErrorCode::InvalidArgument, message};
}

}  // namespace

RemoteClient::RemoteClient(RemoteSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), calls_(std::make_shared<CallRegistry>()),
      aggregator_(settings_.database)
{
    registerValueTypes();
    channel_ = sharedChannel(settings_);
    stub_ = v1::Firestore::NewStub(channel_);
    nextDelayMs_ = backoff_.initialMs;
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &RemoteClient::openStream);
}

RemoteClient::~RemoteClient()
{
    delete stream_;  // cancels the call; its callbacks never run
    calls_->cancelAllAndWait(std::chrono::seconds(5));
}

void RemoteClient::setBackoff(Backoff backoff)
{
    backoff_ = backoff;
    nextDelayMs_ = backoff_.initialMs;
}

RemoteClient::Connection RemoteClient::connection(bool tryToConnect) const
{
    const grpc_connectivity_state state = channel_->GetState(tryToConnect);
    if (tryToConnect && state != GRPC_CHANNEL_READY)
        watchWhileConnecting(channel_);
    switch (state) {
    case GRPC_CHANNEL_READY:
        return Connection::Connected;
    case GRPC_CHANNEL_CONNECTING:
        return Connection::Connecting;
    case GRPC_CHANNEL_IDLE:
        return Connection::Idle;
    case GRPC_CHANNEL_TRANSIENT_FAILURE:
    case GRPC_CHANNEL_SHUTDOWN:
        break;
    }
    return Connection::Failing;
}

std::unique_ptr<grpc::ClientContext> RemoteClient::newContext(bool withDeadline) const
{
    auto context = std::make_unique<grpc::ClientContext>();
    // The service routes by this header; Listen is refused without it.
    context->AddMetadata("google-cloud-resource-prefix", settings_.database.databaseName().toStdString());
    if (tokenProvider_) {
        const QString token = tokenProvider_();
        if (!token.isEmpty())
            context->AddMetadata("authorization", "Bearer " + token.toStdString());
    }
    if (withDeadline)
        context->set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(settings_.callTimeoutMs));
    return context;
}

QCoro::Task<Result<CommitResult>> RemoteClient::commit(QList<Write> writes)
{
    auto call = std::make_shared<RpcCall<v1::CommitRequest, v1::CommitResponse>>();
    call->request.set_database(settings_.database.databaseName().toStdString());
    for (const Write& write : writes) {
        QString error;
        if (!toProtoWrite(write, settings_.database, call->request.add_writes(), &error))
            co_return failure<CommitResult>(invalidArgument(write.path + QStringLiteral(": ") + error));
    }
    QFuture<grpc::Status> future = call->begin(calls_, newContext(true));
    stub_->async()->Commit(call->context.get(), &call->request, &call->response,
                           [call](grpc::Status status) { call->finish(status); });
    const grpc::Status status = co_await future;
    if (!status.ok())
        co_return failure<CommitResult>(errorFromStatus(status));

    CommitResult result;
    result.commitTime = fromProtoTimestamp(call->response.commit_time());
    for (const v1::WriteResult& writeResult : call->response.write_results()) {
        result.updateTimes.append(writeResult.has_update_time() ? fromProtoTimestamp(writeResult.update_time())
                                                                : result.commitTime);
        QVariantList transformResults;
        for (const v1::Value& value : writeResult.transform_results())
            transformResults.append(fromProtoValue(value));
        result.transformResults.append(transformResults);
    }
    co_return Result<CommitResult>{result, {}};
}

QCoro::Task<Result<QList<RemoteDocument>>> RemoteClient::batchGet(QStringList paths)
{
    using Call = RpcCall<v1::BatchGetDocumentsRequest, v1::BatchGetDocumentsResponse>;
    if (paths.isEmpty())
        co_return Result<QList<RemoteDocument>>{};
    auto call = std::make_shared<Call>();
    call->request.set_database(settings_.database.databaseName().toStdString());
    for (const QString& path : paths)
        call->request.add_documents(settings_.database.documentName(path).toStdString());
    QFuture<grpc::Status> future = call->begin(calls_, newContext(true));
    auto* reader = new CollectingReader<v1::BatchGetDocumentsRequest, v1::BatchGetDocumentsResponse>(call);
    stub_->async()->BatchGetDocuments(call->context.get(), &call->request, reader);
    reader->start();
    // Nothing of the client is used after the wait: it may have been destroyed meanwhile.
    const DatabaseId database = settings_.database;
    const grpc::Status status = co_await future;
    if (!status.ok())
        co_return failure<QList<RemoteDocument>>(errorFromStatus(status));

    QHash<QString, RemoteDocument> byPath;
    for (const auto& response : call->responses) {
        RemoteDocument document;
        if (response.has_found()) {
            document = documentFromProto(response.found(), database);
        } else {
            document.path = database.pathFromName(QString::fromStdString(response.missing()));
        }
        document.readTime = fromProtoTimestamp(response.read_time());
        byPath.insert(document.path, document);
    }
    QList<RemoteDocument> documents;
    for (const QString& path : paths) {
        auto it = byPath.constFind(path);
        if (it == byPath.constEnd())
            co_return failure<QList<RemoteDocument>>(
                Error{ErrorCode::Internal, QStringLiteral("the server did not answer for ") + path});
        documents.append(*it);
    }
    co_return Result<QList<RemoteDocument>>{documents, {}};
}

QCoro::Task<Result<QueryResult>> RemoteClient::runQuery(QuerySpec query)
{
    using Call = RpcCall<v1::RunQueryRequest, v1::RunQueryResponse>;
    auto call = std::make_shared<Call>();
    v1::Target::QueryTarget target;
    QString error;
    if (!toProtoQuery(query, settings_.database, &target, &error))
        co_return failure<QueryResult>(invalidArgument(error));
    call->request.set_parent(target.parent());
    *call->request.mutable_structured_query() = target.structured_query();
    QFuture<grpc::Status> future = call->begin(calls_, newContext(true));
    auto* reader = new CollectingReader<v1::RunQueryRequest, v1::RunQueryResponse>(call);
    stub_->async()->RunQuery(call->context.get(), &call->request, reader);
    reader->start();
    // Nothing of the client is used after the wait: it may have been destroyed meanwhile.
    const DatabaseId database = settings_.database;
    const grpc::Status status = co_await future;
    if (!status.ok())
        co_return failure<QueryResult>(errorFromStatus(status));

    QueryResult result;
    for (const auto& response : call->responses) {
        if (response.has_read_time())
            result.readTime = fromProtoTimestamp(response.read_time());
        if (response.has_document()) {
            RemoteDocument document = documentFromProto(response.document(), database);
            document.readTime = fromProtoTimestamp(response.read_time());
            result.documents.append(document);
        }
    }
    co_return Result<QueryResult>{result, {}};
}

ListenerRegistration RemoteClient::listenDocument(const QString& path, WatchCallback callback)
{
    v1::Target target;
    target.mutable_documents()->add_documents(settings_.database.documentName(path).toStdString());
    return addListener(std::move(target), std::move(callback));
}

ListenerRegistration RemoteClient::listenQuery(const QuerySpec& query, WatchCallback callback)
{
    v1::Target target;
    QString error;
    if (!toProtoQuery(query, settings_.database, target.mutable_query(), &error))
        return failLater(std::move(callback), invalidArgument(error));
    return addListener(std::move(target), std::move(callback));
}

// Reports the error from the event loop, never from inside the listen call, unless the
// registration is removed first.
ListenerRegistration RemoteClient::failLater(WatchCallback callback, Error error)
{
    auto alive = std::make_shared<bool>(true);
    QTimer::singleShot(0, this, [alive, callback = std::move(callback), error] {
        if (*alive)
            callback(TargetSnapshot{}, error);
    });
    return ListenerRegistration([alive] { *alive = false; });
}

ListenerRegistration RemoteClient::addListener(v1::Target target, WatchCallback callback)
{
    const int targetId = nextTargetId_++;
    listeners_[targetId] = Listener{std::move(target), std::move(callback)};
    if (stream_)
        writeAdd(targetId, aggregator_.recordAdd(targetId));
    else if (!reconnectTimer_.isActive())
        openStream();
    else
        aggregator_.recordAdd(targetId);  // created now; the reopened stream adds it
    QPointer<RemoteClient> self(this);
    return ListenerRegistration([self, targetId] {
        if (self)
            self->removeListener(targetId);
    });
}

void RemoteClient::removeListener(int targetId)
{
    if (listeners_.erase(targetId) == 0)
        return;
    aggregator_.remove(targetId);
    if (listeners_.empty()) {
        reconnectTimer_.stop();
        closeStream();
    } else if (stream_) {
        writeRemove(targetId);
    }
}

void RemoteClient::openStream()
{
    closeStream();
    aggregator_.restart();
    const int generation = ++streamGeneration_;
    stream_ = new ListenStream(
        stub_.get(), newContext(false), calls_,
        [this, generation](const v1::ListenResponse& response) {
            if (generation == streamGeneration_)
                handleResponse(response);
        },
        [this, generation](const Error& error) {
            if (generation == streamGeneration_)
                handleClose(error);
        },
        this);
    for (const auto& [targetId, listener] : listeners_)
        writeAdd(targetId, aggregator_.recordAdd(targetId));
}

void RemoteClient::closeStream()
{
    if (!stream_)
        return;
    ++streamGeneration_;
    // This may run inside one of the stream's own callbacks: let it return first.
    stream_->stop();
    stream_->deleteLater();
    stream_ = nullptr;
    setOnline(false);
}

void RemoteClient::writeAdd(int targetId, const QByteArray& resumeToken)
{
    auto it = listeners_.find(targetId);
    if (it == listeners_.end() || !stream_)
        return;
    v1::ListenRequest request;
    request.set_database(settings_.database.databaseName().toStdString());
    v1::Target* target = request.mutable_add_target();
    *target = it->second.target;
    target->set_target_id(targetId);
    if (!resumeToken.isEmpty())
        target->set_resume_token(resumeToken.toStdString());
    stream_->write(request);
}

void RemoteClient::writeRemove(int targetId)
{
    v1::ListenRequest request;
    request.set_database(settings_.database.databaseName().toStdString());
    request.set_remove_target(targetId);
    stream_->write(request);
}

void RemoteClient::handleResponse(const v1::ListenResponse& response)
{
    setOnline(true);
    nextDelayMs_ = backoff_.initialMs;  // the stream works: the next outage starts from the shortest delay
    const WatchEvents events = aggregator_.handle(response);
    for (int targetId : events.relisten) {
        writeRemove(targetId);
        writeAdd(targetId, {});
    }
    // A callback may remove any listener (or add one): look each one up when its turn comes.
    for (const TargetError& failed : events.errors) {
        auto it = listeners_.find(failed.targetId);
        if (it == listeners_.end())
            continue;
        WatchCallback callback = std::move(it->second.callback);
        listeners_.erase(it);
        callback(TargetSnapshot{}, failed.error);
    }
    for (const TargetSnapshot& snapshot : events.snapshots) {
        auto it = listeners_.find(snapshot.targetId);
        if (it == listeners_.end())
            continue;
        WatchCallback callback = it->second.callback;
        callback(snapshot, Error{});
    }
    if (listeners_.empty())
        closeStream();
}

void RemoteClient::handleClose(const Error& error)
{
    Q_UNUSED(error);  // every failure is retried; listeners keep what they have meanwhile
    closeStream();
    if (listeners_.empty())
        return;
    reconnectTimer_.start(nextDelayMs_);
    nextDelayMs_ = std::min(backoff_.maxMs, int(nextDelayMs_ * backoff_.factor));
}

void RemoteClient::setOnline(bool online)
{
    if (online_ == online)
        return;
    online_ = online;
    emit onlineChanged(online);
}

}  // namespace firestore::remote
