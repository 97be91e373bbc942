#include "app/widgets/touch_scrolling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

// How long a press waits before it reaches the widget under it: a drag that starts sooner never
// touches it, a tap released sooner is delivered at once.
constexpr qreal kPressDelaySeconds = 0.15;

// Text editors select text by dragging; the list of an open dropdown lives in a popup window.
bool keepsItsOwnDrag(const QAbstractScrollArea* area)
{
    if (qobject_cast<const QTextEdit*>(area) || qobject_cast<const QPlainTextEdit*>(area))
        return true;
    return area->window()->windowType() == Qt::Popup;
}

QWidget* targetOf(const QScroller* scroller)
{
    return qobject_cast<QWidget*>(scroller->target());
}

// Of two nested areas that both could follow a drag, the inner one takes it, whichever of them
// saw the movement first; the outer one stays where it is.
void letTheInnermostDrag(QScroller* dragging)
{
    QWidget* target = targetOf(dragging);
    if (!target)
        return;
    const QList<QScroller*> active = QScroller::activeScrollers();
    for (QScroller* other : active) {
        QWidget* otherTarget = targetOf(other);
        if (other == dragging || !otherTarget)
            continue;
        if (target->isAncestorOf(otherTarget) && other->state() == QScroller::Dragging) {
            dragging->stop();
            return;
        }
    }
    for (QScroller* other : active) {
        QWidget* otherTarget = targetOf(other);
        if (other != dragging && otherTarget && otherTarget->isAncestorOf(target))
            other->stop();
    }
}

QAbstractScrollArea* areaOfViewport(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    auto* area = widget ? qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget ? area : nullptr;
}

// A row that scrolls only sideways turns the vertical wheel into sideways movement; false when it
// cannot move that way (not such a row, or already at its end), so the page takes the wheel.
bool scrollSideways(QAbstractScrollArea* area, const QWheelEvent* wheel)
{
    QScrollBar* across = area->horizontalScrollBar();
    const QPoint angle = wheel->angleDelta();
    if (area->verticalScrollBar()->maximum() > 0 || across->maximum() <= 0 || qAbs(angle.y()) <= qAbs(angle.x()))
        return false;
    const int distance = !wheel->pixelDelta().isNull()
                             ? wheel->pixelDelta().y()
                             : angle.y() * across->singleStep() * QApplication::wheelScrollLines() / 120;
    const int before = across->value();
    across->setValue(before - distance);
    return across->value() != before;
}

class TouchScrollingRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(watched); area && !keepsItsOwnDrag(area))
                enableTouchScrolling(area);
        } else if (event->type() == QEvent::Wheel) {
            if (QAbstractScrollArea* area = areaOfViewport(watched)) {
                if (scrollSideways(area, static_cast<QWheelEvent*>(event))) {
                    event->accept();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void installTouchScrolling(QApplication& app)
{
    static TouchScrollingRules* rules = nullptr;
    if (rules)
        return;
    rules = new TouchScrollingRules(&app);
    app.installEventFilter(rules);
}

void enableTouchScrolling(QAbstractScrollArea* area)
{
    QWidget* viewport = area->viewport();
    if (QScroller::hasScroller(viewport))
        return;
    // The left button stands for a finger too: Qt hands a touch that no widget takes on as a
    // mouse press.
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant noOvershoot = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, noOvershoot);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, noOvershoot);
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, kPressDelaySeconds);
    scroller->setScrollerProperties(properties);
    QObject::connect(scroller, &QScroller::stateChanged, scroller, [scroller](QScroller::State state) {
        if (state == QScroller::Dragging)
            letTheInnermostDrag(scroller);
    });
}
