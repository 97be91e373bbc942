#pragma once

// The halls view of the desktop register: the venue's halls as chips, the tables of the chosen
// hall as cards with their state (free, or occupied with the amount due and the time at the
// table), the takeaway button, and the dialogs that open a table and add, edit and delete halls
// and tables (HallsFlow). Halls and tables are records of AppState; which tables are occupied
// comes from the register's controller.

#include "app/models.h"
#include "app/screens/kassa/halls_flow.h"

#include <QPointer>
#include <QWidget>

class AppState;
class KassaController;
class KassaDesktopView;
class QVBoxLayout;

class HallsView : public QWidget {
    Q_OBJECT
public:
    HallsView(AppState& app, KassaController& controller, KassaDesktopView& view, QWidget* parent = nullptr);

    // Draws the halls and tables again from the state.
    void rebuild();

    // What the cards and buttons do.
    void tapTable(qint64 tableId) { _flow.tapTable(tableId); }
    void startTakeaway() { _flow.startTakeaway(); }
    void openGuestsDialog(const RestTable& table) { _flow.openGuests(table); }
    void openTableAddDialog() { _flow.openTableAdd(); }
    void openTableEditDialog(const RestTable& table) { _flow.openTableEdit(table); }
    void openHallAddDialog() { _flow.openHallAdd(); }
    void openHallEditDialog(const Hall& hall) { _flow.openHallEdit(hall); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* hallRow(qint64 shownHall);
    QWidget* tableCard(const RestTable& table);

    AppState& _app;
    QPointer<KassaController> _controller;
    KassaDesktopView& _view;
    HallsFlow _flow;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
};
