/*
 * Intercepts the main window's close requests and destroys the window only after a confirmed
 * dialog, or at once when there is no widget to ask over.
 */
#include "app/services/window_service.h"

#include "app/widgets/confirm_dialog.h"

WindowService::WindowService(WindowControl* control) : io_(control) {}

void WindowService::initDesktopWindow()
{
    // Set before prevention goes on, so no intercepted request lacks a listener.
    io_.setCloseListener([this] { onWindowClose(); });
    io_.setPreventClose(true);
    io_.setFullScreen(true);
    io_.show();
    io_.focus();
}

QCoro::Task<void> WindowService::onWindowClose()
{
    if (!io_.isPreventClose())
        co_return;
    if (context_) {
        ConfirmDialogOptions options;
        options.title = QStringLiteral("Закрыть программу?");
        options.text = QStringLiteral("Вы действительно хотите выйти из Tolmaro POS?");
        options.cancelLabel = QStringLiteral("Отмена");
        options.confirmLabel = QStringLiteral("Выйти");
        options.destructive = true;
        options.dismissible = false;
        const QVariant answer = co_await showConfirmDialog(context_, options);
        if (answer.toBool() != true)
            co_return;
    }
    // With prevention off, a further close request ends at the check above.
    io_.setPreventClose(false);
    io_.destroy();
}
