#include "app/services/printer_signal_wait.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>

void PrinterSignalWait::fire()
{
    _pending = true;
    // Resume the waiter from the event loop, never inside the sender's own signal emission:
    // a socket read there would re-enter the socket while it is still emitting.
    if (_wakeQueued)
        return;
    _wakeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _wakeQueued = false;
            emit woken();
        },
        Qt::QueuedConnection);
}

QCoro::Task<bool> PrinterSignalWait::wait(std::chrono::milliseconds timeout)
{
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this, &timedOut] {
        timedOut = true;
        emit woken();
    });
    timer.start(timeout);
    while (!_pending) {
        if (timedOut)
            co_return false;
        co_await qCoro(this, &PrinterSignalWait::woken);
    }
    _pending = false;
    co_return true;
}
