#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace testsupport {

// Runs the event loop until the task finishes (or the time limit passes) and returns its value.
template <class T>
std::optional<T> runTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    std::optional<T> result;
    QEventLoop loop;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        result = co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

// Processes events until the condition holds or the time limit passes; returns the condition.
// The condition is checked after every batch of events and at least every 5 ms.
template <class Predicate>
bool waitUntil(Predicate condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() >= timeoutMs)
            loop.quit();
    });
    if (!condition()) {
        tick.start();
        loop.exec();
    }
    return condition();
}

// Processes the events already queued (and those they queue) without waiting for new ones.
inline void drainEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace testsupport
