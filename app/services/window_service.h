#pragma once

// The main window as the application prepares it: full screen, shown and focused, with the close
// button intercepted. A close request asks "Закрыть программу?"; only "Выйти" closes the window.

#include "app/services/window_impl_io.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class WindowService {
public:
    explicit WindowService(WindowControl* control);

    // Turns close prevention on, listens to close requests, switches to full screen, shows and
    // focuses the window.
    void initDesktopWindow();
    // The widget the close confirmation opens over (the root of the page stack); without one the
    // window closes without asking.
    void setDialogContext(QWidget* context) { context_ = context; }

    // One close request: asks, and closes the window on "Выйти".
    QCoro::Task<void> onWindowClose();

    WindowImplIo& io() { return io_; }

private:
    WindowImplIo io_;
    QPointer<QWidget> context_;
};
