#pragma once

// A redraw asked for by notices: it runs once from the event loop however many notices came
// before it, and so never while the control whose action sent them is still running that action.

#include <QObject>
#include <functional>

class QueuedRedraw {
public:
    // The redraw runs only while `owner` exists.
    QueuedRedraw(QObject* owner, std::function<void()> redraw);

    void request();

    // Every emission of `signal` by `sender` requests the redraw.
    template <class Sender, class Signal>
    void follow(const Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, _owner, [this] { request(); });
    }

private:
    QObject* _owner;
    std::function<void()> _redraw;
    bool _pending = false;
};
