#pragma once

#include "cloud/firestore/remote/call_registry.h"

#include <QFuture>
#include <QPromise>
#include <grpcpp/grpcpp.h>
#include <memory>
#include <vector>

// Unary and server-streaming calls on gRPC's callback API, completed through a QFuture, so that
// a coroutine on the UI thread can co_await them (QCoro resumes it on its own thread). The call
// state is shared between the caller and gRPC, so either may let go first.
namespace firestore::remote {

template <class Request, class Response>
struct RpcCall {
    std::shared_ptr<CallRegistry> registry;
    std::unique_ptr<grpc::ClientContext> context;
    Request request;
    Response response;               // unary calls
    std::vector<Response> responses;  // streaming calls, in arrival order
    QPromise<grpc::Status> promise;

    QFuture<grpc::Status> begin(std::shared_ptr<CallRegistry> calls, std::unique_ptr<grpc::ClientContext> callContext)
    {
        registry = std::move(calls);
        context = std::move(callContext);
        registry->started(context.get());
        promise.start();
        return promise.future();
    }

    // Called by gRPC when the call is over. The call's gRPC resources go first, so that nothing
    // of gRPC is still being released on its thread once the caller has the result (and may
    // destroy the client, or end the process).
    void finish(const grpc::Status& status)
    {
        registry->finished(context.get());
        context.reset();
        promise.addResult(status);
        promise.finish();
    }
};

// Collects every message of a server-streaming call, then completes the call's future.
template <class Request, class Response>
class CollectingReader final : public grpc::ClientReadReactor<Response> {
public:
    explicit CollectingReader(std::shared_ptr<RpcCall<Request, Response>> call) : call_(std::move(call)) {}

    void start()
    {
        this->StartRead(&current_);
        this->StartCall();
    }

    void OnReadDone(bool ok) override
    {
        if (!ok)
            return;
        call_->responses.push_back(std::move(current_));
        current_.Clear();
        this->StartRead(&current_);
    }

    void OnDone(const grpc::Status& status) override
    {
        const grpc::Status result = status;
        auto call = std::move(call_);
        delete this;
        call->finish(result);
    }

private:
    std::shared_ptr<RpcCall<Request, Response>> call_;
    Response current_;
};

}  // namespace firestore::remote
