#pragma once

#include "cloud/firestore/api/error.h"

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <QObject>
#include <functional>
#include <memory>

// One bidirectional Listen call. gRPC runs it on its own threads; every response and the end of
// the call are handed to this object's thread (the UI thread) and reported through the
// callbacks there. Destroying the object cancels the call; no callback runs afterwards.
namespace firestore::remote {

class CallRegistry;
class UiBridge;
class ListenCall;

class ListenStream : public QObject {
    Q_OBJECT
public:
    using ResponseHandler = std::function<void(const google::firestore::v1::ListenResponse&)>;
    using CloseHandler = std::function<void(const Error&)>;

    // The context carries the call's headers; it must not have been used yet.
    ListenStream(google::firestore::v1::Firestore::Stub* stub, std::unique_ptr<grpc::ClientContext> context,
                 std::shared_ptr<CallRegistry> calls, ResponseHandler onResponse, CloseHandler onClose, QObject* parent = nullptr);
    ~ListenStream() override;

    // Queues a request; requests go out in order.
    void write(const google::firestore::v1::ListenRequest& request);
    // Cancels the call; no callback runs after this (destroying the object does the same).
    void stop();

private:
    std::shared_ptr<UiBridge> bridge_;
    std::shared_ptr<ListenCall> call_;
    ResponseHandler onResponse_;
    CloseHandler onClose_;
};

}  // namespace firestore::remote
