/*
 * Builds the form that sets the service percent held in AppState. A chip tap and the OK button
 * both write through setServiceFeePct and then redraw the chips, so the highlighted chip is worked
 * out from the stored value. The typed field goes through parseServicePercent first, and a refused
 * text changes nothing but the error label. The last button only closes the form, since there is
 * nothing left to save by then.
 */
#include "app/screens/kassa/service_fee_dialog.h"

#include "app/register/kassa_desktop_texts.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

void openServiceFeeForm(RegisterLayout layout, QWidget* context, AppState& app)
{
    QWidget* body = formBody(layout, QStringLiteral("service"), 12);
    auto* column = formColumn(body);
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
    column->addWidget(formCaption(QStringLiteral("Своё значение, %"), body));
    auto* customRow = new QHBoxLayout;
    customRow->setSpacing(8);
    auto* custom = new DesktopInput(QString::number(app.serviceFeePct), QStringLiteral("Например: 7"), body);
    custom->setObjectName(QStringLiteral("serviceInput"));
    customRow->addWidget(custom, 1);
    column->addLayout(customRow);
    // A typed percent that is not a whole number from 0 to 100 is refused here, never stored as 0.
    auto* error = new AppLabel(kServicePercentError, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::danger)}), body);
    error->setObjectName(QStringLiteral("serviceError"));
    error->hide();
    column->addWidget(error);

    AppState* state = &app;
    // The draw function has to reach itself from the chip handlers. It holds itself only weakly,
    // as a strong pointer would form a cycle and never be freed; the strong one that keeps it
    // alive sits in the OK handler.
    auto drawChips = std::make_shared<std::function<void()>>();
    *drawChips = [chips, chipRow, state, custom, error, weakDraw = std::weak_ptr(drawChips)] {
        // A redraw can be started by a tap on one of these very chips, so they are hidden at once
        // and deleted later, after their handler has returned.
        for (QWidget* old : chips->findChildren<HoverBox*>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        int index = 0;
        for (const qint64 percent : {0, 5, 10, 15}) {
            const QString label = percent == 0 ? QStringLiteral("Не использовать") : QStringLiteral("%1%").arg(percent);
            // A stored 10 highlights the third chip, while a typed 7 matches none of the four. The
            // zero chip gets stretch 2 against 1 because its label is longer.
            chipRow->insertWidget(index++, chipButton(label, state->serviceFeePct == percent, [state, custom, error, percent, weakDraw] {
                state->setServiceFeePct(percent);
                custom->setText(QString::number(percent));
                error->hide();
                if (auto draw = weakDraw.lock())
                    (*draw)();
            }, chips), percent == 0 ? 2 : 1);
        }
    };
    (*drawChips)();
    auto* ok = new PrimaryButton(QStringLiteral("OK"), [state, custom, error, drawChips] {
        const std::optional<qint64> percent = parseServicePercent(custom->text());
        // This also hides the message left by an earlier refused attempt once the text is valid.
        error->setVisible(!percent);
        if (!percent)
            return;
        state->setServiceFeePct(*percent);
        (*drawChips)();
    }, body);
    ok->setObjectName(QStringLiteral("serviceOk"));
    customRow->addWidget(ok);
    column->addWidget(formButton(QStringLiteral("Готово"), [body] { ModalRoute::closeFrom(body); }, body));
    showForm(layout, context, QStringLiteral("Процент за обслуживание"), body);
}
