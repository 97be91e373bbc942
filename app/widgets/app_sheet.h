#pragma once

#include "app/theme.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/route_result.h"

#include <QColor>
#include <QMargins>
#include <QString>

class QWidget;

// Sheets and dialogs over the window. Each returns the RouteResult of the layer: co_await it, or
// pass a callback to then(). The content closes its layer with a value through
// ModalRoute::closeFrom(widgetInsideTheContent, value); the close button, Escape and a tap on the
// barrier close it without one (an invalid QVariant).

// A window at least this wide (logical pixels) is wide: the register's service sheets open as
// centred dialogs there and back-office pages are centred with a width limit.
inline constexpr int kWideWindowWidth = 920;
bool isWideWindow(const QWidget* context);

// The standard sheet: always a bottom sheet on the background colour, at most 92 % of the
// window's height, with a handle, the title in serif and a close button; `content` scrolls below
// with 16 px side insets and 24 px at the bottom.
RouteResult showAppSheet(QWidget* context, const QString& title, QWidget* content);

// A plain bottom sheet whose content draws its own top (handle, title); as tall as the content
// needs, never taller than the window.
RouteResult showBottomSheet(QWidget* context, QWidget* content,
                            QColor background = AppTheme::color(AppTheme::white));

struct DialogOptions {
    int maxWidth = 470;
    // 0: as tall as the window allows.
    int maxHeight = 0;
    int radius = 20;
    QColor background = AppTheme::color(AppTheme::white);
    // A tap outside or Escape closes the dialog without a result.
    bool dismissible = true;
    QMargins padding = QMargins(0, 0, 0, 0);
};

// A centred modal dialog on a dimmed barrier; content taller than the room left scrolls.
RouteResult showAppDialog(QWidget* context, QWidget* content, const DialogOptions& options = {});

// A centred dialog on a wide window, a plain white bottom sheet otherwise.
RouteResult showAdaptiveSheet(QWidget* context, QWidget* content, int dialogMaxWidth = 470);
