#pragma once

// What the halls view does, in both register layouts: a tap on a table card (back to the table's
// check, or a new check after asking for the guests where the venue wants that), takeaway, and
// the forms that add, edit and delete halls and tables (halls_dialogs.cpp). A form works on its
// own copies of the values and writes nothing before its main button; a record edited there is
// found again by its id and saved whole under it. The narrow layout knows no hourly rate: tables
// made there have none, and editing a table there keeps the rate it has.

#include "app/models.h"
#include "app/screens/kassa/register_forms.h"

#include <QPointer>

class AppState;
class KassaController;
class RegisterViewState;
class QWidget;

class HallsFlow {
public:
    // `view` is the halls view: the forms and toasts open over it, and once it is gone their
    // buttons write nothing.
    HallsFlow(RegisterLayout layout, QWidget* view, AppState& app, KassaController& controller, RegisterViewState& state);

    void tapTable(qint64 tableId) const;
    void startTakeaway() const;

    void openGuests(const RestTable& table) const;
    void openTableAdd() const;
    void openTableEdit(const RestTable& table) const;
    void openHallAdd() const;
    void openHallEdit(const Hall& hall) const;

private:
    // Opens (or goes back to) the table's check; the register view then shows.
    void openTableAt(qint64 guests, const RestTable& table) const;

    RegisterLayout _layout;
    QPointer<QWidget> _view;
    AppState* _app;
    QPointer<KassaController> _controller;
    QPointer<RegisterViewState> _state;
};
