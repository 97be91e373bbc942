/*
 * Folds many requests into one redraw with a pending flag and a zero timer bound to the owner.
 */
#include "app/widgets/queued_redraw.h"

#include <QTimer>

QueuedRedraw::QueuedRedraw(QObject* owner, std::function<void()> redraw) : _owner(owner), _redraw(std::move(redraw))
{
}

void QueuedRedraw::request()
{
    if (_pending)
        return;
    _pending = true;
    QTimer::singleShot(0, _owner, [this] {
        // Cleared first, so a request made during the redraw queues another one.
        _pending = false;
        _redraw();
    });
}
