#pragma once

// The wide layout of the register. Two views under one dark top bar: the halls view (hall chips,
// table cards, takeaway) and the register view (the check panel beside the catalogue, with the
// sale-sync warning under the bar). It frames both: the view state, the top bar with the checks
// dropdown, the service-fee dialog, the shortcuts (Esc, Ctrl+F), the 30 s redraw while table rent
// runs, and the hook that hands every hardware key press to the barcode wedge while the register
// is the topmost page. It draws itself again whenever the state or the controller notifies.

#include "app/screens/kassa/kassa_desktop_view.h"
#include "app/widgets/queued_redraw.h"
#include "app/printing/printer_ui.h"
#include "app/utils/barcode_wedge.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppState;
class CheckPanel;
class DesktopCatalog;
class HallsView;
class KassaController;
class KassaDesktopKeyHook;
class QKeyEvent;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

struct KassaDesktopOptions {
    // The receipt printer of the precheck; the program's by default.
    PrinterPickerOptions printing{};
    // The time of a key press for the barcode wedge; the steady clock by default.
    std::function<BarcodeWedge::TimePoint()> keyTime{};
};

class KassaDesktop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRentRefreshMs = 30000;
    static constexpr int kTopBarHeight = 52;

    KassaDesktop(AppState& app, KassaController& controller, QWidget* parent = nullptr, KassaDesktopOptions options = {});
    ~KassaDesktop() override;

    KassaDesktopView& view() { return _view; }
    DesktopCatalog* catalog() const { return _catalog; }
    CheckPanel* checkPanel() const { return _panel; }
    HallsView* hallsView() const { return _halls; }

    // The register's shortcuts; true when the key was used.
    bool handleKey(QKeyEvent* event);
    // The global key hook: true when the event is consumed (the Enter that ends a scanned code).
    bool handleScannerKey(QKeyEvent* event, BarcodeWedge::TimePoint time);
    // The 30 s tick: redraws only while some seated check pays table rent.
    void rentTick();
    // Opens the service-fee dialog of the halls view's top bar.
    void openServiceDialog();
    // True while nothing (a dialog, a sheet, another page) lies above the register.
    bool isTopmost() const;

signals:
    // After every redraw (tests and screenshots wait for it).
    void redrawn();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    QWidget* topBar(bool hallsView);
    void placeDropdown();
    void lock();
    void openOrders();
    void openFunctions();

    AppState& _app;
    QPointer<KassaController> _controller;
    QueuedRedraw _redraw{this, [this] { redraw(); }};
    KassaDesktopOptions _options;
    KassaDesktopView _view;
    BarcodeWedge _wedge;
    KassaDesktopKeyHook* _keyHook = nullptr;
    QTimer* _rentTimer = nullptr;

    QVBoxLayout* _topBarHolder = nullptr;
    QWidget* _topBar = nullptr;
    QStackedWidget* _stack = nullptr;
    HallsView* _halls = nullptr;
    QWidget* _registerView = nullptr;
    QVBoxLayout* _bannerHolder = nullptr;
    QWidget* _banner = nullptr;
    QWidget* _panelColumn = nullptr;
    CheckPanel* _panel = nullptr;
    DesktopCatalog* _catalog = nullptr;
    QWidget* _dropdownLayer = nullptr;
};
