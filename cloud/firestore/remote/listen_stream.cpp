#include "cloud/firestore/remote/listen_stream.h"

#include "cloud/firestore/remote/call_registry.h"
#include "cloud/firestore/remote/remote_error.h"
#include "cloud/firestore/remote/ui_bridge.h"

#include <deque>
#include <mutex>

namespace firestore::remote {

namespace v1 = google::firestore::v1;

// The gRPC side of the call. It keeps itself alive until gRPC reports the end (OnDone), however
// early the stream object lets it go.
//
// gRPC frees its side of the call as soon as no operation is pending, even before OnDone runs:
// a write started then would use freed memory. So the call holds itself open (a hold) while
// writes may still come, and lets go only once it is closing and no write is in flight. At most
// one write is in flight; a failed read or write, or stop(), closes the call, which then ends
// through OnDone and the client's reconnect path (a message that cannot be parsed fails the
// read without ending the call on its own).
class ListenCall final : public grpc::ClientBidiReactor<v1::ListenRequest, v1::ListenResponse> {
public:
    ListenCall(std::unique_ptr<grpc::ClientContext> context, std::shared_ptr<CallRegistry> calls,
               std::shared_ptr<UiBridge> bridge, std::function<void(std::shared_ptr<v1::ListenResponse>)> deliver,
               std::function<void(Error)> close)
        : context_(std::move(context)), calls_(std::move(calls)), bridge_(std::move(bridge)),
          deliver_(std::move(deliver)), close_(std::move(close))
    {
        calls_->started(context_.get());
    }

    static std::shared_ptr<ListenCall> start(v1::Firestore::Stub* stub, std::shared_ptr<ListenCall> call)
    {
        call->self_ = call;
        stub->async()->Listen(call->context_.get(), call.get());
        call->AddHold();
        call->StartRead(&call->response_);
        call->StartCall();
        return call;
    }

    void write(const v1::ListenRequest& request)
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        queue_.push_back(request);
        if (!writing_) {
            writing_ = true;
            StartWrite(&queue_.front());
        }
    }

    // Ends the call from our side; OnDone follows.
    void close()
    {
        bool release = false;
        {
            std::lock_guard lock(mutex_);
            if (closing_)
                return;
            closing_ = true;
            release = !writing_ && !released_;
            released_ = released_ || release;
        }
        context_->TryCancel();
        if (release)
            RemoveHold();
    }

    void OnWriteDone(bool ok) override
    {
        bool release = false;
        bool failed = false;
        {
            std::lock_guard lock(mutex_);
            queue_.pop_front();
            if (ok && !closing_ && !queue_.empty()) {
                StartWrite(&queue_.front());
                return;
            }
            writing_ = false;
            failed = !ok && !closing_;
            release = closing_ && !released_;
            released_ = released_ || release;
        }
        if (failed)
            close();
        else if (release)
            RemoveHold();
    }

    void OnReadDone(bool ok) override
    {
        if (!ok) {
            close();  // the call is over or its message was unreadable: end it, OnDone reports
            return;
        }
        auto response = std::make_shared<v1::ListenResponse>(std::move(response_));
        response_.Clear();
        bridge_->post([deliver = deliver_, response] { deliver(response); });
        StartRead(&response_);
    }

    void OnDone(const grpc::Status& status) override
    {
        // Let go of ourselves before reporting, so that what gRPC still has to release here is not
        // racing with whatever the report sets off on the other thread.
        auto bridge = bridge_;
        auto calls = calls_;
        auto report = [close = close_, error = errorFromStatus(status)] { close(error); };
        calls->finished(context_.get());
        {
            auto self = std::move(self_);  // the stream object still holds the call until it is destroyed
        }
        bridge->post(std::move(report));
    }

private:
    std::unique_ptr<grpc::ClientContext> context_;
    std::shared_ptr<CallRegistry> calls_;
    std::shared_ptr<UiBridge> bridge_;
    std::function<void(std::shared_ptr<v1::ListenResponse>)> deliver_;
    std::function<void(Error)> close_;
    std::shared_ptr<ListenCall> self_;
    v1::ListenResponse response_;
    std::mutex mutex_;
    std::deque<v1::ListenRequest> queue_;
    bool writing_ = false;   // a write is in flight
    bool closing_ = false;   // no more writes start
    bool released_ = false;  // the hold that keeps the call open is given back
};

ListenStream::ListenStream(v1::Firestore::Stub* stub, std::unique_ptr<grpc::ClientContext> context,
                           std::shared_ptr<CallRegistry> calls, ResponseHandler onResponse, CloseHandler onClose, QObject* parent)
    : QObject(parent), bridge_(std::make_shared<UiBridge>(this)), onResponse_(std::move(onResponse)),
      onClose_(std::move(onClose))
{
    // The lambdas run on this object's thread, only while it exists (see UiBridge).
    auto deliver = [this](std::shared_ptr<v1::ListenResponse> response) { onResponse_(*response); };
    auto close = [this](Error error) { onClose_(error); };
    call_ = ListenCall::start(stub, std::make_shared<ListenCall>(std::move(context), std::move(calls), bridge_, deliver, close));
}

ListenStream::~ListenStream()
{
    stop();
}

void ListenStream::stop()
{
    bridge_->detach();
    call_->close();
}

void ListenStream::write(const v1::ListenRequest& request)
{
    call_->write(request);
}

}  // namespace firestore::remote
