/*
 * Runs the payment of one check, from the amount due to the receipt. The page keeps a copy of the
 * check as it was when opened and a PaymentModel built from the due amount of that copy; taps and
 * key presses change the model, and rebuild() then draws the whole page below the header anew.
 * submit() asks the model whether enough was entered, compares the live check with the copy, has
 * the controller complete the sale and puts the receipt view in the page's place. The caller of
 * showPaymentScreen holds one result for the whole flow, which is completed when the receipt is
 * closed, or earlier when the page is left without a sale.
 */
#include "app/screens/kassa/payment_screen.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/receipt_view.h"
#include "app/printing/printer_service.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/navigation.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr Icons::Icon kChevronLeftIcon = 0xe5cb;
constexpr Icons::Icon kBackspaceIcon = 0xe14a;
constexpr Icons::Icon kKeyboardIcon = 0xe312;
constexpr Icons::Icon kPersonIcon = 0xe7fd;
constexpr Icons::Icon kNoEntryIcon = 0xe644;

// The value the payment page is popped with when the receipt view takes its place.
const QString kToReceipt = QStringLiteral("toReceipt");

// Both colours are computed at program start and stay fixed for the whole run. The other theme
// colours are read through AppTheme::color at the place where they are used.
const QColor kInk = AppTheme::color(AppTheme::ink);
const QColor kMuted = AppTheme::color(AppTheme::muted);

// Returns a copy, so the page can still draw and compare after the controller has dropped or
// changed its own check. If the check is already gone, an empty document with id 0 and a null date
// stands in, and the constructor needs no special case.
CheckDoc snapshotOf(const KassaController& controller, CheckId id)
{
    const CheckDoc* check = controller.check(id);
    return check ? *check : CheckDoc(0, QDateTime());
}

// A service given in the options takes precedence; the shared instance is used only when that
// pointer is null.
PrinterService& printerOf(const PrinterPickerOptions& printing)
{
    return printing.service ? *printing.service : PrinterService::instance();
}

// Keeps keyboard focus on the page when a button is clicked. A focused button would be offered the
// next key first, while digits, Enter and Backspace are meant for PaymentScreen::keyPressEvent.
// The button is returned with its own type so that the call can wrap a `new`.
template <class Button> Button* noFocus(Button* button)
{
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The tender panel: white, rounded, with a frame that turns red while the page shakes.
class TenderPanel : public QWidget {
public:
    explicit TenderPanel(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("tenderPanel")); }
    // Only stores the flag and schedules a repaint; the sideways movement is made by applyShake()
    // through the margins of the panel's parent.
    void setAlarm(bool alarm)
    {
        _alarm = alarm;
        update();
    }
    bool alarm() const { return _alarm; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The rectangle is drawn in by one pixel on each side because a pen is centred on the
        // outline: half of the 2-pixel alarm pen lies outside it and would be cut off at the
        // widget's edge.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(_alarm ? AppTheme::color(AppTheme::danger) : AppTheme::color(AppTheme::line),
                            _alarm ? 2 : 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }

private:
    bool _alarm = false;
};

// Reuses the white rounded frame for ordinary cards, whose alarm is never set. The object name is
// changed so that a search for "tenderPanel" finds just the panel that shakes.
QWidget* card(QWidget* parent)
{
    auto* box = new TenderPanel(parent);
    box->setObjectName(QStringLiteral("panel"));
    return box;
}

AppLabel* label(const QString& text, const TextStyle& style, QWidget* parent)
{
    return new AppLabel(text, style, parent);
}

QWidget* hRule(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppTheme::color(AppTheme::line));
    line->setPalette(pal);
    return line;
}

// Full opacity installs nothing, which spares the widget the off-screen drawing of a graphics
// effect. It does not take off an effect set earlier, so it is meant for freshly built widgets,
// such as the buttons each rebuild makes.
void setOpacity(QWidget* widget, qreal opacity)
{
    if (opacity >= 1)
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

}  // namespace

// The initialisers depend on one another: `_opening` is worked out from `_snapshot`, and `_model`
// starts from `_opening.due`. Members are initialised in the order of their declaration in the
// class, so that order must stay snapshot, opening, model.
PaymentScreen::PaymentScreen(AppState& app, KassaController& controller, CheckId checkId, PrinterPickerOptions printing,
                             QWidget* parent)
    : QWidget(parent),
      _app(app),
      _controller(controller),
      _checkId(checkId),
      _snapshot(snapshotOf(controller, checkId)),
      _printing(std::move(printing)),
      _opening(paymentOpening(_snapshot, app)),
      _model(_opening.due)
{
    setObjectName(QStringLiteral("paymentScreen"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    setPalette(pal);

    // Must exist before the first rebuild(), because buildTenderPanel() calls applyShake(), which
    // asks the animation for its state. The value runs from 0 to 1 and is used as the elapsed
    // share of the shake.
    _shake = new QVariantAnimation(this);
    _shake->setDuration(400);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    connect(_shake, &QVariantAnimation::valueChanged, this, [this] { applyShake(); });
    // The last valueChanged arrives while the animation still counts as running. This extra call
    // comes after it has stopped, and it is the one that takes the red frame away and puts the
    // margins back to 8.
    connect(_shake, &QVariantAnimation::finished, this, [this] { applyShake(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header is built once and stays; rebuild() replaces only the content below it and
    // refreshes the title text.
    layout->addWidget(buildHeader());

    // Printing after payment starts on unless no printer is configured.
    if (!printerOf(_printing).isConfigured())
        _printAfter = false;
    // Comes last: it needs the layout and the shake animation made above, and it draws the print
    // toggle from `_printAfter`.
    rebuild();
}

PaymentScreen::~PaymentScreen() = default;

// Prefers the controller's current check and falls back to the copy, so the title and the bonus
// rules keep working when the check disappears under the open page. The reference is fetched anew
// on each call and should not be kept across controller calls that may change the check.
const CheckDoc& PaymentScreen::check() const
{
    const CheckDoc* live = _controller.check(_checkId);
    return live ? *live : _snapshot;
}

// Empty for a check without a client; buildDebtBonus() uses has_value() of this result to decide
// whether the debt button is dimmed. It reads the live check, so a client attached meanwhile
// counts at the next call.
ClientBonus PaymentScreen::clientBonus() const
{
    const CheckDoc& c = check();
    if (!c.client)
        return std::nullopt;
    return c.client->bonus;
}

bool PaymentScreen::isShaking() const
{
    return _shake->state() == QAbstractAnimation::Running;
}

// --- Actions -----------------------------------------------------------------------------------

void PaymentScreen::key(const QString& key)
{
    _model.key(key);
    rebuild();
}

// Replaces the typed amount and does not add to it. No tender is filled yet: the cashier still has
// to tap cash, card, debt or bonus.
void PaymentScreen::chooseQuick(qint64 amount)
{
    _model.setEntered(amount);
    rebuild();
}

// The model decides, this method only shows the answer. Added is the one case that redraws the
// page; the other answers leave it as it is and tell the cashier the reason in a toast. The bonus
// cap is worked out on each call, for whatever tender is chosen, from the current check and the
// bonus already entered.
void PaymentScreen::assign(Tender tender)
{
    const qint64 bonusCap = ::bonusCapFor(check(), _model.tender(Tender::Bonus), _app);
    switch (_model.assign(tender, clientBonus(), bonusCap)) {
    case PaymentModel::Assign::Added:
        rebuild();
        return;
    case PaymentModel::Assign::NeedBonusClient:
        showToast(this, QStringLiteral("Прикрепите клиента с бонусами"), ToastStyle::neutral(Icons::info));
        return;
    case PaymentModel::Assign::NeedDebtClient:
        showToast(this, QStringLiteral("Прикрепите клиента — долг записывается на него"), ToastStyle::neutral(kPersonIcon));
        return;
    case PaymentModel::Assign::Unavailable:
        showToast(this, QStringLiteral("Недоступно"), ToastStyle::neutral(Icons::info));
        return;
    case PaymentModel::Assign::AlreadyCovered:
        showToast(this, QStringLiteral("Сумма уже внесена полностью"), ToastStyle::neutral(Icons::info));
        return;
    }
}

void PaymentScreen::clear(Tender tender)
{
    _model.clear(tender);
    rebuild();
}

void PaymentScreen::setPrintAfterPayment(bool on)
{
    _printAfter = on;
    rebuild();
}

void PaymentScreen::submit()
{
    // Stops a second Enter or tap from selling the same check again while the first submit is
    // under way. The flag is cleared only on the paths that keep the page open for another try: a
    // changed order and a failed payment.
    if (_paying)
        return;
    switch (_model.submitCheck()) {
    case PaymentModel::Submit::NothingPaid:
        startShake();
        return;
    // With 50 000 due and 30 000 paid, the panel shakes and the toast asks for the missing 20 000.
    // When nothing at all was entered, the shake alone is the answer.
    case PaymentModel::Submit::TooLittle:
        startShake();
        showToast(this, QStringLiteral("Осталось внести ") + sum(_model.due() - _model.paid()), ToastStyle::warning());
        return;
    case PaymentModel::Submit::Ready:
        break;
    }
    _paying = true;
    // Looked up directly and not through check(): the fallback copy is good enough for drawing,
    // but a check that is gone must not be sold.
    const CheckDoc* live = _controller.check(_checkId);
    if (!live) {
        leaveAfterLostCheck();
        return;
    }
    if (saleChangedSince(_snapshot, *live)) {
        // Changed on another register while this page was open: nothing is sold that was not
        // paid for; the page shows the new amount and the cashier takes the payment again.
        _paying = false;
        // The new state becomes the basis of comparison, so the next submit passes unless the
        // check changes once more. Making a new model drops the tenders entered so far, since they
        // were meant for the old amount.
        _snapshot = *live;
        _opening = paymentOpening(_snapshot, _app);
        _model = PaymentModel(_opening.due);
        rebuild();
        showToast(this, QStringLiteral("Заказ изменён на другой кассе. К оплате ") + sum(_opening.due), ToastStyle::warning());
        return;
    }
    // Built before the sale, while the `live` pointer is known to be good; completePayment() may
    // remove the check, so `live` is not read after it. The receipt number exists only once the
    // sale does and is filled in afterwards from `sale->id`.
    ReceiptViewData receipt = buildSaleReceipt(*live, _app, _controller.cashier(), _opening, _model, _app.now());
    receipt.autoPrint = _printAfter;

    std::optional<Receipt> sale;
    try {
        // Two kinds of failure come back. An exception keeps the page open with the entered
        // tenders still in the model, so the cashier can press pay again; an empty result means
        // there is nothing left to pay, and the page closes.
        sale = _controller.completePayment(_checkId, _model.change(), _model.tenders(), _model.paymentLabel(),
                                           _opening.due);
    } catch (const std::exception& e) {
        _paying = false;
        qDebug() << "completePayment xato:" << e.what();
        showToast(this, QStringLiteral("Не удалось провести оплату: ") + QString::fromUtf8(e.what()), ToastStyle::danger());
        return;
    }
    if (!sale) {
        // The check was paid, voided or emptied on another register meanwhile: nothing was sold.
        leaveAfterLostCheck();
        return;
    }
    withReceiptNumber(receipt, sale->id);

    Navigator* navigator = Navigator::of(this);
    // A local copy, because the handler below runs when the receipt is closed, long after this
    // page and its `_flow` member are gone. For the same reason the lambda must not capture
    // `this`.
    const RouteResult flow = _flow;
    if (!navigator) {
        // Without a navigator there is nowhere to show the receipt, but the sale has been made, so
        // the caller must still hear that the check was paid.
        flow.complete(kPaid);
        return;
    }
    auto* view = new ReceiptView(_app, std::move(receipt), _printing);
    // This page is gone from here on.
    navigator->replace(view, kToReceipt).then([flow](const QVariant&) { flow.complete(kPaid); });
}

// The toast is raised before the pop, while the page is still in place to serve as its context.
// `_paying` is left set, so nothing can be submitted from the page on its way out.
void PaymentScreen::leaveAfterLostCheck()
{
    showToast(this, QStringLiteral("Не удалось провести оплату: чек уже закрыт или пуст"), ToastStyle::danger());
    Navigator::popFrom(this);
}

void PaymentScreen::closeWithoutPayment()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(24, 10, 24, 24);
    v->setSpacing(10);
    auto* handle = new QWidget(content);
    handle->setFixedSize(40, 4);
    handle->setAutoFillBackground(true);
    QPalette pal = handle->palette();
    pal.setColor(QPalette::Window, AppTheme::color(AppTheme::line));
    handle->setPalette(pal);
    v->addWidget(handle, 0, Qt::AlignHCenter);
    auto* emoji = label(QStringLiteral("🚫"), AppTheme::sans({.size = 36}), content);
    emoji->setAlignment(Qt::AlignCenter);
    v->addWidget(emoji);
    auto* title = label(QStringLiteral("Закрыть без оплаты?"), AppTheme::serif(700, 20), content);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    auto* text = label(QStringLiteral("Чек №") + QString::number(check().number) +
                           QStringLiteral(" будет закрыт, позиции не будут оплачены. Действие необратимо."),
                       AppTheme::sans({.size = 14, .color = kMuted}), content);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    v->addWidget(text);
    // The sheet is separate from the page, and the page may be gone by the time the button is
    // pressed, for example when it was popped meanwhile. The guarded pointer turns null then, and
    // confirming just closes the sheet.
    QPointer<PaymentScreen> self(this);
    auto* confirm = new PrimaryButton(QStringLiteral("Закрыть без оплаты"), [content, self] {
        ModalRoute::closeFrom(content);
        if (self)
            self->confirmCloseWithoutPay();
    }, content);
    confirm->setColor(AppTheme::color(AppTheme::danger));
    confirm->setFullWidth(true);
    confirm->setAccessibleName(QStringLiteral("Закрыть без оплаты"));
    v->addWidget(confirm);
    auto* cancel = new SecondaryButton(QStringLiteral("Отмена"), [content] { ModalRoute::closeFrom(content); }, content);
    cancel->setFullWidth(true);
    cancel->setAccessibleName(QStringLiteral("Отмена"));
    v->addWidget(cancel);
    showBottomSheet(this, content);
}

void PaymentScreen::confirmCloseWithoutPay()
{
    const bool closed = _controller.closeWithoutPay(_checkId);
    // Navigator and toast context are fetched before the pop. The toast has to outlive this page,
    // so it is attached to the navigator or, without one, to the window.
    Navigator* navigator = Navigator::of(this);
    QWidget* toastContext = navigator ? static_cast<QWidget*>(navigator) : window();
    _flow.complete(kClosedWithoutPay);
    Navigator::popFrom(this, kClosedWithoutPay);
    if (closed)
        showToast(toastContext, QStringLiteral("Чек закрыт без оплаты"), ToastStyle::danger(kNoEntryIcon));
}

void PaymentScreen::cancel()
{
    Navigator::popFrom(this);
}

// --- Keys ----------------------------------------------------------------------------------------

void PaymentScreen::keyPressEvent(QKeyEvent* event)
{
    // Keys held down are passed on unhandled: a held digit is typed once, and a held Enter submits
    // once.
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
    } else if (event->key() == Qt::Key_Backspace) {
        // Hardware keys are translated to the same strings that the on-screen keypad sends, so
        // both take one path through key(). Comma and point both arrive there as a comma.
        key(QStringLiteral("⌫"));
    } else if (text == QStringLiteral(",") || text == QStringLiteral(".")) {
        key(QStringLiteral(","));
    } else if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
        // Only the ten ASCII digits are let through; anything else goes to the base class, so
        // shortcuts of the surrounding windows keep working.
        key(text);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Rebuilds only when the window crosses the border between the narrow and the wide layout. Within
// one layout the Qt layouts do the resizing, and the controls stay as they are.
void PaymentScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isWideWindow(this) != _builtWide)
        rebuild();
}

void PaymentScreen::showEvent(QShowEvent* event)
{
    // The constructor draws the page before it is placed in a window, so the layout chosen there
    // may not fit the real width; it is checked again here. Taking the focus lets the cashier type
    // at once without clicking.
    QWidget::showEvent(event);
    if (isWideWindow(this) != _builtWide)
        rebuild();
    setFocus(Qt::OtherFocusReason);
}

// --- Shake ---------------------------------------------------------------------------------------

void PaymentScreen::startShake()
{
    // Starting an animation that is already running has no effect in Qt, so it is stopped first
    // and every refused payment shakes from the beginning. The direct applyShake() call shows the
    // red frame without waiting for a timer step.
    _shake->stop();
    _shake->start();
    applyShake();
}

// Moves the panel by shifting its parent's left and right margins in opposite directions; they add
// up to 16 at any moment, so the width stays the same. It therefore relies on the panel sitting in
// a wrapper with a layout, as buildTenderPanel() arranges.
void PaymentScreen::applyShake()
{
    auto* panel = static_cast<TenderPanel*>(_tenderPanel.data());
    if (!panel)
        return;
    const bool running = isShaking();
    panel->setAlarm(running);
    int offset = 0;
    // The movement changes sides at every eighth of the run and fades out towards the end. At t =
    // 0.25 the step is 2, which is even, and the offset is 0.75 × 8 = 6: margins 14 and 2. At t =
    // 0.375 the step is 3, which is odd, and the offset is −5: margins 3 and 13. If enough is
    // entered during the shake, the panel stands still, and only the red frame lasts until the
    // end.
    if (running && _model.paid() < _model.due()) {
        const qreal t = _shake->currentValue().toReal();
        const qreal amplitude = (1 - t) * 8;
        offset = static_cast<int>(std::lround(static_cast<int>(std::floor(8 * t)) % 2 == 1 ? -amplitude : amplitude));
    }
    if (QWidget* wrapper = panel->parentWidget())
        if (auto* layout = wrapper->layout())
            layout->setContentsMargins(8 + offset, 0, 8 - offset, 0);
}

// --- Building ------------------------------------------------------------------------------------

QWidget* PaymentScreen::buildHeader()
{
    auto* header = new QWidget(this);
    header->setFixedHeight(46);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* back = noFocus(new TextButton(QStringLiteral("Отменить"), [this] { cancel(); }, kInk, header));
    back->setIconCode(kChevronLeftIcon);
    back->setAccessibleName(QStringLiteral("Отменить"));
    auto* title = label(QString(), AppTheme::sans({.size = 16, .weight = 700}), header);
    title->setObjectName(QStringLiteral("paymentTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(back, 1, Qt::AlignLeft);
    layout->addWidget(title, 1);
    layout->addStretch(1);
    return header;
}

QWidget* PaymentScreen::buildDuePanel()
{
    auto* panel = card(nullptr);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("К оплате"), AppTheme::sans({.size = 14, .color = kMuted}), panel));
    top->addStretch(1);
    auto* due = label(sum(_opening.due), AppTheme::serif(700, 26), panel);
    due->setObjectName(QStringLiteral("dueAmount"));
    top->addWidget(due);
    v->addLayout(top);
    // Puts the rule and the amount into one widget, so that both can be hidden or kept together,
    // and returns that widget for the placeholder case below.
    auto addRow = [&](const QString& caption, qint64 amount, QRgb color, const QString& name) {
        auto* line = new QWidget(panel);
        auto* lv = new QVBoxLayout(line);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(8);
        lv->addWidget(hRule(line));
        auto* row = new QHBoxLayout;
        row->addWidget(label(caption, AppTheme::sans({.size = 14}), line));
        row->addStretch(1);
        auto* value = label(sum(amount), AppTheme::sans({.size = 15, .weight = 700, .color = AppTheme::color(color)}), line);
        value->setObjectName(name);
        row->addWidget(value);
        lv->addLayout(row);
        v->addWidget(line);
        return line;
    };
    // False while nothing has been paid: the remainder would then only repeat the due amount above
    // it.
    const bool remaining = _model.paid() > 0 && _model.remaining() > 0;
    if (remaining)
        addRow(QStringLiteral("Осталось внести"), _model.remaining(), AppTheme::warning, QStringLiteral("remainingAmount"));
    if (_model.change() > 0)
        addRow(QStringLiteral("Сдача"), _model.change(), AppTheme::success, QStringLiteral("changeAmount"));
    if (!remaining && _model.change() <= 0) {
        // The panel keeps the room of that line from the start: the tender rows below stay where
        // they are when the first part is entered, and the next tap lands where it was aimed.
        QWidget* room = addRow(QStringLiteral("Осталось внести"), _model.due(), AppTheme::warning, QString());
        // Layouts give hidden widgets no room unless the size policy says so. sizePolicy() returns
        // a copy, so the changed policy has to be set back on the widget.
        QSizePolicy keep = room->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        room->setSizePolicy(keep);
        room->hide();
    }
    return panel;
}

QWidget* PaymentScreen::buildEntered(bool wide)
{
    // Drawn faint as long as nothing has been typed, to set the placeholder apart from an amount
    // the cashier entered.
    auto* entered = label(_model.enteredDisplay(),
                          AppTheme::serif(700, wide ? 40 : 30, _model.entered().isEmpty() ? AppTheme::color(AppTheme::faint) : kInk),
                          nullptr);
    entered->setObjectName(QStringLiteral("enteredAmount"));
    entered->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entered->setMinimumHeight(wide ? 64 : 48);
    return entered;
}

QWidget* PaymentScreen::buildChips(bool withKeyboard)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    for (qint64 amount : _model.quickAmounts()) {
        auto* chip = textBox(groupNum(amount), AppTheme::sans({.size = 14, .weight = 600}),
                             {.fill = Qt::white, .hoverFill = AppTheme::color(AppTheme::tile),
                              .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 18},
                             [this, amount] { chooseQuick(amount); }, row);
        chip->setObjectName(QStringLiteral("quickChip"));
        chip->setFixedHeight(36);
        h->addWidget(chip);
    }
    h->addStretch(1);
    if (withKeyboard) {
        auto* keyboard = new HoverBox({.fill = AppTheme::color(AppTheme::tile), .hoverFill = AppTheme::color(AppTheme::line),
                                       .radius = 10},
                                      [this] {
                                          showToast(this, QStringLiteral("Внешняя клавиатура не подключена"),
                                                    ToastStyle::neutral(kKeyboardIcon));
                                      },
                                      row);
        keyboard->setAccessibleName(QStringLiteral("Клавиатура"));
        keyboard->setFixedSize(36, 36);
        auto* kl = new QHBoxLayout(keyboard);
        kl->setContentsMargins(0, 0, 0, 0);
        auto* icon = new IconLabel(kKeyboardIcon, 20, kMuted, keyboard);
        // The icon covers part of the button and would otherwise be the one to receive the press;
        // letting the mouse through hands it to the box beneath. The labels inside the other
        // clickable rows are treated the same way.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        kl->addWidget(icon, 0, Qt::AlignCenter);
        h->addWidget(keyboard);
    }
    return row;
}

QWidget* PaymentScreen::buildKeypad(int keyHeight)
{
    auto* pad = new QWidget;
    pad->setObjectName(QStringLiteral("keypad"));
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // The index gives the cell: i / 3 is the row and i % 3 the column. "0" at index 10 lands in
    // row 3, column 1, below the "8". The strings are passed to key() unchanged, so a new label
    // here must be one the model understands.
    const QStringList keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ",", "0", "⌫"};
    for (int i = 0; i < keys.size(); ++i) {
        const QString k = keys[i];
        const HoverLook look{.fill = Qt::white, .hoverFill = AppTheme::color(AppTheme::tile),
                             .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 12};
        HoverBox* box = nullptr;
        if (k == QStringLiteral("⌫")) {
            box = new HoverBox(look, [this, k] { key(k); }, pad);
            box->setAccessibleName(k);
            auto* l = new QHBoxLayout(box);
            auto* icon = new IconLabel(kBackspaceIcon, 24, kInk, box);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->addWidget(icon, 0, Qt::AlignCenter);
        } else {
            box = textBox(k, AppTheme::sans({.size = 22, .weight = 600}), look, [this, k] { key(k); }, pad);
        }
        box->setFixedHeight(keyHeight);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(box, i / 3, i % 3);
    }
    return pad;
}

QWidget* PaymentScreen::buildTenderPanel()
{
    auto* wrapper = new QWidget;
    auto* wrapLayout = new QHBoxLayout(wrapper);
    wrapLayout->setContentsMargins(8, 0, 8, 0);
    auto* panel = new TenderPanel(wrapper);
    // Remembered for applyShake(), which may run from the animation at any time. Each rebuild
    // points it to the new panel, and the panel's direct parent must remain `wrapper`, whose
    // margins carry the shake.
    _tenderPanel = panel;
    wrapLayout->addWidget(panel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(0);
    const QList<QPair<Tender, QString>> rows = {{Tender::Cash, QStringLiteral("💵")}, {Tender::Card, QStringLiteral("💳")}};
    for (int i = 0; i < rows.size(); ++i) {
        // The callbacks below capture `tender`, a structured binding, by value, which needs C++20.
        // A reference would be left dangling once `rows` goes out of scope.
        const auto [tender, emoji] = rows[i];
        if (i > 0)
            v->addWidget(hRule(panel));
        auto* row = new HoverBox({.hoverFill = AppTheme::color(0xFFF5F4EE), .radius = 10}, [this, tender] { assign(tender); },
                                 panel);
        row->setAccessibleName(tenderLabel(tender));
        row->setMinimumHeight(56);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(14, 6, 10, 6);
        h->setSpacing(10);
        auto* e = label(emoji, AppTheme::sans({.size = 20}), row);
        e->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(e);
        auto* name = label(tenderLabel(tender), AppTheme::sans({.size = 15, .weight = 500}), row);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(name);
        h->addStretch(1);
        const qint64 amount = _model.tender(tender);
        // An empty tender shows an arrow, a filled one its amount and a button to clear it. The
        // "tender:" label therefore exists only while that tender holds something.
        if (amount == 0) {
            auto* chevron = new IconLabel(Icons::chevronRight, 22, AppTheme::color(AppTheme::faint), row);
            chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(chevron);
        } else {
            auto* value = label(groupNum(amount), AppTheme::sans({.size = 16, .weight = 700}), row);
            value->setObjectName(QStringLiteral("tender:") + tenderKey(tender));
            value->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(value);
            // Unlike the labels it stays open to the mouse, so a press on it reaches its own box,
            // which clears the tender, before the row, which would assign it.
            auto* clearBox = textBox(QStringLiteral("×"), AppTheme::sans({.size = 14, .weight = 700, .color = kMuted}),
                                     {.fill = AppTheme::color(AppTheme::tile), .hoverFill = AppTheme::color(AppTheme::line),
                                      .radius = 12},
                                     [this, tender] { clear(tender); }, row);
            clearBox->setAccessibleName(QStringLiteral("× ") + tenderLabel(tender));
            clearBox->setFixedSize(24, 24);
            clearBox->layout()->setContentsMargins(0, 0, 0, 0);
            h->addWidget(clearBox);
        }
        v->addWidget(row);
    }
    // A rebuild may fall into a running shake. The new panel starts without alarm and with even
    // margins, so the current frame is applied to it at once.
    applyShake();
    return wrapper;
}

QWidget* PaymentScreen::buildDebtBonus()
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    const qint64 debt = _model.tender(Tender::Debt);
    const qint64 bonus = _model.tender(Tender::Bonus);
    const ClientBonus client = clientBonus();
    const HoverLook look{.fill = Qt::white, .hoverFill = AppTheme::color(AppTheme::tile),
                         .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 12};

    auto* debtBox = textBox(debtButtonText(debt),
                            AppTheme::sans({.size = 14, .weight = 600,
                                            .color = debt > 0 ? AppTheme::color(AppTheme::danger) : kInk}),
                            look, [this] {
                                // The amount is read from the model at the moment of the tap, not
                                // from the `debt` the button was drawn with. One button serves
                                // both ways: an empty debt is assigned, an entered one is taken
                                // back. The bonus button works alike.
                                if (_model.tender(Tender::Debt) < 1)
                                    assign(Tender::Debt);
                                else
                                    clear(Tender::Debt);
                            },
                            row);
    debtBox->setObjectName(QStringLiteral("debtButton"));
    debtBox->setFixedHeight(44);
    // Dimmed is not disabled: a tap still reaches assign(), whose toast tells the cashier that a
    // client has to be attached first.
    setOpacity(debtBox, debtButtonDimmed(client.has_value(), debt) ? 0.45 : 1.0);
    h->addWidget(debtBox, 1);

    auto* bonusBox = textBox(bonusButtonText(bonus),
                             AppTheme::sans({.size = 14, .weight = 600,
                                             .color = bonus > 0 ? AppTheme::color(AppTheme::accentText) : kInk}),
                             look, [this] {
                                 if (_model.tender(Tender::Bonus) < 1)
                                     assign(Tender::Bonus);
                                 else
                                     clear(Tender::Bonus);
                             },
                             row);
    bonusBox->setObjectName(QStringLiteral("bonusButton"));
    bonusBox->setFixedHeight(44);
    setOpacity(bonusBox, bonusButtonDimmed(client, bonus) ? 0.45 : 1.0);
    h->addWidget(bonusBox, 1);
    return row;
}

QWidget* PaymentScreen::buildBonusHint()
{
    auto* hint = label(bonusHint(clientBonus(), _model.tender(Tender::Bonus), clampedPercent(_app.maxPayPct)),
                       AppTheme::sans({.size = 12, .color = kMuted}), nullptr);
    hint->setObjectName(QStringLiteral("bonusHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    return hint;
}

QWidget* PaymentScreen::buildPrintRow()
{
    auto* row = new HoverBox({.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE),
                              .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 12},
                             [this] { setPrintAfterPayment(!_printAfter); });
    row->setAccessibleName(QStringLiteral("🖨 Напечатать чек"));
    row->setFixedHeight(50);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 0, 14, 0);
    auto* text = label(QStringLiteral("🖨 Напечатать чек"), AppTheme::sans({.size = 14.5, .weight = 500}), row);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(text);
    h->addStretch(1);
    // The toggle gets an empty action. The switch is made by the row through
    // setPrintAfterPayment(), whose rebuild draws a new toggle in the new position.
    auto* toggle = new PillToggle(_printAfter, {}, row);
    toggle->setObjectName(QStringLiteral("printToggle"));
    h->addWidget(toggle);
    return row;
}

QWidget* PaymentScreen::buildPayButton()
{
    // Shows the full due amount, whatever has been entered so far, and stays enabled all the time;
    // submit() decides whether the payment is complete and answers with the shake or the toast if
    // it is not.
    auto* pay = noFocus(new PrimaryButton(QStringLiteral("Оплатить  ") + sum(_opening.due), [this] { submit(); }));
    pay->setColor(AppTheme::color(AppTheme::success));
    pay->setAccessibleName(QStringLiteral("Оплатить"));
    pay->setFullWidth(true);
    pay->setFixedHeight(52);
    return pay;
}

QWidget* PaymentScreen::buildCloseLink()
{
    auto* link = noFocus(new TextButton(QStringLiteral("Закрыть без оплаты"), [this] { closeWithoutPayment(); },
                                        AppTheme::color(AppTheme::danger)));
    link->setAccessibleName(QStringLiteral("Закрыть без оплаты"));
    return centeredRow(link);
}

QWidget* PaymentScreen::paymentColumn()
{
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(buildDuePanel());
    // In the narrow layout the amount, the chips and the keypad are part of this scrolling column.
    // In the wide one rebuild() places them in a pane of their own, so they must not be added here
    // a second time.
    const bool wide = isWideWindow(this);
    if (!wide) {
        auto* entry = card(column);
        auto* ev = new QVBoxLayout(entry);
        ev->setContentsMargins(14, 10, 14, 14);
        ev->setSpacing(10);
        ev->addWidget(buildEntered(false));
        ev->addWidget(buildChips(true));
        ev->addWidget(buildKeypad(46));
        v->addWidget(entry);
    }
    v->addWidget(buildTenderPanel());
    v->addWidget(buildDebtBonus());
    v->addWidget(buildBonusHint());
    v->addWidget(buildPrintRow());
    v->addWidget(buildPayButton());
    v->addWidget(buildCloseLink());
    v->addStretch(1);
    return column;
}

void PaymentScreen::rebuild()
{
    // The header outlives the rebuilds, so the check number is brought up to date here.
    if (auto* title = findChild<QLabel*>(QStringLiteral("paymentTitle")))
        title->setText(QStringLiteral("Чек №") + QString::number(check().number));

    const bool wide = isWideWindow(this);
    // Records which layout is on screen; resizeEvent() and showEvent() compare the window against
    // it and would rebuild needlessly or too late if it were not kept in step.
    _builtWide = wide;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paymentContent"));

    auto scrolling = [](QWidget* inner) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("paymentScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // A scroll area accepts focus by default, and a click into it would take the keyboard away
        // from the page.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->viewport()->setAutoFillBackground(false);
        inner->setAutoFillBackground(false);
        scroll->setWidget(inner);
        return scroll;
    };

    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 8, 16, 16);
    if (wide) {
        auto* frame = new QWidget(content);
        frame->setMaximumWidth(1080);
        auto* panes = new QHBoxLayout(frame);
        panes->setContentsMargins(0, 0, 0, 0);
        panes->setSpacing(24);
        auto* left = new QWidget(frame);
        auto* lv = new QVBoxLayout(left);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(12);
        lv->addWidget(buildEntered(true));
        lv->addWidget(buildChips(false));
        lv->addWidget(buildKeypad(58));
        auto* hint = label(QStringLiteral("Цифры с клавиатуры — сумма · Enter — оплатить · Backspace — стереть"),
                           AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::faint)}), left);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        lv->addWidget(hint);
        lv->addStretch(1);
        panes->addWidget(left, 5);
        panes->addWidget(scrolling(paymentColumn()), 6);
        // The frame gets nearly all the width until it reaches its maximum of 1080, then the two
        // stretches share the rest and centre it. A content width of 1400 leaves 1368 inside the
        // margins: 1080 for the frame and about 144 on each side.
        outer->addStretch(1);
        outer->addWidget(frame, 100);
        outer->addStretch(1);
    } else {
        outer->addWidget(scrolling(paymentColumn()));
    }

    // Every key builds the page anew; it opens scrolled as far as the old one was, so that on a
    // short window the rows stay under the finger.
    const auto scrollOf = [](QWidget* page) {
        // Searches inside the given page and not in the whole screen, because a replaced page
        // stays a child of the screen under the same names until the event loop deletes it.
        return page ? page->findChild<QScrollArea*>(QStringLiteral("paymentScroll")) : nullptr;
    };
    // Read before the old page is taken out of the layout and hidden; on the very first build
    // there is none, and the position is 0.
    const int scrolled = scrollOf(_content) ? scrollOf(_content)->verticalScrollBar()->value() : 0;

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (_content) {
        // The old controls may be running the action that rebuilt the page: let them finish.
        layout->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    _content = content;
    layout->addWidget(content, 1);
    content->show();  // at once, not from the event loop: keys may follow before it runs
    if (QScrollArea* scroll = scrollOf(content); scroll && scrolled > 0) {
        // A scroll bar limits its value to its range, and that range is still empty until the new
        // page has been laid out. The outer layout goes first, as it gives the content its size;
        // then the content's own layout sizes the scroll area. If the new page is shorter, it ends
        // up at its bottom.
        layout->activate();
        content->layout()->activate();
        scroll->verticalScrollBar()->setValue(scrolled);
    }
}

RouteResult showPaymentScreen(QWidget* context, AppState& state, KassaController& controller, CheckId checkId,
                              PrinterPickerOptions printing)
{
    const CheckDoc* check = controller.check(checkId);
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    // Nothing is opened for a missing check, one that cannot be paid, or a context outside a
    // navigator. The caller then gets a result that is already completed with an empty value, so
    // it need not treat this case apart.
    if (!check || !check->isPayableFor(state) || !navigator) {
        RouteResult none;
        none.complete(QVariant());
        return none;
    }
    auto* page = new PaymentScreen(state, controller, checkId, std::move(printing));
    // Taken before the push, because the handler needs a result that does not depend on the page
    // still existing.
    const RouteResult flow = page->flow();
    navigator->push(page).then([flow](const QVariant& value) {
        // Cancelling pops the page, and the popped value goes straight to the caller. After a sale
        // the page is popped with kToReceipt, which is skipped here; the caller keeps waiting
        // until the receipt is closed and submit()'s handler completes the flow with kPaid.
        if (value.toString() != kToReceipt)
            flow.complete(value);
    });
    return flow;
}
