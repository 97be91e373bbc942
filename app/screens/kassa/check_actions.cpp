/*
 * Carries out what the user can do with the active check: detach its client, print a precheck or
 * pay. Each action first tests that the objects it needs are still there and gives up silently if
 * not. The check is looked up at the moment of the call, so a switch to another check needs no
 * update here.
 */
#include "app/screens/kassa/check_actions.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/payment_screen.h"
#include "app/register/precheck_receipt.h"
#include "app/screens/kassa/register_view_state.h"
#include "app/state/app_state.h"
#include "app/widgets/toast.h"

CheckActions::CheckActions(RegisterLayout layout, QWidget* panel, AppState& app, KassaController& controller,
                           RegisterViewState& view, PrinterPickerOptions printing)
    : _layout(layout), _panel(panel), _app(&app), _controller(&controller), _view(&view), _printing(std::move(printing))
{
}

void CheckActions::detachClient() const
{
    if (!_controller)
        return;
    // Done even without a panel, which is needed only for the message.
    _controller->detachClient();
    if (_panel)
        showToast(_panel, QStringLiteral("Клиент откреплён"), ToastStyle::neutral(Icons::personOff));
}

void CheckActions::printPrecheck() const
{
    if (!_controller || !_panel)
        return;
    const CheckDoc& check = _controller->activeCheck();
    if (check.lines.isEmpty()) {
        showToast(_panel, QStringLiteral("Чек пуст"), ToastStyle::neutral(Icons::info));
        return;
    }
    ensurePrinterAndPrint(_panel, precheckReceipt(check, *_app, _controller->cashier(), check.dueFor(*_app), _app->now()), _printing);
}

void CheckActions::pay() const
{
    if (!_controller || !_panel)
        return;
    const CheckDoc& check = _controller->activeCheck();
    // A check that cannot be paid is left as it is, without a message.
    if (!check.isPayableFor(*_app))
        return;
    if (_view)
        _view->setChecksOpen(false);
    showPaymentScreen(_panel, *_app, *_controller, check.id(), _printing);
}
