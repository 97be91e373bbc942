#pragma once

// The register's root page, shown by the start-up gate while a venue is bound. It owns the one
// KassaController of the register for as long as it lives and chooses, on every change of the
// controller, of AppState and of the window's width, which face the register shows: the cashier
// PIN screen while nobody is unlocked, else the desktop layout on a window at least 920 logical
// pixels wide and the narrow layout on a narrower one. A face is created when it is chosen and
// kept while it stays chosen; the desktop's view state therefore starts afresh after an unlock
// and after a widening, while the narrow layout's view state lives here and survives both.

#include "app/register/debounce_timer.h"
#include "app/screens/kassa/compact/narrow_view_state.h"
#include "app/screens/kassa/pin_screen.h"
#include "app/printing/printer_ui.h"
#include "app/utils/barcode_wedge.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class KassaController;
class KassaDesktop;
class KassaNarrow;
class QVBoxLayout;

// What the register shows.
enum class KassaFace { Pin, Desktop, Narrow };

// The PIN screen without a cashier; else the desktop layout from 920 px on (920 itself is wide).
KassaFace chooseKassaFace(bool hasCashier, int windowWidth);

// What the program leaves at its defaults and tests replace.
struct KassaScreenOptions {
    PrinterPickerOptions printing{};
    PinScheduler pinScheduler{};
    // The open-check save timer of the controller; the 400 ms timer by default.
    std::function<std::unique_ptr<DebounceTimer>()> saveTimer{};
    std::function<BarcodeWedge::TimePoint()> keyTime{};
};

class KassaScreen : public QWidget {
    Q_OBJECT
public:
    explicit KassaScreen(AppState& state, QWidget* parent = nullptr, KassaScreenOptions options = {});
    ~KassaScreen() override;

    KassaController& controller() const { return *_controller; }
    KassaFace face() const { return _face; }
    PinScreen* pinScreen() const { return _pin; }
    KassaDesktop* desktop() const;
    KassaNarrow* narrow() const;
    NarrowViewState& narrowState() { return _narrow; }

    // The register never keeps the window from narrowing: under 920 px it changes its face.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    // After the face was chosen again (tests wait for it).
    void faceChosen(KassaFace face);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleChoice();
    void chooseFace();
    void dropFace();

    AppState& _state;
    KassaScreenOptions _options;
    std::unique_ptr<KassaController> _controller;
    NarrowViewState _narrow;
    QVBoxLayout* _layout = nullptr;
    std::optional<KassaFace> _shown;
    KassaFace _face = KassaFace::Pin;
    QPointer<PinScreen> _pin;
    QPointer<KassaDesktop> _desktop;
    QPointer<KassaNarrow> _narrowFace;
    bool _choicePending = false;
};
