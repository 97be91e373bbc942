#pragma once

// Time limits of the sign-in flows and the one helper they wait with: a task raced against a
// time limit, where the limit ends only the wait and the task goes on to its end.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

// Completes after the given time. The program sleeps on Qt timers; tests put in timers they fire
// themselves, so no test waits for 3, 15 or 25 seconds.
using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

// A sleeper on a Qt timer.
Sleeper timerSleeper();

struct SessionTimeLimits {
    // How long the start-up restore waits for a signed-in user: after a sign-in on this device ...
    std::chrono::milliseconds restoreWaitSignedIn{15000};
    // ... and otherwise.
    std::chrono::milliseconds restoreWaitFresh{3000};
    // Every sign-in, registration and binding step.
    std::chrono::milliseconds step{25000};
    Sleeper sleep = timerSleeper();
};

// Fired once by whichever of a task and its time limit ends first.
class SettleNotice : public QObject {
    Q_OBJECT
signals:
    void settled();
};

// The task's value, or none when the time limit passed first. The task is not cancelled: it
// runs on and its own effects still happen.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> work, std::chrono::milliseconds limit, Sleeper sleep)
{
    struct Race {
        std::optional<T> value;
        bool over = false;
        SettleNotice notice;
    };
    auto race = std::make_shared<Race>();
    auto runWork = [](QCoro::Task<T> task, std::shared_ptr<Race> shared) -> QCoro::Task<void> {
        T value = co_await std::move(task);
        if (shared->over)
            co_return;
        shared->value = std::move(value);
        shared->over = true;
        emit shared->notice.settled();
    };
    auto runLimit = [](Sleeper sleeper, std::chrono::milliseconds duration,
                       std::weak_ptr<Race> weak) -> QCoro::Task<void> {
        co_await sleeper(duration);
        auto shared = weak.lock();
        if (!shared || shared->over)
            co_return;
        shared->over = true;
        emit shared->notice.settled();
    };
    runWork(std::move(work), race);
    if (!race->over) {
        runLimit(sleep, limit, race);
        if (!race->over)
            co_await qCoro(&race->notice, &SettleNotice::settled);
    }
    co_return race->value;
}
