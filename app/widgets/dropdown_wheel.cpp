#include "app/widgets/dropdown_wheel.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace {

// Whether the wheel over this widget would change a value that the user only scrolled past.
bool isClosedChoice(QObject* object)
{
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return !combo->view() || !combo->view()->isVisible();
    return qobject_cast<QAbstractSpinBox*>(object) != nullptr;
}

class DropdownWheelRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && isClosedChoice(watched)) {
            // Ignored, the wheel goes on to the widgets that hold the box: the page scrolls.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void installDropdownWheelRule(QApplication& app)
{
    static DropdownWheelRule* rule = nullptr;
    if (rule)
        return;
    rule = new DropdownWheelRule(&app);
    app.installEventFilter(rule);
}
