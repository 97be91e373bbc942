/*
 * Shows a modal layer as a child widget covering its window: it paints the scrim, holds a panel
 * with an optional fixed header and a scrolling body, and swallows mouse presses and keys that its
 * children leave unhandled. Opening builds the tree, installs event filters, sizes the panel and
 * then takes the focus. Window resizes and layout changes of the content arrive through the
 * filters and run the same sizing again. Closing hides the layer, gives the focus back and reports
 * the result; deletion follows from the event loop.
 */
#include "app/widgets/modal_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/theme.h"

namespace {

// The panel of a layer: its background with rounded corners (only the top ones for a sheet).
class ModalPanel : public QWidget {
public:
    ModalPanel(QWidget* parent, QColor background, int radius, bool sheet)
        : QWidget(parent), background_(background), radius_(radius), sheet_(sheet)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = rect();
        if (sheet_) {
            // Round the top corners only; the bottom edge sits on the window's edge.
            path.addRoundedRect(box.adjusted(0, 0, 0, radius_), radius_, radius_);
            // The rounded rectangle reaches radius_ below the box, so this cut removes its lower
            // arcs: in a 400 px high panel with radius 28 they span y = 400 to 428.
            path = path.intersected([&] {
                QPainterPath clip;
                clip.addRect(box);
                return clip;
            }());
        } else {
            path.addRoundedRect(box, radius_, radius_);
        }
        painter.fillPath(path, background_);
    }

private:
    QColor background_;
    int radius_;
    bool sheet_;
};

// Picks the window to cover: the context's own, else the active one, else the first visible one,
// else the first top-level widget. Null means the application has none.
QWidget* windowOf(QWidget* context)
{
    if (context)
        return context->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (top->isVisible())
            return top;
    }
    return tops.isEmpty() ? nullptr : tops.first();
}

// A newly raised layer covers its siblings, so the marked widgets have to be lifted over it again.
void raiseStaysOnTop(QWidget* window)
{
    const auto children = window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->property(kStaysOnTopProperty).toBool())
            child->raise();
    }
}

}  // namespace

ModalRoute::ModalRoute(QWidget* window, const Options& options) : QWidget(window), options_(options)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

ModalRoute* ModalRoute::open(QWidget* context, const Options& options, QWidget* header,
                             QWidget* content, const QMargins& contentMargins)
{
    QWidget* window = windowOf(context);
    Q_ASSERT(window);
    auto* route = new ModalRoute(window, options);
    // Read before the layer takes the focus below, so that close() can return it.
    route->previousFocus_ = QApplication::focusWidget();

    const bool sheet = options.placement == Placement::BottomSheet;
    route->panel_ = new ModalPanel(route, options.background, options.radius, sheet);
    auto* panelLayout = new QVBoxLayout(route->panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    if (header) {
        route->header_ = header;
        panelLayout->addWidget(header);
    }

    route->scroll_ = new QScrollArea(route->panel_);
    route->scroll_->setFrameShape(QFrame::NoFrame);
    route->scroll_->setWidgetResizable(true);
    route->scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    route->scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "#qt_scrollarea_viewport { background: transparent; }"));
    auto* wrapper = new QWidget;
    wrapper->setObjectName(QStringLiteral("modalContentWrapper"));
    auto* wrapperLayout = new QVBoxLayout(wrapper);
    wrapperLayout->setContentsMargins(contentMargins);
    wrapperLayout->setSpacing(0);
    if (content)
        wrapperLayout->addWidget(content);
    route->content_ = content;
    route->contentMargins_ = contentMargins;
    route->scroll_->setWidget(wrapper);
    // The panel paints the background; the scroll area and the wrapper stay see-through so its
    // rounded corners show.
    wrapper->setAutoFillBackground(false);
    route->scroll_->viewport()->setAutoFillBackground(false);
    panelLayout->addWidget(route->scroll_);

    // The filter on the window reports resizes; those on the wrapper and the content report layout
    // requests, for instance when a text grows and the panel needs another height.
    window->installEventFilter(route);
    wrapper->installEventFilter(route);
    if (content)
        content->installEventFilter(route);

    route->relayout();
    route->show();
    route->raise();
    raiseStaysOnTop(window);
    // Keyboard input goes to the layer: its first focusable field, or the layer itself.
    QWidget* first = content ? content->nextInFocusChain() : nullptr;
    // The focus chain runs on into the rest of the window, so the next widget counts only if it
    // lies inside the content.
    if (first && content->isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus)
        first->setFocus(Qt::OtherFocusReason);
    else
        route->setFocus(Qt::OtherFocusReason);
    return route;
}

ModalRoute* ModalRoute::of(const QWidget* inside)
{
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<ModalRoute*>(const_cast<QWidget*>(w)))
            return route;
    }
    return nullptr;
}

bool ModalRoute::closeFrom(const QWidget* inside, const QVariant& result)
{
    ModalRoute* route = of(inside);
    if (!route)
        return false;
    route->close(result);
    return true;
}

QList<ModalRoute*> ModalRoute::openRoutes(const QWidget* window)
{
    QList<ModalRoute*> routes;
    if (!window)
        return routes;
    // Children are listed in stacking order, bottom first.
    for (QObject* child : window->children()) {
        auto* route = qobject_cast<ModalRoute*>(child);
        // A closed layer stays among the children until its deferred deletion, so it is skipped
        // here.
        if (route && !route->closing_)
            routes << route;
    }
    return routes;
}

void ModalRoute::close(const QVariant& result)
{
    if (closing_)
        return;
    // Set before anything else: a nested close() returns at once, and relayout() and openRoutes()
    // ignore the layer from here on.
    closing_ = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Hiding the layer can move the focus, so it is restored afterwards; the QPointer is null if
    // that widget was deleted meanwhile.
    if (previousFocus_)
        previousFocus_->setFocus(Qt::OtherFocusReason);
    // Deferred, because close() may be running inside a handler of the layer or of one of its
    // children.
    deleteLater();
    emit closed(result);
    result_.complete(result);
}

ModalRoute::~ModalRoute()
{
    // Torn down with its window: whoever waits still hears about it, from the event loop.
    result_.complete(QVariant(), true);
}

int ModalRoute::contentHeightFor(int width) const
{
    QWidget* wrapper = scroll_->widget();
    if (!wrapper)
        return 0;
    // Wrapped text needs more height in a narrower panel, hence height-for-width where the layout
    // supports it. The content margins belong to the wrapper's layout and are included.
    const int height = wrapper->hasHeightForWidth() ? wrapper->heightForWidth(width)
                                                    : wrapper->sizeHint().height();
    return qMax(height, wrapper->minimumSizeHint().height());
}

// Fits the layer to the window and the panel to its content. Example: a dialog with default
// options in a 1000×800 window is min(1000 - 80, 640) = 640 wide and at most 800 - 48 = 752 high.
// With a header of 60 and content of 900 it is cut to 752, sits at x = 180, y = 24, and the body
// scrolls.
void ModalRoute::relayout()
{
    QWidget* window = parentWidget();
    if (!window || closing_)
        return;
    setGeometry(window->rect());
    const int windowWidth = window->width();
    const int windowHeight = window->height();
    const bool sheet = options_.placement == Placement::BottomSheet;

    int width = sheet ? windowWidth : windowWidth - 2 * options_.dialogInsetX;
    if (options_.maxWidth > 0)
        width = qMin(width, options_.maxWidth);
    // A floor for narrow windows: at 150 px the insets leave 70, which is raised to 120; a window
    // below 120 is filled completely.
    width = qMax(width, qMin(windowWidth, 120));

    int limit = sheet ? windowHeight : windowHeight - 2 * options_.dialogInsetY;
    if (options_.maxHeight > 0)
        limit = qMin(limit, options_.maxHeight);
    if (options_.maxHeightFactor > 0)
        limit = qMin(limit, static_cast<int>(windowHeight * options_.maxHeightFactor));
    limit = qMax(limit, 0);

    const int headerHeight =
        header_ ? (header_->hasHeightForWidth() ? header_->heightForWidth(width)
                                                : header_->sizeHint().height())
                : 0;
    const int height = qMin(headerHeight + contentHeightFor(width), limit);

    const int x = (windowWidth - width) / 2;
    const int y = sheet ? windowHeight - height : (windowHeight - height) / 2;
    panel_->setGeometry(x, y, width, height);
    update();
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    else if (watched != parentWidget() && event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ModalRoute::mousePressEvent(QMouseEvent* event)
{
    // The panel is a direct child, so its geometry and the event position share the layer's
    // coordinates. A press that a child of the panel ignores also arrives here and, being inside
    // the panel, does not close the layer.
    if (!panel_->geometry().contains(event->position().toPoint()) && options_.dismissible)
        close();
    event->accept();
}

void ModalRoute::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (options_.dismissible)
            close();
        event->accept();
        return;
    }
    // Keys stop here so that the page under the layer does not act on them.
    event->accept();
}

void ModalRoute::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::scrim));
}
