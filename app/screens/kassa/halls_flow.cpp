/*
 * Turns taps in the halls into calls on the register controller. An occupied table goes back to
 * its check, a free one starts either with the guests form or with zero guests, and takeaway needs
 * no table at all. Opening a check and starting takeaway both tell the controller first and then
 * leave hall mode in the shared view state.
 */
#include "app/screens/kassa/halls_flow.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/register_view_state.h"
#include "app/state/app_state.h"

HallsFlow::HallsFlow(RegisterLayout layout, QWidget* view, AppState& app, KassaController& controller, RegisterViewState& state)
    : _layout(layout), _view(view), _app(&app), _controller(&controller), _state(&state)
{
}

void HallsFlow::tapTable(qint64 tableId) const
{
    if (!_controller)
        return;
    std::optional<RestTable> table;
    for (const RestTable& entry : _app->tables)
        if (entry.id == tableId) {
            // A copy, so the steps below don't hold a reference into the list in AppState.
            table = entry;
            break;
        }
    if (!table)
        return;
    for (const CheckDoc& check : _controller->checks())
        if (check.tableId == tableId) {  // occupied: back to its check, guests kept
            openTableAt(check.guests, *table);
            return;
        }
    if (_app->askGuests)
        openGuests(*table);
    else
        openTableAt(0, *table);
}

void HallsFlow::openTableAt(qint64 guests, const RestTable& table) const
{
    if (!_controller)
        return;
    _controller->openTable(guests, table.hallId, table.id);
    if (_state)
        _state->setHallMode(false);
}

void HallsFlow::startTakeaway() const
{
    if (!_controller)
        return;
    _controller->startTakeaway();
    if (_state)
        _state->setHallMode(false);
}
