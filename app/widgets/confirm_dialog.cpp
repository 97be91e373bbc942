/*
 * Assembles the title, the optional text and the two buttons into one content widget and shows it
 * through showAppDialog. Each button closes the layer with its own boolean, which reaches the
 * caller through the returned RouteResult.
 */
#include "app/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/widgets/app_sheet.h"
#include "app/widgets/ui.h"

RouteResult showConfirmDialog(QWidget* context, const ConfirmDialogOptions& options)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmDialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(0);

    auto* title = new AppLabel(options.title, AppTheme::serif(600, 22), content);
    title->setWordWrap(true);
    layout->addWidget(title);
    // An empty text leaves out its 12 px gap as well as the label, so the title is followed
    // directly by the space above the buttons.
    if (!options.text.isEmpty()) {
        layout->addSpacing(12);
        auto* text = new AppLabel(options.text, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}),
                                  content);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Pushes both buttons to the right edge.
    buttons->addStretch(1);
    auto* cancel = new TextButton(options.cancelLabel, {}, AppTheme::color(AppTheme::accent), content);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    // An explicit false keeps a cancelled question distinguishable from a dismissed one. The
    // lambda captures only the button, not `options`, which may not outlive this call.
    cancel->setOnTap([cancel] { ModalRoute::closeFrom(cancel, false); });
    auto* confirm = new TextButton(options.confirmLabel, {},
                                   AppTheme::color(options.destructive ? AppTheme::danger : AppTheme::accent), content);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    confirm->setOnTap([confirm] { ModalRoute::closeFrom(confirm, true); });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    return showAppDialog(context, content,
                         DialogOptions{.maxWidth = 400, .radius = 28, .dismissible = options.dismissible});
}
