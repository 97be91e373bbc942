/*
 * Keeps callbacks and suspended coroutines in one list inside a shared state, which complete()
 * empties and runs.
 */
#include "app/widgets/route_result.h"

#include <QCoreApplication>
#include <QTimer>

RouteResult::RouteResult() : state_(std::make_shared<State>()) {}

bool RouteResult::isDone() const
{
    return state_->done;
}

QVariant RouteResult::value() const
{
    return state_->value;
}

const RouteResult& RouteResult::then(std::function<void(const QVariant&)> callback) const
{
    if (!callback)
        return *this;
    if (state_->done)
        callback(state_->value);
    else
        state_->waiters.push_back(std::move(callback));
    return *this;
}

void RouteResult::await_suspend(std::coroutine_handle<> waiter) const
{
    state_->waiters.push_back([waiter](const QVariant&) { waiter.resume(); });
}

void RouteResult::complete(const QVariant& value, bool deferred) const
{
    if (state_->done)
        return;
    // The state is final and the list detached before a waiter runs, so then() called from a
    // waiter runs at once and a nested complete() returns early.
    state_->done = true;
    state_->value = value;
    auto waiters = std::move(state_->waiters);
    state_->waiters.clear();
    if (waiters.empty())
        return;
    // Holding the state keeps the value alive for a deferred run even if the RouteResult copies
    // are gone.
    auto run = [state = state_, waiters = std::move(waiters)]() {
        for (const auto& waiter : waiters)
            waiter(state->value);
    };
    if (deferred && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), run);
    else
        run();
}
