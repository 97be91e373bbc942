/*
 * Holds the application's root widget in one window that stays hidden until setContent() is first
 * called. Close requests run through closeEvent(), where prevention passes them to the handler
 * instead. destroy() overrides prevention for good, and its flag also blocks any later show().
 */
#include "host/main_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#ifdef _WIN32
#include "host/win32/win32_platform.h"
#endif

MainWindow::MainWindow()
{
    // On Windows a second start finds this window by its title, so kTitle must equal
    // kMainWindowTitle.
    setWindowTitle(QString::fromLatin1(kTitle));
    // Logical pixels: Qt scales them by the monitor's DPI.
    setGeometry(40, 40, 1280, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void MainWindow::setContent(QWidget* content)
{
    // Setting the same widget again must stop here, or the code below would delete the content
    // still in use.
    if (content_ == content)
        return;
    if (content_)
        content_->deleteLater();
    content_ = content;
    if (content_) {
        layout()->addWidget(content_);
        content_->setFocus();
    }
    // The window appears once the content has had its first chance to draw.
    if (!isVisible())
        QTimer::singleShot(0, this, [this] { show(); });
}

void MainWindow::setFullScreen(bool fullScreen)
{
    // Only the full-screen bit changes: a maximised window (2) becomes 6, and clearing the bit
    // gives 2 again, so it returns maximised.
    if (fullScreen)
        setWindowState(windowState() | Qt::WindowFullScreen);
    else
        setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void MainWindow::show()
{
    // The timer queued by setContent() may fire after destroy().
    if (destroying_)
        return;
    QWidget::show();
#ifdef _WIN32
    win32::applyDarkTitleBar(reinterpret_cast<HWND>(winId()));
#endif
}

void MainWindow::focus()
{
    activateWindow();
    raise();
    if (content_)
        content_->setFocus();
}

void MainWindow::destroy()
{
    // Both flags change before close(), because closeEvent() reads them during that call.
    destroying_ = true;
    preventClose_ = false;
    close();
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (isVisible())
        focus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (preventClose_ && !destroying_) {
        event->ignore();
        if (closeHandler_)
            closeHandler_();
        return;
    }
    event->accept();
}

bool MainWindow::event(QEvent* event)
{
#ifdef _WIN32
    // The user switched between the light and dark app theme.
    if (event->type() == QEvent::ThemeChange && isVisible())
        win32::applyDarkTitleBar(reinterpret_cast<HWND>(winId()));
#endif
    return QWidget::event(event);
}
