#pragma once

#include <QVariant>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

// The result of a pushed page, a sheet or a dialog: complete once, when the page is popped or the
// modal closes (an invalid QVariant when dismissed without a value). Either co_await it inside a
// QCoro::Task, or hand it a callback with then(). Copies share one result.
class RouteResult {
public:
    RouteResult();

    bool isDone() const;
    // The value once done; invalid before.
    QVariant value() const;

    // Runs the callback with the value when the result completes, at once when it already has.
    const RouteResult& then(std::function<void(const QVariant&)> callback) const;

    // Completes the result and wakes every waiter in the order they came. Only the first call
    // counts. With `deferred`, waiters run from the event loop instead of from this call, for
    // completions that happen while widgets are being torn down.
    void complete(const QVariant& value, bool deferred = false) const;

    // co_await support.
    bool await_ready() const noexcept { return isDone(); }
    void await_suspend(std::coroutine_handle<> waiter) const;
    QVariant await_resume() const { return value(); }

private:
    struct State {
        bool done = false;
        QVariant value;
        std::vector<std::function<void(const QVariant&)>> waiters;
    };
    std::shared_ptr<State> state_;
};
