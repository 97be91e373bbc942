#pragma once

// Lets a coroutine wait for the first of several signals, or for a time limit, whichever comes
// first. A signal that fires while nobody waits is remembered, so no wake-up is lost.

#include <QObject>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

// Starts one time limit: calls `expire` once `limit` has passed, unless `owner` is gone by then.
// Empty means a real timer; tests put in their own to end a limit without waiting for it.
using PrinterTimeLimit =
    std::function<void(std::chrono::milliseconds limit, QObject* owner, std::function<void()> expire)>;

class PrinterSignalWait : public QObject {
    Q_OBJECT
public:
    template <class Sender, class Signal>
    void on(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &PrinterSignalWait::fire);
    }

    // True when one of the signals fired, false when the time limit passed first. The limit runs
    // on `timeLimit` when one is given, else on a real timer.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout);
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout, const PrinterTimeLimit& timeLimit);

signals:
    void woken();

private:
    void fire();

    bool _pending = false;
    bool _wakeQueued = false;
};
