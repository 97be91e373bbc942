#include "app/printing/printer_signal_wait.h"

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
    const PrinterTimeLimit realTimer;
    co_return co_await wait(timeout, realTimer);
}

QCoro::Task<bool> PrinterSignalWait::wait(std::chrono::milliseconds timeout, const PrinterTimeLimit& timeLimit)
{
    bool timedOut = false;
    // Owns this wait's limit: a limit that ends after the wait is over finds its owner gone.
    QObject limitOwner;
    auto expire = [this, &timedOut] {
        timedOut = true;
        emit woken();
    };
    if (timeLimit)
        timeLimit(timeout, &limitOwner, expire);
    else
        QTimer::singleShot(timeout, &limitOwner, expire);
    while (!_pending) {
        if (timedOut)
            co_return false;
        co_await qCoro(this, &PrinterSignalWait::woken);
    }
    _pending = false;
    co_return true;
}
