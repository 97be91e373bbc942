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
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        result = co_await std::move(task);
        done = true;
    };
    auto running = wrapper();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return result;
}

// Processes events until the condition holds or the time limit passes; returns the condition.
template <class Predicate>
bool waitUntil(Predicate condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// Processes the events already queued (and those they queue) without waiting for new ones.
inline void drainEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace testsupport
