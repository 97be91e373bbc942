/*
 * Draws the list of open checks as a floating card and supplies the layer that catches taps beside
 * it. checksDropdownCard() takes a snapshot: the rows show the controller's checks as they are at
 * that moment, and the card does not follow later changes. Taps go to the controller through a
 * guarded pointer and then to `close`, while the layer reports outside taps through its own
 * callback. Showing, placing and removing both widgets is left to the owner.
 */
#include "app/screens/kassa/checks_dropdown.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/register/narrow_check_figures.h"
#include "app/theme.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

DropdownLayer::DropdownLayer(std::function<void()> onOutside, QWidget* parent)
    : QWidget(parent), _onOutside(std::move(onOutside))
{
    setObjectName(QStringLiteral("checksDropdownLayer"));
}

void DropdownLayer::mousePressEvent(QMouseEvent* event)
{
    // The tap only closes the dropdown; it never reaches the control below.
    event->accept();
    // The local copy keeps the callable alive if running it destroys this layer together with
    // `_onOutside`. The callback must not be empty, since calling an empty std::function throws.
    auto action = _onOutside;
    action();
}

DropdownCard::DropdownCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checksDropdown"));
}

// Paints the shadow first and the card over it, 4.5 px shorter at the bottom. On a widget 100 px
// high the shadow spans y 4 to 100 and the card's outline 0.5 to 95.5, so a strip of shadow shows
// below. The half pixels centre the 1 px pen on whole pixels and keep the straight edges sharp.
void DropdownCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(0x1F141413));
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, 0), 14, 14);
    painter.setBrush(AppTheme::color(AppTheme::white));
    painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5), 14, 14);
}

// The card comes back hidden and without a parent, so the caller has to give it one and show it.
// `app` and the `controller` reference are read only while building; the tap handlers keep a
// QPointer instead. A null `context` just means no toast.
DropdownCard* checksDropdownCard(RegisterLayout layout, const AppState& app, KassaController& controller, std::function<void()> close,
                                 QWidget* context)
{
    const bool desktop = layout == RegisterLayout::Desktop;
    auto* card = new DropdownCard;
    auto* column = new QVBoxLayout(card);
    // The bottom margin is 4 px larger than the others because paintEvent() leaves that strip to
    // the shadow.
    column->setContentsMargins(6, 6, 6, 10);
    column->setSpacing(desktop ? 2 : 0);
    QPointer<KassaController> guard(&controller);
    const QList<CheckDoc>& checks = controller.checks();
    for (int index = 0; index < checks.size(); ++index) {
        const CheckDoc& check = checks[index];
        const bool active = index == controller.activeIndex();
        // The narrow card draws a line between its rows.
        if (index > 0 && !desktop)
            column->addWidget(hairline(card));
        // The handler captures the row's position, not the CheckDoc, as a reference into the list
        // could dangle by the time of the tap. The index therefore fits only the list this card
        // was built from, and the card has to be rebuilt when checks are added or removed.
        auto* row = new HoverBox(active ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .radius = 10}
                                        : HoverLook{.hoverFill = AppTheme::color(AppTheme::background), .radius = 10},
                                 [guard, close, index] {
                                     if (guard)
                                         guard->switchCheck(index);
                                     // Runs even when the controller is gone, so the dropdown does
                                     // not stay open over a dead register.
                                     close();
                                 }, card);
        const QString title = QStringLiteral("Чек №%1").arg(check.number);
        row->setObjectName(QStringLiteral("checkRow"));
        row->setText(title);
        row->setAccessibleName(title);
        row->setProperty("active", active);
        auto* layoutRow = new QHBoxLayout(row);
        layoutRow->setContentsMargins(10, 7, 10, 7);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new AppLabel(title, AppTheme::sans({.size = 14, .weight = 600}), row));
        auto* subtitle = new AppLabel(desktop ? checkRowSubtitle(check, app) : narrowCheckRowSubtitle(check, app),
                                      AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), row);
        subtitle->setObjectName(QStringLiteral("checkRowSubtitle"));
        texts->addWidget(subtitle);
        layoutRow->addLayout(texts, 1);
        if (active)
            layoutRow->addWidget(new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 15, .weight = 700,
                                                                                   .color = AppTheme::color(AppTheme::success)}), row));
        // Has to come after the last child is added: a child created later would swallow taps on
        // its part of the row. The search is recursive, and the row itself stays clickable.
        for (QWidget* child : row->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(row);
    }
    column->addWidget(hairline(card));
    // `close` may lead to the context being destroyed, so the toast checks this pointer
    // afterwards.
    QPointer<QWidget> toastContext(context);
    HoverBox* create = textBox(QStringLiteral("＋  Создать новый чек"),
                               AppTheme::sans({.size = 14, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}),
                               {.hoverFill = AppTheme::color(AppTheme::background), .radius = 10},
                               [guard, close, toastContext] {
                                   if (!guard)
                                       return;
                                   // The check is added first so that activeCheck() below gives
                                   // the new check's number to the toast.
                                   guard->newCheck();
                                   close();
                                   if (toastContext)
                                       showToast(toastContext, QStringLiteral("Создан чек №%1").arg(guard->activeCheck().number));
                               }, card);
    // Leaves out the "＋" of the visible text, which a screen reader would otherwise read.
    create->setAccessibleName(QStringLiteral("Создать новый чек"));
    create->setFixedHeight(40);
    column->addWidget(create);
    return card;
}
