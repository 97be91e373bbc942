#include "app/screens/kassa/kassa_desktop.h"

#include "app/screens/kassa/check_panel.h"
#include "app/screens/kassa/checks_dropdown.h"
#include "app/screens/kassa/desktop_catalog.h"
#include "app/screens/kassa/functions_sheet.h"
#include "app/screens/kassa/halls_view.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_key_hook.h"
#include "app/screens/kassa/kassa_desktop_texts.h"
#include "app/screens/kassa/orders_screen.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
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

constexpr Icons::Icon kSyncProblemIcon = 0xe629;
constexpr QRgb kDotOn = 0xFF8FBC66;

// A top-bar button: rounded, translucent light ground while filled or hovered.
HoverBox* barButton(const QString& label, bool filled, std::function<void()> onTap, QWidget* parent)
{
    const QColor glass(255, 255, 255, 30);
    HoverBox* box = textBox(label, AppTheme::sans({.size = 13.5, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                            {.fill = filled ? glass : QColor(Qt::transparent), .hoverFill = glass, .radius = 9},
                            std::move(onTap), parent);
    box->setFixedHeight(34);
    return box;
}

class StatusDot : public QWidget {
public:
    StatusDot(QColor color, QWidget* parent) : QWidget(parent), _color(color) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(rect());
    }

private:
    QColor _color;
};

}  // namespace

KassaDesktop::KassaDesktop(AppState& app, KassaController& controller, QWidget* parent, KassaDesktopOptions options)
    : QWidget(parent), _app(app), _controller(&controller), _options(std::move(options))
{
    setObjectName(QStringLiteral("kassaDesktop"));
    setFocusPolicy(Qt::StrongFocus);
    if (!_options.keyTime)
        _options.keyTime = [] { return BarcodeWedge::Clock::now(); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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
    _catalog->setHallModeQuery([self] { return !self || self->_view.hallMode(); });
    connect(_catalog, &DesktopCatalog::flashedLineChanged, this, [this](const QString& lineId) {
        _view.setFlashedLine(lineId.isEmpty() ? std::nullopt : std::optional<QString>(lineId));
    });

    auto* layer = new DropdownLayer([this] { _view.setChecksOpen(false); }, this);
    layer->hide();
    _dropdownLayer = layer;

    _rentTimer = new QTimer(this);
    _rentTimer->setInterval(kRentRefreshMs);
    connect(_rentTimer, &QTimer::timeout, this, &KassaDesktop::rentTick);
    _rentTimer->start();
    _keyHook = new KassaDesktopKeyHook([this](QKeyEvent* event) { return handleScannerKey(event, _options.keyTime()); }, this);

    connect(&app, &AppState::changed, this, &KassaDesktop::scheduleRedraw);
    connect(&controller, &KassaController::changed, this, &KassaDesktop::scheduleRedraw);
    connect(&_view, &KassaDesktopView::changed, this, &KassaDesktop::scheduleRedraw);
    redraw();
}

KassaDesktop::~KassaDesktop()
{
    delete _keyHook;  // no key reaches a register that is going away
    _keyHook = nullptr;
}

void KassaDesktop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void KassaDesktop::scheduleRedraw()
{
    if (_redrawPending)
        return;
    _redrawPending = true;
    // Drawn from the event loop: the button whose action changed something is still running.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

void KassaDesktop::redraw()
{
    _redrawPending = false;
    if (!_controller || _controller->isDisposed())
        return;
    const bool hallMode = _view.hallMode();
    if (hallMode && _view.checksOpen()) {
        const QSignalBlocker quiet(&_view);  // the dropdown belongs to the register view
        _view.setChecksOpen(false);
    }
    if (_topBar) {
        _topBar->hide();
        _topBar->deleteLater();
    }
    _topBar = topBar(hallMode);
    _topBarHolder->addWidget(_topBar);

    if (_banner) {
        _banner->hide();
        _banner->deleteLater();
        _banner = nullptr;
    }
    if (!hallMode && _app.saleSyncFailed) {
        _banner = syncBanner();
        _bannerHolder->addWidget(_banner);
    }

    QWidget* shown = hallMode ? static_cast<QWidget*>(_halls) : _registerView;
    if (hallMode)
        _halls->rebuild();
    else
        _panel->rebuild();
    const bool switched = _stack->currentWidget() != shown;
    _stack->setCurrentWidget(shown);
    if (switched && isVisible() && !(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        setFocus(Qt::OtherFocusReason);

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
        row->addWidget(barButton(QStringLiteral("‹  Залы"), false, [this] {
            _view.setChecksOpen(false);
            _view.setHallMode(true);
        }, bar));
        const qint64 number = _controller ? _controller->activeCheck().number : 0;
        HoverBox* checkButton = barButton(QStringLiteral("Чек №%1  ▼").arg(number), true,
                                          [this] { _view.setChecksOpen(!_view.checksOpen()); }, bar);
        checkButton->setObjectName(QStringLiteral("checkButton"));
        row->addWidget(checkButton);
    }
    row->addStretch(1);
    if (hallsView) {
        HoverBox* service = barButton(serviceFeeButtonText(_app.serviceFeePct), true, [this] { openServiceDialog(); }, bar);
        service->setObjectName(QStringLiteral("serviceButton"));
        row->addWidget(service);
    }
    HoverBox* orders = barButton(QStringLiteral("🧾 Заказы"), false, [this] { openOrders(); }, bar);
    orders->setAccessibleName(QStringLiteral("Заказы"));
    row->addWidget(orders);
    row->addWidget(barButton(QStringLiteral("☰"), false, [this] { openFunctions(); }, bar));

    auto* cashier = new HoverBox({.hoverFill = QColor(255, 255, 255, 30), .radius = 9}, [this] { lock(); }, bar);
    cashier->setObjectName(QStringLiteral("cashierButton"));
    const QString name = cashierButtonName(_controller ? _controller->cashier() : std::nullopt);
    cashier->setText(name);
    cashier->setAccessibleName(QStringLiteral("Заблокировать"));
    cashier->setFixedHeight(34);
    auto* inner = new QHBoxLayout(cashier);
    inner->setContentsMargins(10, 0, 10, 0);
    inner->setSpacing(6);
    auto* nameLabel = new AppLabel(name, AppTheme::sans({.size = 13.5, .weight = 600, .color = white}), cashier);
    nameLabel->setObjectName(QStringLiteral("kassaCashier"));
    inner->addWidget(nameLabel);
    inner->addWidget(new AppLabel(QStringLiteral("🔒"), AppTheme::sans({.size = 12, .color = white}), cashier));
    inner->addWidget(new StatusDot(AppTheme::color(_app.currentEmployee ? kDotOn : AppTheme::faint), cashier));
    for (QWidget* child : cashier->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(cashier);
    return bar;
}

QWidget* KassaDesktop::syncBanner()
{
    auto* banner = new QWidget(_registerView);
    banner->setObjectName(QStringLiteral("syncFailedBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#syncFailedBanner { background: #BF4D43; }"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    const QColor white = AppTheme::color(AppTheme::white);
    row->addWidget(new IconLabel(kSyncProblemIcon, 20, white, banner));
    auto* text = new AppLabel(QStringLiteral("Продажа не синхронизирована: чек сохранён, но касса/склад могли не "
                                             "обновиться. Проверьте связь."),
                              AppTheme::sans({.size = 13, .weight = 500, .color = white}), banner);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* close = new IconButton(Icons::close, [this] { _app.clearSaleSyncFailed(); }, white, banner);
    close->setAccessibleName(QStringLiteral("Скрыть предупреждение"));
    row->addWidget(close);
    return banner;
}

void KassaDesktop::placeDropdown()
{
    const bool open = _view.checksOpen() && !_view.hallMode();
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
    _dropdownLayer->setGeometry(0, top, width(), height() - top);
    QWidget* card = checksDropdown();
    card->setParent(_dropdownLayer);
    card->setFixedWidth(300);
    card->adjustSize();
    card->move(96, 6);
    card->show();
    _dropdownLayer->show();
    _dropdownLayer->raise();
}

QWidget* KassaDesktop::checksDropdown()
{
    auto* card = new DropdownCard(nullptr);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(6, 6, 6, 10);
    column->setSpacing(2);
    if (!_controller)
        return card;
    const QList<CheckDoc>& checks = _controller->checks();
    for (int index = 0; index < checks.size(); ++index) {
        const CheckDoc& check = checks[index];
        const bool active = index == _controller->activeIndex();
        auto* row = new HoverBox(active ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .radius = 10}
                                        : HoverLook{.hoverFill = AppTheme::color(AppTheme::background), .radius = 10},
                                 [this, index] {
                                     if (_controller)
                                         _controller->switchCheck(index);
                                     _view.setChecksOpen(false);
                                 }, card);
        const QString title = QStringLiteral("Чек №%1").arg(check.number);
        row->setObjectName(QStringLiteral("checkRow"));
        row->setText(title);
        row->setAccessibleName(title);
        row->setProperty("active", active);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 7, 10, 7);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new AppLabel(title, AppTheme::sans({.size = 14, .weight = 600}), row));
        auto* subtitle = new AppLabel(checkRowSubtitle(check, _app),
                                      AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), row);
        subtitle->setObjectName(QStringLiteral("checkRowSubtitle"));
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        if (active)
            layout->addWidget(new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 15, .weight = 700,
                                                                                .color = AppTheme::color(AppTheme::success)}), row));
        for (QWidget* child : row->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(row);
    }
    auto* divider = new QWidget(card);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
    column->addWidget(divider);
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

void KassaDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_dropdownLayer->isVisible())
        placeDropdown();
}

void KassaDesktop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        setFocus(Qt::OtherFocusReason);
}

void KassaDesktop::lock()
{
    if (!_controller)
        return;
    AppState& app = _app;
    _controller->lock();
    app.lock();  // the register screen then shows the PIN screen in place of this desktop
}

void KassaDesktop::openOrders()
{
    _view.setChecksOpen(false);
    if (!_controller)
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new OrdersScreen(*_controller, 1));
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

bool KassaDesktop::handleKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->key() == Qt::Key_Escape) {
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
        if (_view.hallMode())
            return false;
        _catalog->focusSearch();
        return true;
    }
    return false;
}

bool KassaDesktop::isTopmost() const
{
    if (!isVisible() || !_controller || _controller->isDisposed())
        return false;
    for (ModalRoute* route : ModalRoute::openRoutes(window()))
        if (!route->isClosing())
            return false;
    const Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return true;
    const QWidget* top = navigator->top();
    return top && (top == this || top->isAncestorOf(this));
}

bool KassaDesktop::handleScannerKey(QKeyEvent* event, BarcodeWedge::TimePoint time)
{
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (!isTopmost())
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const std::optional<QString> code = _wedge.onEnter(time);
        if (!code || _view.hallMode())
            return false;  // in the halls view a scanned code is dropped without a word
        _catalog->handleScannedCode(*code);
        return true;
    }
    if (!event->text().isEmpty())
        _wedge.onChar(event->text(), time);
    return false;
}

void KassaDesktop::rentTick()
{
    if (!_controller || !isVisible())
        return;
    for (const CheckDoc& check : _controller->checks())
        if (check.seatedAt && check.rentRateFor(_app) > 0) {
            scheduleRedraw();
            return;
        }
}
