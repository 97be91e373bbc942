/*
 * Shows one full-size page at a time and swaps it when the cashier or the window's width calls for
 * another. Signals and resizes only request a choice; chooseFace() makes it from the event loop
 * and rebuilds the page just when the result differs from the one shown. The pages borrow the
 * controller and the state held here, so they must be gone before those are.
 */
#include "app/screens/kassa/kassa_screen.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop.h"
#include "app/screens/kassa/compact/kassa_narrow.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

// The missing cashier wins over the width. With a cashier, 919 gives Narrow and 920 gives Desktop.
KassaFace chooseKassaFace(bool hasCashier, int windowWidth)
{
    if (!hasCashier)
        return KassaFace::Pin;
    return windowWidth >= kWideWindowWidth ? KassaFace::Desktop : KassaFace::Narrow;
}

KassaScreen::KassaScreen(AppState& state, QWidget* parent, KassaScreenOptions options)
    : QWidget(parent), _state(state), _options(std::move(options))
{
    setObjectName(QStringLiteral("kassaScreen"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // An empty factory passes null for the timer.
    _controller = std::make_unique<KassaController>(state, true, _options.saveTimer ? _options.saveTimer() : nullptr);
    connect(_controller.get(), &KassaController::changed, this, &KassaScreen::scheduleChoice);
    connect(&_state, &AppState::changed, this, &KassaScreen::scheduleChoice);
    chooseFace();
}

KassaScreen::~KassaScreen()
{
    // The faces go before the controller they show.
    delete _pin;
    delete _desktop;
    delete _narrowFace;
    _controller->dispose();
}

KassaDesktop* KassaScreen::desktop() const
{
    return _desktop;
}

KassaNarrow* KassaScreen::narrow() const
{
    return _narrowFace;
}

void KassaScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void KassaScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleChoice();
}

void KassaScreen::scheduleChoice()
{
    if (_choicePending)
        return;
    _choicePending = true;
    // Chosen from the event loop: the button that locked or unlocked the register is still running.
    QTimer::singleShot(0, this, [this] { chooseFace(); });
}

void KassaScreen::dropFace()
{
    for (QWidget* old : {static_cast<QWidget*>(_pin), static_cast<QWidget*>(_desktop), static_cast<QWidget*>(_narrowFace)})
        if (old) {
            old->hide();
            _layout->removeWidget(old);
            old->deleteLater();
        }
    // Cleared at once, so the accessors do not return a page that is only waiting for deletion.
    _pin.clear();
    _desktop.clear();
    _narrowFace.clear();
}

void KassaScreen::chooseFace()
{
    _choicePending = false;
    if (_controller->isDisposed())
        return;
    // The width of the whole window decides, not that of this widget.
    const int width = window()->width();
    _face = chooseKassaFace(_controller->cashier().has_value(), width);
    // _shown starts empty and so differs from the first result, while _face already holds Pin and
    // could not tell that nothing has been built.
    if (_shown != _face) {
        dropFace();
        switch (_face) {
        case KassaFace::Pin:
            _pin = new PinScreen(*_controller, this, _options.pinScheduler);
            _layout->addWidget(_pin);
            _pin->show();
            _pin->setFocus(Qt::OtherFocusReason);
            break;
        case KassaFace::Desktop: {
            KassaDesktopOptions desktopOptions;
            desktopOptions.printing = _options.printing;
            desktopOptions.keyTime = _options.keyTime;
            _desktop = new KassaDesktop(_state, *_controller, this, desktopOptions);
            _layout->addWidget(_desktop);
            _desktop->show();
            break;
        }
        case KassaFace::Narrow:
            _narrowFace = new KassaNarrow(_state, *_controller, _narrow, _options.printing, this);
            _layout->addWidget(_narrowFace);
            _narrowFace->show();
            break;
        }
        _shown = _face;
    }
    // Sent even when the face stayed the same.
    emit faceChosen(_face);
}
