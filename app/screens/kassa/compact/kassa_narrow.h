#pragma once

// The narrow layout of the register, for windows under 920 px. While the view state's hall mode
// is on, the halls view fills it; otherwise the sale view: a dark top bar (back to the halls, the
// check selector, orders, functions, the cashier who locks) with the segment tabs "Чек" and
// "Клиент", the sale-sync warning, and the work area with the catalogue or the client picker above
// the check panel. The checks dropdown lies over the work area. The view state is the register
// screen's (NarrowViewState); this widget only draws it and is drawn again whenever the state,
// AppState or the controller notifies.

#include "app/widgets/queued_redraw.h"
#include "app/printing/printer_ui.h"

#include <QPointer>
#include <QWidget>

class AppState;
class ClientTab;
class KassaController;
class NarrowCatalog;
class NarrowCheckPanel;
class NarrowHallsView;
class NarrowViewState;
class QStackedWidget;
class QVBoxLayout;

class KassaNarrow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDropdownWidth = 250;

    KassaNarrow(AppState& app, KassaController& controller, NarrowViewState& view, PrinterPickerOptions printing = {},
                QWidget* parent = nullptr);

    NarrowViewState& view() const { return _view; }
    NarrowHallsView* hallsView() const { return _halls; }
    NarrowCatalog* catalog() const { return _catalog; }
    NarrowCheckPanel* checkPanel() const { return _panel; }
    // The client picker while the "Клиент" tab is chosen, else null.
    ClientTab* clientTab() const;

    // What the top bar's buttons do.
    void openHalls();
    void openOrders();
    void openFunctions();
    void lock();

signals:
    // After every redraw (tests and screenshots wait for it).
    void redrawn();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    QWidget* topBar();
    QWidget* segmentTabs();
    void placeDropdown();
    void positionDropdown();

    AppState& _app;
    QPointer<KassaController> _controller;
    QueuedRedraw _redraw{this, [this] { redraw(); }};
    NarrowViewState& _view;
    PrinterPickerOptions _printing;

    QStackedWidget* _stack = nullptr;
    NarrowHallsView* _halls = nullptr;
    QWidget* _saleView = nullptr;
    QVBoxLayout* _topHolder = nullptr;
    QWidget* _topBar = nullptr;
    QVBoxLayout* _bannerHolder = nullptr;
    QWidget* _banner = nullptr;
    QWidget* _workArea = nullptr;
    QVBoxLayout* _workColumn = nullptr;
    NarrowCatalog* _catalog = nullptr;
    QPointer<ClientTab> _clientTab;
    NarrowCheckPanel* _panel = nullptr;
    QWidget* _dropdownLayer = nullptr;
    QPointer<QWidget> _dropdownCard;
};
