#pragma once

// The halls view of the narrow register layout: it fills the whole register while the narrow
// view state's hall mode is on. A dark header with the service-fee chip and the cashier chip
// (which locks the register), the halls as chips, the tables of the chosen hall as cards, and the
// takeaway button at the bottom; its sheets open a table and add, edit and delete halls and
// tables (HallsFlow).

#include "app/models.h"
#include "app/screens/kassa/halls_flow.h"
#include "app/widgets/queued_redraw.h"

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

    // What the header's chips do.
    void lock();
    void openServiceSheet();

signals:
    // After every redraw (tests wait for it).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header();
    QWidget* hallRow(qint64 shownHall);
    QWidget* tableCard(const RestTable& table);

    AppState& _app;
    QPointer<KassaController> _controller;
    NarrowViewState& _view;
    HallsFlow _flow;
    QueuedRedraw _rebuild;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
};
