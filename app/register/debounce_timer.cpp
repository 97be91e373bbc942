/*
 * Runs one stored callback when a single-shot timer ends; a new start replaces both the callback
 * and the countdown.
 */
#include "app/register/debounce_timer.h"

QtDebounceTimer::QtDebounceTimer(int delayMs)
{
    _timer.setSingleShot(true);
    _timer.setInterval(delayMs);
    QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
        // Taken out first: the call may start the timer again.
        auto call = std::move(_onTimeout);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly.
        _onTimeout = nullptr;
        if (call)
            call();
    });
}

void QtDebounceTimer::start(std::function<void()> onTimeout)
{
    _onTimeout = std::move(onTimeout);
    // Starting a running QTimer restarts its full interval.
    _timer.start();
}

void QtDebounceTimer::stop()
{
    _timer.stop();
    _onTimeout = nullptr;
}
