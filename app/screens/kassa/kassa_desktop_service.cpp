// The service-fee dialog of the desktop register's halls view: four ready percents and a typed
// one. Each choice is saved at once; the dialog stays open until "Готово".
#include "app/screens/kassa/kassa_desktop.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_texts.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

// Builds the body first and shows it last. Chips and field write straight to the app state, and
// the chips are then drawn again from that state, so the highlighted one follows what was stored,
// not what was tapped.
void KassaDesktop::openServiceDialog()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("serviceDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* hint = new AppLabel(QStringLiteral("Добавляется к счёту заказов в зале (со столом)."),
                              AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), body);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("serviceChips"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    column->addWidget(chips);

    auto* caption = new AppLabel(QStringLiteral("Своё значение, %"),
                                 AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::muted)}), body);
    column->addWidget(caption);
    auto* customRow = new QHBoxLayout;
    customRow->setSpacing(8);
    auto* custom = new DesktopInput(QString::number(_app.serviceFeePct), QStringLiteral("Например: 7"), body);
    custom->setObjectName(QStringLiteral("serviceInput"));
    customRow->addWidget(custom, 1);
    column->addLayout(customRow);

    AppState* app = &_app;
    // The drawing function sits behind a shared pointer because the chips it creates must call it
    // again. It holds itself only weakly, since a strong reference would form a cycle and never be
    // freed; the OK button's action keeps it alive after this method returns.
    auto drawChips = std::make_shared<std::function<void()>>();
    *drawChips = [chips, chipRow, app, custom, weakDraw = std::weak_ptr(drawChips)] {
        // A redraw can start from a click on one of these chips, so they are hidden now and
        // deleted once control is back in the event loop. Hidden widgets take no room in the row.
        for (QWidget* old : chips->findChildren<HoverBox*>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        int index = 0;
        for (const qint64 percent : {0, 5, 10, 15}) {
            const QString label = percent == 0 ? QStringLiteral("Не использовать") : QStringLiteral("%1%").arg(percent);
            // The chip for 0 has the longest label and gets stretch 2 against 1 for the others. A
            // stored 7 matches no chip, so none is highlighted.
            chipRow->insertWidget(index++, chipButton(label, app->serviceFeePct == percent, [app, custom, percent, weakDraw] {
                app->setServiceFeePct(percent);
                custom->setText(QString::number(percent));
                if (auto draw = weakDraw.lock())
                    (*draw)();
            }, chips), percent == 0 ? 2 : 1);
        }
    };
    (*drawChips)();
    HoverBox* ok = textBox(QStringLiteral("OK"), AppTheme::sans({.size = 14, .weight = 700, .color = AppTheme::color(AppTheme::white)}),
                           {.fill = AppTheme::color(AppTheme::accent), .hoverFill = AppTheme::color(AppTheme::accentText)},
                           [app, custom, drawChips] {
                               app->setServiceFeePct(parseServicePercent(custom->text()));
                               (*drawChips)();
                           }, body);
    // As high as the minimum height of DesktopInput, so the two line up.
    ok->setFixedSize(64, 44);
    customRow->addWidget(ok);
    // Closes without reading the field: a typed percent counts only after OK.
    auto* done = new PrimaryButton(QStringLiteral("Готово"), [body] { ModalRoute::closeFrom(body); }, body);
    done->setFullWidth(true);
    column->addWidget(done);
    showDesktopDialog(this, QStringLiteral("Процент за обслуживание"), body);
}
