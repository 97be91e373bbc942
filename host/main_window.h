#pragma once

#include "platform/window_control.h"

#include <QWidget>
#include <functional>

// The program's one top-level window. Hidden until the application has put its first content in
// it; closing it normally ends the event loop with exit code 0.
class MainWindow : public QWidget, public WindowControl {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Tolmaro POS";

    MainWindow();

    void setContent(QWidget* content) override;
    QWidget* window() override { return this; }
    void setFullScreen(bool fullScreen) override;
    void setPreventClose(bool prevent) override { preventClose_ = prevent; }
    void setCloseRequestHandler(std::function<void()> handler) override { closeHandler_ = std::move(handler); }
    void show() override;
    void focus() override;
    void destroy() override;

    // Brings the window to the front, restored if minimised (a second start asked for it).
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* content_ = nullptr;
    bool preventClose_ = false;
    bool destroying_ = false;
    std::function<void()> closeHandler_;
};
