/*
 * Holds the desktop register together: a top bar over a stack of two pages, the halls and the
 * register with its check panel and catalog. Changes of AppState, the controller or the view state
 * lead to redraw(), which renews the top bar, the warning banner, the page on show and the checks
 * dropdown. Handlers therefore mostly change state and leave the drawing to it. Keys come in two
 * ways: shortcuts through the widget's own key events, and scanner input through a key hook that
 * works only while this register is on top.
 */
#include "app/screens/kassa/kassa_desktop.h"

#include "app/screens/kassa/check_panel.h"
#include "app/screens/kassa/checks_dropdown.h"
#include "app/screens/kassa/desktop_catalog.h"
#include "app/screens/kassa/functions/functions_sheet.h"
#include "app/screens/kassa/halls_view.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_key_hook.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/screens/kassa/register_top_bar.h"
#include "app/screens/kassa/sale_sync_banner.h"
#include "app/screens/kassa/service_fee_dialog.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/navigation.h"
#include "app/widgets/ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QRgb kDotOn = 0xFF8FBC66;

}  // namespace

KassaDesktop::KassaDesktop(AppState& app, KassaController& controller, QWidget* parent, KassaDesktopOptions options)
    : QWidget(parent), _app(app), _controller(&controller), _options(std::move(options))
{
    setObjectName(QStringLiteral("kassaDesktop"));
    // The register itself must be able to hold the focus, or its shortcuts would have no receiver
    // while no field inside is active.
    setFocusPolicy(Qt::StrongFocus);
    // The clock can be supplied from outside; by default key times come from the wedge's own
    // clock.
    if (!_options.keyTime)
        _options.keyTime = [] { return BarcodeWedge::Clock::now(); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar and the banner are replaced at redraws, so each gets a holder layout that keeps its
    // place in the column.
    _topBarHolder = new QVBoxLayout;
    _topBarHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_topBarHolder);
    _stack = new QStackedWidget(this);
    column->addWidget(_stack, 1);

    _halls = new HallsView(app, controller, _view, _stack);
    _stack->addWidget(_halls);

    _registerView = new QWidget(_stack);
    _registerView->setObjectName(QStringLiteral("registerView"));
    auto* registerColumn = new QVBoxLayout(_registerView);
    registerColumn->setContentsMargins(0, 0, 0, 0);
    registerColumn->setSpacing(0);
    // Inside the register page, so the banner pushes down the panel and catalog and is not seen
    // over the halls.
    _bannerHolder = new QVBoxLayout;
    _bannerHolder->setContentsMargins(0, 0, 0, 0);
    registerColumn->addLayout(_bannerHolder);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    _panel = new CheckPanel(app, controller, _view, _options.printing, _registerView);
    _panel->setFixedWidth(CheckPanel::kWidth);
    body->addWidget(_panel);
    auto* divider = new QWidget(_registerView);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
    body->addWidget(divider);
    _catalog = new DesktopCatalog(app, controller, _registerView);
    body->addWidget(_catalog, 1);
    registerColumn->addLayout(body, 1);
    _stack->addWidget(_registerView);

    QPointer<KassaDesktop> self(this);
    // Asked by the catalog at later moments, hence the guarded pointer: with the desktop gone the
    // answer is true, as in the halls, and the view state is not touched.
    _catalog->setHallModeQuery([self] { return !self || self->_view.hallMode(); });
    // The catalog reports which check line to highlight; an empty id clears the highlight. The
    // line goes through the view state, so the panel can pick it up when it is drawn again.
    connect(_catalog, &DesktopCatalog::flashedLineChanged, this, [this](const QString& lineId) {
        _view.setFlashedLine(lineId.isEmpty() ? std::nullopt : std::optional<QString>(lineId));
    });

    // One layer serves for the whole life of the register. It starts hidden, and placeDropdown()
    // fills it anew each time.
    auto* layer = new DropdownLayer([this] { _view.setChecksOpen(false); }, this);
    layer->hide();
    _dropdownLayer = layer;

    _rentTimer = new QTimer(this);
    _rentTimer->setInterval(kRentRefreshMs);
    connect(_rentTimer, &QTimer::timeout, this, &KassaDesktop::rentTick);
    _rentTimer->start();
    // The hook sees keys wherever the focus is, so a scan counts even when a field or button
    // inside the register holds it. The time is taken as the key arrives.
    _keyHook = new KassaDesktopKeyHook([this](QKeyEvent* event) { return handleScannerKey(event, _options.keyTime()); }, this);

    // Followed only now, when all the parts that redraw() touches exist; the call after it draws
    // the first state.
    _redraw.follow(&app, &AppState::changed);
    _redraw.follow(&controller, &KassaController::changed);
    _redraw.follow(&_view, &KassaDesktopView::changed);
    redraw();
}

KassaDesktop::~KassaDesktop()
{
    // As a child it would otherwise be deleted by the base class, after the wedge and the view
    // state its callback uses have already been destroyed.
    delete _keyHook;  // no key reaches a register that is going away
    _keyHook = nullptr;
}

void KassaDesktop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void KassaDesktop::redraw()
{
    // Signals can still arrive while the controller is being taken down; the last drawing then
    // simply stays.
    if (!_controller || _controller->isDisposed())
        return;
    const bool hallMode = _view.hallMode();
    if (hallMode && _view.checksOpen()) {
        // Closing it here is part of the drawing, so the change is kept from asking for one more
        // redraw.
        const QSignalBlocker quiet(&_view);  // the dropdown belongs to the register view
        _view.setChecksOpen(false);
    }
    // One of the bar's own buttons may have caused this redraw and still be running its action, so
    // the bar is hidden now and deleted later from the event loop.
    if (_topBar) {
        _topBar->hide();
        _topBar->deleteLater();
    }
    _topBar = topBar(hallMode);
    _topBarHolder->addWidget(_topBar);

    if (_banner) {
        _banner->hide();
        _banner->deleteLater();
        // Cleared because placeDropdown() reads this pointer to learn whether a banner takes up
        // height.
        _banner = nullptr;
    }
    if (!hallMode && _app.saleSyncFailed) {
        _banner = saleSyncBanner(_app, QMargins(14, 8, 8, 8), _registerView);
        _bannerHolder->addWidget(_banner);
    }

    QWidget* shown = hallMode ? static_cast<QWidget*>(_halls) : _registerView;
    // Only the page on show is rebuilt. The other may be out of date until hall mode changes,
    // which brings a redraw of its own.
    if (hallMode)
        _halls->rebuild();
    else
        _panel->rebuild();
    // Has to be read before the stack is switched, or the two would always be equal.
    const bool switched = _stack->currentWidget() != shown;
    _stack->setCurrentWidget(shown);
    // After a switch the focus may have been left on the hidden page, so the register takes it to
    // keep its shortcuts working. If a widget inside still has the focus it is left alone, and an
    // ordinary redraw never moves it.
    if (switched && isVisible() && !(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        setFocus(Qt::OtherFocusReason);

    // Comes last because the dropdown's position depends on whether a banner was just made.
    placeDropdown();
    emit redrawn();
}

QWidget* KassaDesktop::topBar(bool hallsView)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(kTopBarHeight);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#topBar { background: #2D2C28; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    const QColor white = AppTheme::color(AppTheme::white);
    if (hallsView) {
        auto* title = new AppLabel(QStringLiteral("Залы"), AppTheme::serif(700, 18, white), bar);
        title->setContentsMargins(6, 0, 6, 0);
        row->addWidget(title);
    } else {
        row->addWidget(darkBarButton(QStringLiteral("‹  Залы"), 13.5, false, [this] {
            // The dropdown is closed before the mode changes, so it is not open when the user
            // comes back from the halls.
            _view.setChecksOpen(false);
            _view.setHallMode(true);
        }, bar));
        const qint64 number = _controller ? _controller->activeCheck().number : 0;
        HoverBox* checkButton = darkBarButton(QStringLiteral("Чек №%1  ▼").arg(number), 13.5, true,
                                          [this] { _view.setChecksOpen(!_view.checksOpen()); }, bar);
        checkButton->setObjectName(QStringLiteral("checkButton"));
        row->addWidget(checkButton);
    }
    row->addStretch(1);
    if (hallsView) {
        HoverBox* service = darkBarButton(serviceFeeButtonText(_app.serviceFeePct), 13.5, true, [this] { openServiceDialog(); }, bar);
        service->setObjectName(QStringLiteral("serviceButton"));
        row->addWidget(service);
    }
    HoverBox* orders = darkBarButton(QStringLiteral("🧾 Заказы"), 13.5, false, [this] { openOrders(); }, bar);
    orders->setAccessibleName(QStringLiteral("Заказы"));
    row->addWidget(orders);
    row->addWidget(darkBarButton(QStringLiteral("☰"), 13.5, false, [this] { openFunctions(); }, bar));

    const QString name = cashierButtonName(_controller ? _controller->cashier() : std::nullopt);
    // Name and dot have separate sources: the name comes from the controller's cashier, the dot's
    // colour from whether AppState has a current employee.
    row->addWidget(cashierButton(name, AppTheme::color(_app.currentEmployee ? kDotOn : AppTheme::faint), 10, 6, [this] { lock(); }, bar));
    return bar;
}

void KassaDesktop::placeDropdown()
{
    // The view state alone is not enough: the dropdown also needs the register page and a live
    // controller, as its card is built from the checks.
    const bool open = _view.checksOpen() && !_view.hallMode() && _controller;
    // Just the direct children, meaning the former card; what is inside it goes with it. It is
    // removed before the check for open, so a closed layer keeps no stale card.
    for (QWidget* old : _dropdownLayer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    if (!open) {
        _dropdownLayer->hide();
        return;
    }
    // The body starts under the top bar, and under the sync warning while that shows.
    const int top = kTopBarHeight + (_banner ? _banner->sizeHint().height() : 0);
    // The layer covers everything below that edge. The banner's size hint is used above because a
    // banner just added has not been laid out yet and has no real height.
    _dropdownLayer->setGeometry(0, top, width(), height() - top);
    QWidget* card = checksDropdownCard(RegisterLayout::Desktop, _app, *_controller, [this] { _view.setChecksOpen(false); }, this);
    card->setParent(_dropdownLayer);
    card->setFixedWidth(300);
    // The width is fixed first, so the height is worked out for 300 px.
    card->adjustSize();
    card->move(96, 6);
    card->show();
    _dropdownLayer->show();
    // The layer lies over the stack as a sibling and has to be lifted above it to be seen and
    // clicked.
    _dropdownLayer->raise();
}

void KassaDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layer is in no layout, so it must be fitted to the new size by hand; this also makes its
    // card anew.
    if (_dropdownLayer->isVisible())
        placeDropdown();
}

void KassaDesktop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // When the register appears it takes the focus unless something inside already has it, so a
    // field given the focus beforehand keeps it.
    if (!(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        setFocus(Qt::OtherFocusReason);
}

void KassaDesktop::openServiceDialog()
{
    openServiceFeeForm(RegisterLayout::Desktop, this, _app);
}

void KassaDesktop::lock()
{
    if (_controller)
        lockRegister(_app, *_controller);
}

void KassaDesktop::openOrders()
{
    // Closed first, as for the functions sheet, so the dropdown isn't left open behind what comes
    // up.
    _view.setChecksOpen(false);
    if (_controller)
        openOrdersScreen(this, *_controller, _options.printing);
}

void KassaDesktop::openFunctions()
{
    _view.setChecksOpen(false);
    if (_controller)
        showFunctionsSheet(this, *_controller, _options.printing);
}

void KassaDesktop::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        event->ignore();
}

// Returns true only for a key it has used. Held keys are skipped, so one long press of Escape
// cannot close the dropdown and then leave the register page as well.
bool KassaDesktop::handleKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->key() == Qt::Key_Escape) {
        // Escape goes back one step at a time: the first press closes an open dropdown, the next
        // goes to the halls, and there the key is left to others.
        if (_view.checksOpen()) {
            _view.setChecksOpen(false);
            return true;
        }
        if (_view.hallMode())
            return false;
        _view.setHallMode(true);
        return true;
    }
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        // The search field is on the register page, so in the halls the shortcut has nothing to
        // focus.
        if (_view.hallMode())
            return false;
        _catalog->focusSearch();
        return true;
    }
    return false;
}

// Tells whether scanner keys belong to this register: it must be visible, with a live controller,
// no dialog over it and no other screen above it.
bool KassaDesktop::isTopmost() const
{
    if (!isVisible() || !_controller || _controller->isDisposed())
        return false;
    for (ModalRoute* route : ModalRoute::openRoutes(window()))
        if (!route->isClosing())
            return false;
    const Navigator* navigator = Navigator::of(this);
    // Without a navigator there is no stack of screens that could cover the register.
    if (!navigator)
        return true;
    const QWidget* top = navigator->top();
    // The top screen may be the register itself or a page that contains it.
    return top && (top == this || top->isAncestorOf(this));
}

// Feeds the wedge character by character and asks it for a code at Enter. True means the key was
// used up by a scan; every other key is reported as unused.
bool KassaDesktop::handleScannerKey(QKeyEvent* event, BarcodeWedge::TimePoint time)
{
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (!isTopmost())
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without a code this is an ordinary Enter and goes on to the focused widget.
        const std::optional<QString> code = _wedge.onEnter(time);
        if (!code || _view.hallMode())
            return false;  // in the halls view a scanned code is dropped without a word
        _catalog->handleScannedCode(*code);
        return true;
    }
    // Keys without text, such as Shift, are not passed to the wedge. Characters are only noted
    // here, so typing in a field goes on as usual.
    if (!event->text().isEmpty())
        _wedge.onChar(event->text(), time);
    return false;
}

// Rent grows with time and no signal tells of it, so the timer asks for a redraw. A hidden
// register skips this.
void KassaDesktop::rentTick()
{
    if (!_controller || !isVisible())
        return;
    // One seated check with a rate above zero is enough, as a single redraw refreshes everything;
    // with none, nothing on show depends on the clock here and no redraw is asked for.
    for (const CheckDoc& check : _controller->checks())
        if (check.seatedAt && check.rentRateFor(_app) > 0) {
            _redraw.request();
            return;
        }
}
