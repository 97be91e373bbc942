/*
 * Shows the register on a narrow screen as a stack of two pages, the halls and the sale view, with
 * the checks dropdown floating above. What is open or chosen lives in NarrowViewState: buttons
 * only write to it, and its changed signal, like those of AppState and the controller, leads to
 * redraw(), which brings the widgets in line. Halls, catalogue and check panel are built once and
 * kept. The top bar, banner and dropdown card are replaced on each redraw, while the client tab
 * lives as long as it is chosen.
 */
#include "app/screens/kassa/compact/kassa_narrow.h"

#include "app/screens/kassa/check_tabs.h"
#include "app/screens/kassa/checks_dropdown.h"
#include "app/screens/kassa/client_tab.h"
#include "app/screens/kassa/functions/functions_sheet.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/screens/kassa/compact/narrow_catalog.h"
#include "app/screens/kassa/compact/narrow_check_panel.h"
#include "app/screens/kassa/compact/narrow_halls.h"
#include "app/screens/kassa/compact/narrow_view_state.h"
#include "app/screens/kassa/register_top_bar.h"
#include "app/screens/kassa/sale_sync_banner.h"
#include "app/state/app_state.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kWhite = AppTheme::color(AppTheme::white);
constexpr QRgb kTrack = 0xFF1F1E1B;
constexpr QRgb kBarMuted = 0xFFB7B4AA;

// A 32 × 32 glyph button of the dark bar.
HoverBox* darkButton(const QString& glyph, const QString& name, std::function<void()> onTap, QWidget* parent)
{
    HoverBox* box = textBox(glyph, AppTheme::sans({.size = 16, .color = kWhite}),
                            {.hoverFill = QColor(255, 255, 255, 30), .radius = 8}, std::move(onTap), parent);
    box->setAccessibleName(name);
    box->layout()->setContentsMargins(0, 0, 0, 0);
    box->setFixedSize(32, 32);
    return box;
}

}  // namespace

// Creates the lasting widgets and empty places for the changing ones, then lets redraw() fill
// them. That call comes last because it uses the stack, the holders, the catalogue and the
// dropdown layer.
KassaNarrow::KassaNarrow(AppState& app, KassaController& controller, NarrowViewState& view, PrinterPickerOptions printing,
                         QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view), _printing(std::move(printing))
{
    setObjectName(QStringLiteral("kassaNarrow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    column->addWidget(_stack);

    _halls = new NarrowHallsView(app, controller, view, _stack);
    _stack->addWidget(_halls);

    _saleView = new QWidget(_stack);
    _saleView->setObjectName(QStringLiteral("saleView"));
    auto* sale = new QVBoxLayout(_saleView);
    sale->setContentsMargins(0, 0, 0, 0);
    sale->setSpacing(0);
    // This layout and the banner's hold the places above the work area, so redraw() can replace
    // either widget without disturbing the order.
    _topHolder = new QVBoxLayout;
    _topHolder->setContentsMargins(0, 0, 0, 0);
    sale->addLayout(_topHolder);
    _bannerHolder = new QVBoxLayout;
    _bannerHolder->setContentsMargins(0, 0, 0, 0);
    sale->addLayout(_bannerHolder);
    _workArea = new QWidget(_saleView);
    _workArea->setObjectName(QStringLiteral("workArea"));
    _workColumn = new QVBoxLayout(_workArea);
    _workColumn->setContentsMargins(0, 0, 0, 0);
    _workColumn->setSpacing(0);
    _catalog = new NarrowCatalog(app, controller, view, _workArea);
    _workColumn->addWidget(_catalog, 1);
    _panel = new NarrowCheckPanel(app, controller, view, _printing, _workArea);
    _workColumn->addWidget(_panel);
    sale->addWidget(_workArea, 1);
    // The dropdown follows the work area's geometry, which can change without this widget being
    // resized.
    _workArea->installEventFilter(this);
    _stack->addWidget(_saleView);

    // The layer belongs to no layout, so that it can lie over the work area; positionDropdown()
    // gives it its geometry.
    auto* layer = new DropdownLayer([this] { _view.setChecksOpen(false); }, this);
    layer->hide();
    _dropdownLayer = layer;

    _redraw.follow(&app, &AppState::changed);
    _redraw.follow(&controller, &KassaController::changed);
    _redraw.follow(&view, &NarrowViewState::changed);
    redraw();
}

void KassaNarrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

// Can run any number of times: each part is rebuilt or adjusted from the current state, not from
// what changed. With the controller gone or disposed, the last picture stays.
void KassaNarrow::redraw()
{
    if (!_controller || _controller->isDisposed())
        return;
    const bool hallMode = _view.hallMode();
    _stack->setCurrentWidget(hallMode ? static_cast<QWidget*>(_halls) : _saleView);

    // The old bar may hold the button whose tap led here, so it is deleted later. Hiding it at
    // once frees its place in the layout, and the two bars are not seen together.
    if (_topBar) {
        _topBar->hide();
        _topBar->deleteLater();
    }
    _topBar = topBar();
    _topHolder->addWidget(_topBar);
    if (_banner) {
        _banner->hide();
        _banner->deleteLater();
        // Cleared because no new banner may follow; the next redraw would otherwise touch a
        // deleted widget.
        _banner = nullptr;
    }
    if (_app.saleSyncFailed) {
        _banner = saleSyncBanner(_app, QMargins(12, 8, 6, 8), _saleView);
        _bannerHolder->addWidget(_banner);
    }

    const bool clients = _view.leftTab() == 1;
    if (_clientTab && !clients) {
        _clientTab->hide();
        _clientTab->deleteLater();  // its query goes with it: the next visit starts empty
        _clientTab = nullptr;
    }
    // An existing tab is kept across redraws, as rebuilding it would lose the typed query and the
    // focus.
    if (clients && !_clientTab) {
        // The tab calls back later, perhaps after the view state is gone, so the lambda holds it
        // weakly.
        QPointer<NarrowViewState> view(&_view);
        _clientTab = new ClientTab(_app, *_controller, [view] {
            if (view)
                view->setLeftTab(0);
        }, _workArea);
        // ClientTab sets its own margins to zero; the space at the sides is this layout's choice.
        _clientTab->layout()->setContentsMargins(12, 10, 12, 10);
        // Goes in above the catalogue with the same stretch. As only one of the two is visible, it
        // fills the catalogue's room while the check panel stays below.
        _workColumn->insertWidget(0, _clientTab, 1);
        _clientTab->show();
    }
    _catalog->setVisible(!clients);

    placeDropdown();
    emit redrawn();
}

// Builds a fresh bar from the current check, cashier and tab. Its buttons change state through the
// view or the methods below and do not touch the bar itself.
QWidget* KassaNarrow::topBar()
{
    auto* bar = new QWidget(_saleView);
    bar->setObjectName(QStringLiteral("narrowTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#narrowTopBar { background: #2D2C28; }"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(10, 6, 10, 10);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    HoverBox* halls = darkBarButton(QStringLiteral("‹ Залы"), 14, false, [this] { openHalls(); }, bar);
    halls->setObjectName(QStringLiteral("hallsButton"));
    halls->setAccessibleName(QStringLiteral("Залы"));
    row->addWidget(halls);
    row->addStretch(1);
    const qint64 number = _controller ? _controller->activeCheck().number : 0;
    // Toggles the flag, so a second tap on the selector closes the dropdown. The layer spans only
    // the work area and therefore does not cover this button.
    HoverBox* selector = darkBarButton(QStringLiteral("Чек №%1  ▼").arg(number), 14, true,
                                   [this] { _view.setChecksOpen(!_view.checksOpen()); }, bar);
    selector->setObjectName(QStringLiteral("checkButton"));
    selector->setAccessibleName(QStringLiteral("Чек №%1").arg(number));
    row->addWidget(selector);
    row->addStretch(1);
    row->addWidget(darkButton(QStringLiteral("🗃"), QStringLiteral("Заказы"), [this] { openOrders(); }, bar));
    row->addWidget(darkButton(QStringLiteral("☰"), QStringLiteral("Функции"), [this] { openFunctions(); }, bar));

    row->addWidget(cashierButton(cashierButtonName(_controller ? _controller->cashier() : std::nullopt), AppTheme::color(0xFF8FBC66), 8, 5,
                                 [this] { lock(); }, bar));
    column->addLayout(row);
    column->addWidget(segmentTabs());
    return bar;
}

QWidget* KassaNarrow::segmentTabs()
{
    const CheckTabsLook look{.trackName = QStringLiteral("segmentTabs"),
                             .tabName = QStringLiteral("segmentTab"),
                             .track = AppTheme::color(kTrack),
                             .selected = {.fill = AppTheme::color(AppTheme::background), .radius = 9},
                             .other = {.hoverFill = QColor(255, 255, 255, 20), .radius = 9},
                             .selectedText = AppTheme::color(AppTheme::ink),
                             .otherText = AppTheme::color(kBarMuted),
                             .height = 32};
    const bool hasClient = _controller && _controller->activeCheck().client.has_value();
    // leftTab() uses the tabs' own indices, 0 for the check and 1 for the client, so the index
    // passes through unchanged in both directions.
    return checkTabs(look, _view.leftTab(), hasClient, [this](int index) { _view.setLeftTab(index); });
}

// Throws away the old card and, if the dropdown is open, builds a new one, so that its rows and
// their indices match the current checks. Hall mode hides it whatever the flag says.
void KassaNarrow::placeDropdown()
{
    const bool open = _view.checksOpen() && !_view.hallMode() && _controller;
    // Direct children are enough, since deleting a card takes its rows with it. Deletion waits
    // because a row of that card may still be running its tap.
    for (QWidget* old : _dropdownLayer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    // Cleared before the early return, so that positionDropdown() cannot move a card that is about
    // to be deleted.
    _dropdownCard = nullptr;
    if (!open) {
        _dropdownLayer->hide();
        return;
    }
    _dropdownCard = checksDropdownCard(RegisterLayout::Narrow, _app, *_controller, [this] { _view.setChecksOpen(false); }, this);
    // setParent() leaves a widget hidden, which is why show() is called below. The width is fixed
    // before adjustSize(), so the height is worked out for that width.
    _dropdownCard->setParent(_dropdownLayer);
    _dropdownCard->setFixedWidth(kDropdownWidth);
    _dropdownCard->adjustSize();
    _dropdownCard->show();
    positionDropdown();
    _dropdownLayer->show();
    // Puts the layer above the stack, its sibling.
    _dropdownLayer->raise();
}

void KassaNarrow::positionDropdown()
{
    if (!_dropdownCard)
        return;
    // The layer covers the whole work area, catalogue and check panel alike; the card hangs
    // centred just under its top.
    const QRect area(_workArea->mapTo(this, QPoint(0, 0)), _workArea->size());
    // The layer is a child of this widget while the work area sits deeper, hence mapTo(). The
    // card's position is relative to the layer: if kDropdownWidth were 300, an area 360 wide would
    // put it at x = 30.
    _dropdownLayer->setGeometry(area);
    _dropdownCard->move((area.width() - kDropdownWidth) / 2, 4);
}

bool KassaNarrow::eventFilter(QObject* watched, QEvent* event)
{
    // The work area moves when the top bar or the warning above it changes height.
    if (watched == _workArea && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        positionDropdown();
    // The event is only observed; passing it on lets the work area handle its own move or resize.
    return QWidget::eventFilter(watched, event);
}

void KassaNarrow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    positionDropdown();
}

void KassaNarrow::openHalls()
{
    // Hall mode alone would hide the dropdown but leave the flag set, and the card would be back
    // on return to the sale view.
    _view.setChecksOpen(false);
    _view.setHallMode(true);
}

void KassaNarrow::openOrders()
{
    // Closing needs only the view state, so it happens even when the controller is gone and no
    // screen opens.
    _view.setChecksOpen(false);
    if (_controller)
        openOrdersScreen(this, *_controller, _printing);
}

void KassaNarrow::openFunctions()
{
    _view.setChecksOpen(false);
    if (_controller)
        showFunctionsSheet(this, *_controller, _printing);
}

void KassaNarrow::lock()
{
    if (_controller)
        lockRegister(_app, *_controller);
}

// Null until a redraw has seen the client tab chosen, and again after one that finds it left, so
// callers must check the result.
ClientTab* KassaNarrow::clientTab() const
{
    return _clientTab;
}
