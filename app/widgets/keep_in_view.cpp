/*
 * Scrolls an area so that a target widget shows, once through scrollToShow or repeatedly through a
 * keeper object that reacts to resizes, shows and layout requests.
 */
#include "app/widgets/keep_in_view.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>

namespace {

class InViewKeeper : public QObject {
public:
    // Owned by the area, so it goes when the area does; the content is watched only if already
    // set.
    InViewKeeper(QScrollArea* area, QWidget* target) : QObject(area), _area(area), _target(target)
    {
        area->installEventFilter(this);
        if (QWidget* content = area->widget())
            content->installEventFilter(this);
        _schedule();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            _schedule();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // After the area has taken its content's new size into its scroll range.
    void _schedule()
    {
        // Several events before the queued call runs lead to one scroll.
        if (_pending)
            return;
        _pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _pending = false;
                if (_area && _target)
                    scrollToShow(_area, _target);
            },
            Qt::QueuedConnection);
    }

    QPointer<QScrollArea> _area;
    QPointer<QWidget> _target;
    bool _pending = false;
};

}  // namespace

void scrollToShow(QScrollArea* area, QWidget* target)
{
    if (!area || !target || !area->widget())
        return;
    // Positions are settled first, or the target could be measured at its old place.
    if (QLayout* line = area->widget()->layout())
        line->activate();
    // A 34 px tall target gets 3 * 34 / 2 = 51 px of room at its sides, so part of a neighbour can
    // show.
    area->ensureWidgetVisible(target, 3 * target->height() / 2, 0);
}

void keepInView(QScrollArea* area, QWidget* target)
{
    if (area && target)
        new InViewKeeper(area, target);
}
