/*
 * Draws the register's narrow layout as two stacked pages, the halls view and the sale view, and
 * keeps them in step with the app state, the controller and the view state. A change in one of the
 * three only schedules a redraw; redraw() then rebuilds the dark bar, the warning banner and the
 * check list from the current values. Taps go the other way: they change the view state or call
 * the controller, and their effect becomes visible when the resulting signal brings the next
 * redraw. The catalogue, the check panel and the halls view are created once and stay for the life
 * of the layout. The check list floats over the work area, so it is positioned by hand when that
 * area moves or changes size.
 */
#include "app/screens/kassa/kassa_narrow.h"

#include "app/screens/kassa/checks_dropdown.h"
#include "app/screens/kassa/client_tab.h"
#include "app/screens/kassa/functions_sheet.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_texts.h"
#include "app/screens/kassa/narrow_catalog.h"
#include "app/screens/kassa/narrow_check_figures.h"
#include "app/screens/kassa/narrow_check_panel.h"
#include "app/screens/kassa/narrow_halls.h"
#include "app/screens/kassa/narrow_view_state.h"
#include "app/screens/kassa/orders_screen.h"
#include "app/state/app_state.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kWhite = AppTheme::color(AppTheme::white);
// Opaque ARGB values: the track behind the two tabs and, below, the text of the tab that is not
// selected.
constexpr QRgb kTrack = 0xFF1F1E1B;
constexpr QRgb kBarMuted = 0xFFB7B4AA;

// A button of the dark bar: white text, a translucent light ground while filled or hovered.
HoverBox* barButton(const QString& label, bool filled, std::function<void()> onTap, QWidget* parent)
{
    // White at alpha 30 of 255, about 12 % opaque. A filled button uses the same colour for its
    // hover ground, so it looks the same under the pointer.
    const QColor glass(255, 255, 255, 30);
    HoverBox* box = textBox(label, AppTheme::sans({.size = 14, .weight = 600, .color = kWhite}),
                            {.fill = filled ? glass : QColor(Qt::transparent), .hoverFill = glass, .radius = 9},
                            std::move(onTap), parent);
    box->setFixedHeight(34);
    return box;
}

// A 32 × 32 glyph button of the dark bar.
HoverBox* darkButton(const QString& glyph, const QString& name, std::function<void()> onTap, QWidget* parent)
{
    HoverBox* box = textBox(glyph, AppTheme::sans({.size = 16, .color = kWhite}),
                            {.hoverFill = QColor(255, 255, 255, 30), .radius = 8}, std::move(onTap), parent);
    box->setAccessibleName(name);
    // The margins textBox() gives its layout would squeeze the glyph inside the fixed 32 pixel
    // square. The line relies on the box already having a layout.
    box->layout()->setContentsMargins(0, 0, 0, 0);
    box->setFixedSize(32, 32);
    return box;
}

// A small status light. QColor::name() writes only red, green and blue, so 0xFF8FBC66 becomes
// "#8fbc66" and a translucent colour would be drawn opaque.
QWidget* dot(QColor color, QWidget* parent)
{
    auto* d = new QWidget(parent);
    d->setFixedSize(7, 7);
    d->setAttribute(Qt::WA_StyledBackground);
    d->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(color.name()));
    return d;
}

}  // namespace

// Builds the lasting frame and draws it once. The app state and the view state are kept by
// reference and must outlive this widget; the controller is kept as a pointer that the methods
// check before they use it.
KassaNarrow::KassaNarrow(AppState& app, KassaController& controller, NarrowViewState& view, PrinterPickerOptions printing,
                         QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view), _printing(std::move(printing))
{
    setObjectName(QStringLiteral("kassaNarrow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    column->addWidget(_stack);

    // Both pages are built up front, so switching between halls and sale changes the visible page
    // without losing what the pages hold.
    _halls = new NarrowHallsView(app, controller, view, _stack);
    _stack->addWidget(_halls);

    _saleView = new QWidget(_stack);
    _saleView->setObjectName(QStringLiteral("saleView"));
    auto* sale = new QVBoxLayout(_saleView);
    sale->setContentsMargins(0, 0, 0, 0);
    sale->setSpacing(0);
    // The two holder layouts reserve the places of the bar and the banner. Their widgets are
    // replaced during redraws, yet the order bar, banner, work area stays fixed.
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
    // With stretch 1 the catalogue takes the height left over by the check panel, which is added
    // without stretch under it.
    _catalog = new NarrowCatalog(app, controller, view, _workArea);
    _workColumn->addWidget(_catalog, 1);
    _panel = new NarrowCheckPanel(app, controller, view, _printing, _workArea);
    _workColumn->addWidget(_panel);
    sale->addWidget(_workArea, 1);
    // The work area can move while this widget keeps its size, for instance when the banner
    // appears. resizeEvent() would miss that, so its own events are watched.
    _workArea->installEventFilter(this);
    _stack->addWidget(_saleView);

    // The layer is a child of the whole layout and sits in no box layout, which lets it lie over
    // the sale page. Its callback only clears the open flag; the redraw that follows hides it.
    auto* layer = new DropdownLayer([this] { _view.setChecksOpen(false); }, this);
    layer->hide();
    _dropdownLayer = layer;

    connect(&app, &AppState::changed, this, &KassaNarrow::scheduleRedraw);
    connect(&controller, &KassaController::changed, this, &KassaNarrow::scheduleRedraw);
    connect(&view, &NarrowViewState::changed, this, &KassaNarrow::scheduleRedraw);
    // The first draw is direct, so the bar exists as soon as the constructor returns.
    redraw();
}

void KassaNarrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

// Folds a burst of changes into one redraw. When openHalls() closes the check list and then
// switches the page, the second signal finds the flag set and adds no second timer.
void KassaNarrow::scheduleRedraw()
{
    if (_redrawPending)
        return;
    _redrawPending = true;
    // Drawn from the event loop: the control whose action changed something is still running.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

// Brings the visible parts in line with the current state. The parts of the sale page are updated
// in hall mode too, so the page is current when the cashier returns to it.
void KassaNarrow::redraw()
{
    // Cleared before the drawing starts, so a change made while drawing schedules another pass and
    // is not lost.
    _redrawPending = false;
    // With the controller gone or disposed, the last picture stays as it was.
    if (!_controller || _controller->isDisposed())
        return;
    const bool hallMode = _view.hallMode();
    _stack->setCurrentWidget(hallMode ? static_cast<QWidget*>(_halls) : _saleView);

    // The old bar is hidden at once and deleted later from the event loop. A hidden widget takes
    // no room in a layout, so old and new bar can share the holder for that moment without a jump.
    if (_topBar) {
        _topBar->hide();
        _topBar->deleteLater();
    }
    _topBar = topBar();
    _topHolder->addWidget(_topBar);
    // Unlike the bar, the banner may have no successor, so the pointer is set to null here and a
    // later redraw does not touch a deleted widget.
    if (_banner) {
        _banner->hide();
        _banner->deleteLater();
        _banner = nullptr;
    }
    if (_app.saleSyncFailed) {
        _banner = syncBanner();
        _bannerHolder->addWidget(_banner);
    }

    // Left tab 0 is the check with the catalogue, 1 is the client. segmentTabs() writes the same
    // two numbers.
    const bool clients = _view.leftTab() == 1;
    if (_clientTab && !clients) {
        _clientTab->hide();
        _clientTab->deleteLater();  // its query goes with it: the next visit starts empty
        _clientTab = nullptr;
    }
    // Created only on the switch to the client tab. Later redraws keep the existing widget, so
    // what the cashier is typing there survives a change elsewhere in the state.
    if (clients && !_clientTab) {
        // The callback goes through a guarded pointer and does nothing once the view state is
        // destroyed. Otherwise it leads back to the check tab.
        QPointer<NarrowViewState> view(&_view);
        _clientTab = new ClientTab(_app, *_controller, [view] {
            if (view)
                view->setLeftTab(0);
        }, _workArea);
        _clientTab->layout()->setContentsMargins(12, 10, 12, 10);
        // Inserted at the top with stretch 1, the client tab takes the space of the catalogue,
        // which is hidden below. The check panel keeps its place at the bottom.
        _workColumn->insertWidget(0, _clientTab, 1);
        _clientTab->show();
    }
    _catalog->setVisible(!clients);

    // Uses the geometry as it is now. If the new bar or banner shifts the work area when the
    // layouts settle, eventFilter() moves the list after it.
    placeDropdown();
    // Sent last, when the replaced widgets are in place, so a listener finds the new ones.
    emit redrawn();
}

// Builds a new bar from the active check, the cashier and the chosen tab. The values are written
// into the labels once, so a change shows only through the next redraw.
QWidget* KassaNarrow::topBar()
{
    auto* bar = new QWidget(_saleView);
    bar->setObjectName(QStringLiteral("narrowTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the dark ground on the bar itself; a bare "background" rule would also
    // reach the children.
    bar->setStyleSheet(QStringLiteral("#narrowTopBar { background: #2D2C28; }"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(10, 6, 10, 10);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    HoverBox* halls = barButton(QStringLiteral("‹ Залы"), false, [this] { openHalls(); }, bar);
    halls->setObjectName(QStringLiteral("hallsButton"));
    halls->setAccessibleName(QStringLiteral("Залы"));
    row->addWidget(halls);
    // Equal stretches before and after the check button share the spare width. With 60 pixels to
    // spare, 30 go to each side of it.
    row->addStretch(1);
    // Without a controller the number falls back to 0 and the button reads "Чек №0".
    const qint64 number = _controller ? _controller->activeCheck().number : 0;
    // The tap toggles the list. The dropdown layer covers only the work area, so this button stays
    // within reach while the list is open and a second tap closes it.
    HoverBox* selector = barButton(QStringLiteral("Чек №%1  ▼").arg(number), true,
                                   [this] { _view.setChecksOpen(!_view.checksOpen()); }, bar);
    selector->setObjectName(QStringLiteral("checkButton"));
    selector->setAccessibleName(QStringLiteral("Чек №%1").arg(number));
    row->addWidget(selector);
    row->addStretch(1);
    row->addWidget(darkButton(QStringLiteral("🗃"), QStringLiteral("Заказы"), [this] { openOrders(); }, bar));
    row->addWidget(darkButton(QStringLiteral("☰"), QStringLiteral("Функции"), [this] { openFunctions(); }, bar));

    // A composite button: the name, the lock and the light lie inside one HoverBox, whose tap
    // calls lock().
    auto* cashier = new HoverBox({.hoverFill = QColor(255, 255, 255, 30), .radius = 9}, [this] { lock(); }, bar);
    cashier->setObjectName(QStringLiteral("cashierButton"));
    cashier->setAccessibleName(QStringLiteral("Заблокировать"));
    cashier->setFixedHeight(34);
    auto* inner = new QHBoxLayout(cashier);
    inner->setContentsMargins(8, 0, 8, 0);
    inner->setSpacing(5);
    auto* name = new AppLabel(cashierButtonName(_controller ? _controller->cashier() : std::nullopt),
                              AppTheme::sans({.size = 13.5, .weight = 600, .color = kWhite}), cashier);
    name->setObjectName(QStringLiteral("kassaCashier"));
    inner->addWidget(name);
    inner->addWidget(new AppLabel(QStringLiteral("🔒"), AppTheme::sans({.size = 12, .color = kWhite}), cashier));
    inner->addWidget(dot(AppTheme::color(0xFF8FBC66), cashier));
    // Clicks on the labels must fall through to the button, otherwise only the gaps between them
    // would react. The loop runs after the last child is added, since it reaches just those that
    // exist by then.
    for (QWidget* child : cashier->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(cashier);
    column->addLayout(row);
    column->addWidget(segmentTabs());
    return bar;
}

// Builds the two-part switch under the bar's buttons. The track has no parent here; the bar's
// layout adopts it in topBar().
QWidget* KassaNarrow::segmentTabs()
{
    auto* track = new QWidget;
    track->setObjectName(QStringLiteral("segmentTabs"));
    track->setAttribute(Qt::WA_StyledBackground);
    track->setStyleSheet(QStringLiteral("#segmentTabs { background: %1; border-radius: 11px; }").arg(AppTheme::color(kTrack).name()));
    auto* row = new QHBoxLayout(track);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    const bool hasClient = _controller && _controller->activeCheck().client.has_value();
    const QStringList labels{QStringLiteral("Чек"), QStringLiteral("Клиент")};
    // The index is both the position of the label and the value stored as the left tab, so the
    // order of the labels must match the numbers redraw() tests.
    for (int index = 0; index < 2; ++index) {
        const bool selected = _view.leftTab() == index;
        auto* tab = new HoverBox(selected ? HoverLook{.fill = AppTheme::color(AppTheme::background), .radius = 9}
                                          : HoverLook{.hoverFill = QColor(255, 255, 255, 20), .radius = 9},
                                 [this, index] { _view.setLeftTab(index); });
        tab->setObjectName(QStringLiteral("segmentTab"));
        tab->setAccessibleName(labels[index]);
        tab->setProperty("selected", selected);
        tab->setFixedHeight(32);
        auto* inner = new QHBoxLayout(tab);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(4);
        // Together with the stretch after the text this centres the label, and the tick with it
        // when there is one.
        inner->addStretch(1);
        auto* text = new AppLabel(labels[index], AppTheme::sans({.size = 13.5, .weight = 600,
                                                                 .color = selected ? AppTheme::color(AppTheme::ink) : AppTheme::color(kBarMuted)}), tab);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(text);
        // The tick depends on the active check having a client, not on the chosen tab, so the
        // cashier sees it while working in the catalogue as well.
        if (index == 1 && hasClient) {
            auto* tick = new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 13, .weight = 700,
                                                                           .color = AppTheme::color(AppTheme::success)}), tab);
            tick->setObjectName(QStringLiteral("clientTick"));
            tick->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(tick);
        }
        inner->addStretch(1);
        // Equal stretch gives both tabs the same share of the track, whatever the length of their
        // labels.
        row->addWidget(tab, 1);
    }
    return track;
}

// Builds the warning that redraw() shows while the app state reports a failed sale sync.
QWidget* KassaNarrow::syncBanner()
{
    auto* banner = new QWidget(_saleView);
    banner->setObjectName(QStringLiteral("syncFailedBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#syncFailedBanner { background: #BF4D43; }"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 8, 6, 8);
    row->setSpacing(10);
    row->addWidget(new IconLabel(Icons::syncProblem, 20, kWhite, banner));
    auto* text = new AppLabel(QStringLiteral("Продажа не синхронизирована: чек сохранён, но касса/склад могли не "
                                             "обновиться. Проверьте связь."),
                              AppTheme::sans({.size = 13, .weight = 500, .color = kWhite}), banner);
    // The text wraps on a narrow window, so the banner's height depends on the width. This is one
    // of the ways the work area below gets moved.
    text->setWordWrap(true);
    row->addWidget(text, 1);
    // The button changes only the app state. The banner itself goes with the first redraw that
    // finds the flag off.
    auto* close = new IconButton(Icons::close, [this] { _app.clearSaleSyncFailed(); }, kWhite, banner);
    close->setAccessibleName(QStringLiteral("Скрыть предупреждение"));
    row->addWidget(close);
    return banner;
}

// Replaces the check list during each redraw, so its rows match the controller's current checks.
// It ends with either a hidden layer or one fresh card on top.
void KassaNarrow::placeDropdown()
{
    // The halls page has no check button to hang the list from, so the list stays hidden there
    // even while its flag is set.
    const bool open = _view.checksOpen() && !_view.hallMode();
    // Only direct children are collected: those are the old cards, and their contents are deleted
    // with them. A card still waiting from an earlier pass may be met again, which deleteLater()
    // allows.
    for (QWidget* old : _dropdownLayer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    // With the pointer null, positionDropdown() does nothing while the list is closed.
    _dropdownCard = nullptr;
    if (!open) {
        _dropdownLayer->hide();
        return;
    }
    _dropdownCard = checksDropdown();
    // Setting a parent hides a widget, so the card needs the explicit show() below.
    _dropdownCard->setParent(_dropdownLayer);
    // The width is fixed before adjustSize(), which then finds the height that suits it.
    _dropdownCard->setFixedWidth(kDropdownWidth);
    _dropdownCard->adjustSize();
    _dropdownCard->show();
    // Placed before the layer appears, so it is not seen at its former position. Raising it
    // afterwards puts it above the page stack.
    positionDropdown();
    _dropdownLayer->show();
    _dropdownLayer->raise();
}

// Called when the card is made, when this widget is resized and when the work area moves or
// changes size.
void KassaNarrow::positionDropdown()
{
    if (!_dropdownCard)
        return;
    // The layer covers the whole work area, catalogue and check panel alike; the card hangs
    // centred just under its top.
    const QRect area(_workArea->mapTo(this, QPoint(0, 0)), _workArea->size());
    _dropdownLayer->setGeometry(area);
    // The card is placed in the layer's coordinates, so the work area's offset plays no part. If
    // the card were 300 wide in an area of 400, its left edge would lie at (400 - 300) / 2 = 50.
    _dropdownCard->move((area.width() - kDropdownWidth) / 2, 4);
}

// Only observes: the event is passed on, so the work area still handles its own moves and resizes.
bool KassaNarrow::eventFilter(QObject* watched, QEvent* event)
{
    // The work area moves when the top bar or the warning above it changes height.
    if (watched == _workArea && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        positionDropdown();
    return QWidget::eventFilter(watched, event);
}

// Builds the card with one row per open check and the row for a new one. It has no parent yet;
// placeDropdown() gives it one and sets its size.
QWidget* KassaNarrow::checksDropdown()
{
    auto* card = new DropdownCard;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(6, 6, 6, 10);
    column->setSpacing(0);
    if (!_controller)
        return card;
    const QList<CheckDoc>& checks = _controller->checks();
    for (int index = 0; index < checks.size(); ++index) {
        const CheckDoc& check = checks[index];
        const bool active = index == _controller->activeIndex();
        // A line goes before each row but the first, so three checks have two lines between them.
        // The line before the last row, for a new check, is added separately after the loop.
        if (index > 0) {
            auto* line = new QWidget(card);
            line->setFixedHeight(1);
            line->setAttribute(Qt::WA_StyledBackground);
            line->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
            column->addWidget(line);
        }
        // The row remembers the position of its check, which holds as long as the card matches the
        // list; a controller change makes redraw() build a new card. Tapping the active row just
        // selects it again and closes the list.
        auto* row = new HoverBox(active ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .radius = 10}
                                        : HoverLook{.hoverFill = AppTheme::color(AppTheme::background), .radius = 10},
                                 [this, index] {
                                     if (_controller)
                                         _controller->switchCheck(index);
                                     _view.setChecksOpen(false);
                                 }, card);
        const QString title = QStringLiteral("Чек №%1").arg(check.number);
        row->setObjectName(QStringLiteral("checkRow"));
        row->setAccessibleName(title);
        row->setProperty("active", active);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 7, 10, 7);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new AppLabel(title, AppTheme::sans({.size = 14, .weight = 600}), row));
        auto* subtitle = new AppLabel(narrowCheckRowSubtitle(check, _app),
                                      AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), row);
        subtitle->setObjectName(QStringLiteral("checkRowSubtitle"));
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        if (active)
            layout->addWidget(new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 15, .weight = 700,
                                                                                .color = AppTheme::color(AppTheme::success)}), row));
        // As in the cashier button, the labels let clicks through to the row. The check mark is
        // included because it was added before this.
        for (QWidget* child : row->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(row);
    }
    auto* line = new QWidget(card);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
    column->addWidget(line);
    // The toast reads the number from the active check after newCheck(), so it relies on the new
    // check having become the active one.
    HoverBox* create = textBox(QStringLiteral("＋  Создать новый чек"),
                               AppTheme::sans({.size = 14, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}),
                               {.hoverFill = AppTheme::color(AppTheme::background), .radius = 10},
                               [this] {
                                   if (!_controller)
                                       return;
                                   _controller->newCheck();
                                   _view.setChecksOpen(false);
                                   showToast(this, QStringLiteral("Создан чек №%1").arg(_controller->activeCheck().number));
                               }, card);
    create->setAccessibleName(QStringLiteral("Создать новый чек"));
    create->setFixedHeight(40);
    column->addWidget(create);
    return card;
}

// A new width changes the centre of the work area, so an open list is moved along.
void KassaNarrow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    positionDropdown();
}

// The list is closed first. Switching to the halls would only hide it, and with the flag still set
// it would pop open on the way back.
void KassaNarrow::openHalls()
{
    _view.setChecksOpen(false);
    _view.setHallMode(true);
}

void KassaNarrow::openOrders()
{
    _view.setChecksOpen(false);
    if (!_controller)
        return;
    // Without a Navigator above this widget the tap only closes the check list.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new OrdersScreen(*_controller, 1));
}

// Opens the functions sheet with the same printing options the check panel received.
void KassaNarrow::openFunctions()
{
    _view.setChecksOpen(false);
    if (_controller)
        showFunctionsSheet(this, *_controller, _printing);
}

// Locks the controller first and the app state second. The pages are not replaced inside these
// calls: KassaScreen picks the PIN screen later from the event loop, so this button can finish its
// tap.
void KassaNarrow::lock()
{
    if (!_controller)
        return;
    AppState& app = _app;
    _controller->lock();
    app.lock();  // the register screen then shows the PIN screen in place of this layout
}

// Null while the check tab is chosen. A pointer kept by a caller becomes stale after the redraw
// that leaves the client tab.
ClientTab* KassaNarrow::clientTab() const
{
    return _clientTab;
}
