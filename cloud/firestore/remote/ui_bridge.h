#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace firestore::remote {

// Hands work from gRPC's threads to the thread of a receiver object (the UI thread). Once the
// receiver detaches (it is about to be destroyed), posts are dropped; the lock makes "still
// attached" and "queued" one step, so nothing is queued to a receiver being destroyed. Work
// already queued to a destroyed receiver is discarded by Qt.
class UiBridge {
public:
    explicit UiBridge(QObject* receiver) : receiver_(receiver) {}

    void post(std::function<void()> work)
    {
        std::lock_guard lock(mutex_);
        if (receiver_)
            QMetaObject::invokeMethod(receiver_, std::move(work), Qt::QueuedConnection);
    }

    void detach()
    {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* receiver_;
};

}  // namespace firestore::remote
