/*
 * Translates each kind of sheet or dialog into ModalRoute options and opens the layer through
 * ModalRoute::open. The functions return the route's result straight away, and the value comes
 * later, when something inside the layer closes it. Only the standard sheet passes a header; the
 * others pass null and leave the whole surface to the content. The adaptive variant builds nothing
 * itself: it measures the window once, at opening, and hands over to one of the others.
 */
#include "app/widgets/app_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/widgets/grab_handle.h"
#include "app/widgets/ui.h"

namespace {

QWidget* sheetHeader(const QString& title)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("appSheetHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(new GrabHandle(QSize(40, 4), header), 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(8);
    auto* titleLabel = new AppLabel(title, AppTheme::serif(600, 20), header);
    titleLabel->setObjectName(QStringLiteral("appSheetTitle"));
    titleLabel->setWordWrap(true);
    // The stretch gives the title all spare width, so a long one wraps while the close button
    // keeps its place on the right.
    row->addWidget(titleLabel, 1);
    auto* close = new IconButton(Icons::close, {}, AppTheme::color(AppTheme::muted), header);
    close->setObjectName(QStringLiteral("appSheetClose"));
    // Set after construction because the handler needs the button's own pointer, from which
    // closeFrom finds the layer.
    close->setOnTap([close] { ModalRoute::closeFrom(close); });
    row->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return header;
}

}  // namespace

bool isWideWindow(const QWidget* context)
{
    // Measures the top-level window, not the context widget: 920 counts as wide, 919 does not. A
    // null context counts as narrow.
    return context && context->window()->width() >= kWideWindowWidth;
}

RouteResult showAppSheet(QWidget* context, const QString& title, QWidget* content)
{
    ModalRoute::Options options;
    options.placement = ModalRoute::Placement::BottomSheet;
    options.background = AppTheme::color(AppTheme::background);
    options.maxHeightFactor = 0.92;
    ModalRoute* route = ModalRoute::open(context, options, sheetHeader(title), content, QMargins(16, 0, 16, 24));
    return route->result();
}

RouteResult showBottomSheet(QWidget* context, QWidget* content, QColor background)
{
    ModalRoute::Options options;
    options.placement = ModalRoute::Placement::BottomSheet;
    options.background = background;
    return ModalRoute::open(context, options, nullptr, content, QMargins())->result();
}

RouteResult showAppDialog(QWidget* context, QWidget* content, const DialogOptions& dialog)
{
    ModalRoute::Options options;
    options.placement = ModalRoute::Placement::CenteredDialog;
    options.background = dialog.background;
    options.radius = dialog.radius;
    options.maxWidth = dialog.maxWidth;
    options.maxHeight = dialog.maxHeight;
    options.dismissible = dialog.dismissible;
    return ModalRoute::open(context, options, nullptr, content, dialog.padding)->result();
}

RouteResult showAdaptiveSheet(QWidget* context, QWidget* content, int dialogMaxWidth)
{
    if (isWideWindow(context))
        return showAppDialog(context, content, DialogOptions{.maxWidth = dialogMaxWidth});
    return showBottomSheet(context, content, AppTheme::color(AppTheme::white));
}
