#pragma once

#include <grpcpp/client_context.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace firestore::remote {

// The calls of one client that gRPC has not finished yet. The client cancels them and waits for
// them when it is destroyed, so that no gRPC work of it is left running afterwards (gRPC's
// threads finishing a call while the process exits crash it).
class CallRegistry {
public:
    void started(grpc::ClientContext* context)
    {
        std::lock_guard lock(mutex_);
        live_.insert(context);
    }

    // Called by gRPC's thread when the call is over, before the context is destroyed.
    void finished(grpc::ClientContext* context)
    {
        std::lock_guard lock(mutex_);
        live_.erase(context);
        if (live_.empty())
            idle_.notify_all();
    }

    // Cancelled calls end at once (gRPC finishes them locally), so the limit is only a safety net.
    void cancelAllAndWait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        for (grpc::ClientContext* context : live_)
            context->TryCancel();
        idle_.wait_for(lock, limit, [this] { return live_.empty(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::set<grpc::ClientContext*> live_;
};

}  // namespace firestore::remote
