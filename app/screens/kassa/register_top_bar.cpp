/*
 * Draws the controls of the dark bar and carries out two actions for them. Both buttons are 34 px
 * high and get their tap callback from the caller, so the drawing knows nothing of the register's
 * state. lockRegister() and openOrdersScreen() keep no state either and work on the objects passed
 * in.
 */
#include "app/screens/kassa/register_top_bar.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/functions/orders_screen.h"
#include "app/state/app_state.h"
#include "app/widgets/navigation.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// A round dot whose colour is fixed at construction; another status needs a new dot.
class StatusDot : public QWidget {
public:
    StatusDot(QColor color, QWidget* parent) : QWidget(parent), _color(color) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(rect());
    }

private:
    QColor _color;
};

}  // namespace

HoverBox* darkBarButton(const QString& label, qreal fontSize, bool filled, std::function<void()> onTap, QWidget* parent)
{
    // White at 30 of 255, about 12 percent. It is also the hover fill, so a filled button keeps
    // its ground under the mouse.
    const QColor glass(255, 255, 255, 30);
    HoverBox* box = textBox(label, AppTheme::sans({.size = fontSize, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                            {.fill = filled ? glass : QColor(Qt::transparent), .hoverFill = glass, .radius = 9},
                            std::move(onTap), parent);
    box->setFixedHeight(34);
    return box;
}

HoverBox* cashierButton(const QString& name, QColor dot, int inset, int spacing, std::function<void()> onTap, QWidget* parent)
{
    const QColor white = AppTheme::color(AppTheme::white);
    auto* cashier = new HoverBox({.hoverFill = QColor(255, 255, 255, 30), .radius = 9}, std::move(onTap), parent);
    cashier->setObjectName(QStringLiteral("cashierButton"));
    cashier->setText(name);
    cashier->setAccessibleName(QStringLiteral("Заблокировать"));
    cashier->setFixedHeight(34);
    auto* inner = new QHBoxLayout(cashier);
    inner->setContentsMargins(inset, 0, inset, 0);
    inner->setSpacing(spacing);
    auto* nameLabel = new AppLabel(name, AppTheme::sans({.size = 13.5, .weight = 600, .color = white}), cashier);
    nameLabel->setObjectName(QStringLiteral("kassaCashier"));
    inner->addWidget(nameLabel);
    inner->addWidget(new AppLabel(QStringLiteral("🔒"), AppTheme::sans({.size = 12, .color = white}), cashier));
    inner->addWidget(new StatusDot(dot, cashier));
    // Lets presses and hovering on the texts and the dot reach the button itself. The loop has to
    // come after the last child is added, since a later one would keep the mouse to itself.
    for (QWidget* child : cashier->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cashier;
}

void lockRegister(AppState& app, KassaController& controller)
{
    // A tap callback of the layout should do nothing with its own widgets after this call.
    controller.lock();
    app.lock();
}

void openOrdersScreen(QWidget* context, KassaController& controller, PrinterPickerOptions printing)
{
    // Without a navigator around context nothing opens. The page is created only inside the
    // branch, so none is left without an owner.
    if (Navigator* navigator = Navigator::of(context))
        navigator->push(new OrdersScreen(controller, 1, nullptr, std::move(printing)));
}
