#pragma once

// A restartable one-shot timer: every start() drops the pending call and counts the delay
// again, so a burst of starts ends in one call after the last. The register's open-check save
// runs on one; tests put in one they fire by hand instead of waiting.

#include <QTimer>
#include <functional>

class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;

    // (Re)starts the countdown; `onTimeout` runs once when it ends, on the UI thread.
    virtual void start(std::function<void()> onTimeout) = 0;
    // Drops the pending call, if any.
    virtual void stop() = 0;
    virtual bool isPending() const = 0;
};

// The real timer, on the Qt event loop.
class QtDebounceTimer : public DebounceTimer {
public:
    explicit QtDebounceTimer(int delayMs);

    void start(std::function<void()> onTimeout) override;
    void stop() override;
    bool isPending() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _onTimeout;
};
