#pragma once

// The application-wide key hook of the desktop register: it sees every hardware key event when
// the window receives it, before the focused control does, and lets the register consume it.

#include <QObject>
#include <functional>

class QKeyEvent;

class KassaDesktopKeyHook : public QObject {
    Q_OBJECT
public:
    // `handler` returns true to consume the event. Installed on the application while it lives.
    explicit KassaDesktopKeyHook(std::function<bool(QKeyEvent*)> handler, QObject* parent = nullptr);
    ~KassaDesktopKeyHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QKeyEvent*)> _handler;
};
