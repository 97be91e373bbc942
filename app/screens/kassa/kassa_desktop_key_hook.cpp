#include "app/screens/kassa/kassa_desktop_key_hook.h"

#include <QCoreApplication>
#include <QKeyEvent>

KassaDesktopKeyHook::KassaDesktopKeyHook(std::function<bool(QKeyEvent*)> handler, QObject* parent)
    : QObject(parent), _handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

KassaDesktopKeyHook::~KassaDesktopKeyHook()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KassaDesktopKeyHook::eventFilter(QObject* watched, QEvent* event)
{
    // A key event reaches the window first and is then handed down to the focused widget and up
    // its parents; taking it at the window sees each hardware key exactly once.
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (keyEvent && watched->isWindowType() && _handler)
        return _handler(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}
