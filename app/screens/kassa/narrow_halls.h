#pragma once

// The halls view of the narrow register layout: it fills the whole register while the narrow
// view state's hall mode is on. A dark header with the service-fee chip and the cashier chip
// (which locks the register), the halls as chips, the tables of the chosen hall as cards, and the
// takeaway button at the bottom; its sheets open a table and add, edit and delete halls and
// tables. This layout knows no hourly rate: tables made here have none, and editing a table
// here keeps the rate it has. Sheets hold their record by id and save it whole under that id.

#include "app/models.h"

#include <QPointer>
#include <QWidget>

class AppState;
class KassaController;
class NarrowViewState;
class QVBoxLayout;

class NarrowHallsView : public QWidget {
    Q_OBJECT
public:
    NarrowHallsView(AppState& app, KassaController& controller, NarrowViewState& view, QWidget* parent = nullptr);

    void rebuild();

    // What the cards, chips and buttons do.
    void tapTable(qint64 tableId);
    void startTakeaway();
    void lock();
    void openGuestsSheet(const RestTable& table);
    void openTableAddSheet();
    void openTableEditSheet(const RestTable& table);
    void openHallAddSheet();
    void openHallEditSheet(const Hall& hall);
    void openServiceSheet();

signals:
    // After every redraw (tests wait for it).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRebuild();
    QWidget* header();
    QWidget* hallRow(qint64 shownHall);
    QWidget* tableGrid(qint64 shownHall);
    QWidget* tableCard(const RestTable& table);
    QWidget* hallEmpty();
    void openTableAt(qint64 guests, const RestTable& table);

    AppState& _app;
    QPointer<KassaController> _controller;
    NarrowViewState& _view;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
    bool _rebuildPending = false;
};
