#pragma once

#include "app/theme.h"
#include "app/widgets/icons.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

// Colours and icon of a toast. The tones the screens use are named below.
struct ToastStyle {
    QColor bg = AppTheme::color(AppTheme::successBg);
    QColor color = AppTheme::color(AppTheme::success);
    Icons::Icon icon = Icons::checkCircle;

    // Confirmations (the default).
    static ToastStyle success(Icons::Icon icon = Icons::checkCircle);
    // Errors.
    static ToastStyle danger(Icons::Icon icon = Icons::error);
    // Warnings such as missing hardware.
    static ToastStyle warning(Icons::Icon icon = Icons::warningAmber);
    // Refused permissions and neutral notices.
    static ToastStyle neutral(Icons::Icon icon = Icons::lock);
    // Hints in the accent tint.
    static ToastStyle accent(Icons::Icon icon = Icons::autoAwesome);
};

// How long a toast stays.
inline constexpr std::chrono::milliseconds kToastLifetime{2500};

// Shows a short message at the bottom of the window of `context`, over everything else but never
// in the way of a tap; a toast still shown is replaced at once. It goes away by itself after
// kToastLifetime.
void showToast(QWidget* context, const QString& message, const ToastStyle& style = {});

// The toast now shown over a window, or null.
QWidget* currentToast(const QWidget* window);

// Starts the lifetime of each toast: calls `expire` after the delay unless `owner` is gone by then.
// Tests put in their own to end a toast without waiting; an empty function restores the timer.
using ToastScheduler =
    std::function<void(std::chrono::milliseconds delay, QObject* owner, std::function<void()> expire)>;
void setToastScheduler(ToastScheduler scheduler);
