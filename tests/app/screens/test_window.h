/*
 * Stands in for the host window in tests: full-screen, focus and destroy requests are recorded in
 * public fields, while showing, filling and closing act on a real widget.
 */
#pragma once

// A top-level window that offers the host's window control, as the program's main window does:
// with close prevention on, closing it calls the close-request handler instead.

#include "platform/window_control.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

class TestWindow : public QWidget, public WindowControl {
public:
    TestWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(1100, 800);
    }

    void setContent(QWidget* content) override { layout()->addWidget(content); }
    QWidget* window() override { return this; }
    void setFullScreen(bool on) override { fullScreen = on; }
    void setPreventClose(bool prevent) override { preventClose = prevent; }
    void setCloseRequestHandler(std::function<void()> handler) override { closeHandler = std::move(handler); }
    void show() override { QWidget::show(); }
    void focus() override { focused = true; }
    // The flag is set before close(), because closeEvent() runs inside that call and would
    // otherwise go to the handler instead of closing.
    void destroy() override
    {
        destroyed = true;
        preventClose = false;
        close();
    }

    bool fullScreen = false;
    bool preventClose = false;
    bool focused = false;
    bool destroyed = false;
    std::function<void()> closeHandler;

protected:
    // Ignoring the event keeps the window open, even when no handler is set. After destroy() the
    // event goes to QWidget and the handler is not called.
    void closeEvent(QCloseEvent* event) override
    {
        if (preventClose && !destroyed) {
            event->ignore();
            if (closeHandler)
                closeHandler();
            return;
        }
        QWidget::closeEvent(event);
    }
};
