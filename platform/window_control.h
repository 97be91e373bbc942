#pragma once

#include <functional>

class QWidget;

// Desktop window management for the application: the one main window of the program.
class WindowControl {
public:
    static constexpr const char* kServiceName = "window_control";
    virtual ~WindowControl() = default;

    // The application's root widget; the window takes ownership and appears once it has drawn.
    virtual void setContent(QWidget* content) = 0;
    virtual QWidget* window() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    // While on, the close button does not close the window: it calls the close-request handler.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void setCloseRequestHandler(std::function<void()> handler) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    // Closes the window for good; the program then ends with exit code 0.
    virtual void destroy() = 0;
};
