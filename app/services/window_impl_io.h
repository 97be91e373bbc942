#pragma once

// The desktop window facility the application uses: close prevention with a close listener,
// full screen, show, focus and destroy, over the host's window control. The host cannot report
// whether close prevention is on, so this wrapper remembers what it set.

#include <functional>

class QWidget;
class WindowControl;

class WindowImplIo {
public:
    explicit WindowImplIo(WindowControl* control);

    // Receives every close request while close prevention is on.
    void setCloseListener(std::function<void()> listener);
    void setPreventClose(bool prevent);
    bool isPreventClose() const { return preventClose_; }
    void setFullScreen(bool fullScreen);
    void show();
    void focus();
    // Closes the window for good; the program then ends with exit code 0.
    void destroy();
    QWidget* window() const;

private:
    WindowControl* control_;
    bool preventClose_ = false;
};
