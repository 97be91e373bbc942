#pragma once

// Lets a coroutine wait for the first of several signals, or for a time limit, whichever comes
// first. A signal that fires while nobody waits is remembered, so no wake-up is lost.

#include <QObject>
#include <chrono>
#include <qcoro/qcorotask.h>

class PrinterSignalWait : public QObject {
    Q_OBJECT
public:
    template <class Sender, class Signal>
    void on(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &PrinterSignalWait::fire);
    }

    // True when one of the signals fired, false when the time limit passed first.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout);

signals:
    void woken();

private:
    void fire();

    bool _pending = false;
    bool _wakeQueued = false;
};
