/*
 * Shows the controller's active check as a foldable panel: a header that toggles it, a body with
 * lines and figures while open, and a row of actions. The content is not updated in place: a
 * change in the app, the controller or the view state leads to a fresh widget tree that replaces
 * the old one, so the builder methods only read the check they are given. Such signals are merged
 * by a pending flag and served from the event loop. Taps go the other way: they change the view
 * state or the controller, or start printing, payment or a sheet, and the panel catches up through
 * the same signals.
 */
#include "app/screens/kassa/narrow_check_panel.h"

#include "app/screens/kassa/check_panel_figures.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/narrow_check_figures.h"
#include "app/screens/kassa/narrow_view_state.h"
#include "app/screens/kassa/payment_screen.h"
#include "app/screens/kassa/precheck_receipt.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by the column heads and by lineRow, which keeps the numbers under their heads. Together
// with three gaps of 4 px and side margins of 2 px they take 40 + 62 + 66 + 12 + 4 = 184 px; the
// name column gets what is left.
constexpr int kQtyColumn = 40;
constexpr int kPriceColumn = 62;
constexpr int kTotalColumn = 66;
constexpr QRgb kPayHover = 0xFF6A7C52;

const QColor kMuted = AppTheme::color(AppTheme::muted);

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
    return line;
}

// A width of 0 means no fixed width: the caller then gives the cell a stretch factor, as the name
// head does.
AppLabel* cell(const QString& text, const TextStyle& style, int width, Qt::Alignment align, QWidget* parent)
{
    auto* label = new AppLabel(text, style, parent);
    if (width > 0)
        label->setFixedWidth(width);
    label->setAlignment(align | Qt::AlignVCenter);
    // Lets the mouse through to the parent, so a tap on a number counts as a tap on its row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A row of the body under the lines: a label on the left, an amount on the right, one colour.
QWidget* figureRow(const QString& name, const QString& label, const QString& amount, QRgb color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 4, 2, 0);
    const TextStyle style = AppTheme::sans({.size = 13.5, .weight = 600, .color = AppTheme::color(color)});
    // The stretch pushes the amount to the right edge whatever the length of the label.
    layout->addWidget(new AppLabel(label, style, row), 1);
    auto* value = new AppLabel(amount, style, row);
    // The same name in each figure row; a lookup has to start from the row, whose own name
    // differs.
    value->setObjectName(QStringLiteral("value"));
    layout->addWidget(value);
    return row;
}

// A 46 × 46 white square of the action row.
HoverBox* panelSquareButton(const QString& label, const QString& name, std::function<void()> onTap, QWidget* parent)
{
    HoverBox* box = squareButton(label, std::move(onTap), parent);
    // Set apart from the label because a bare glyph tells a screen reader little.
    box->setAccessibleName(name);
    box->setFixedSize(46, 46);
    return box;
}

}  // namespace

// The app and the view state are kept by reference and used unchecked, so both must outlive the
// panel. The controller is kept as a pointer that the methods test before they read from it.
NarrowCheckPanel::NarrowCheckPanel(AppState& app, KassaController& controller, NarrowViewState& view,
                                   PrinterPickerOptions printing, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view), _printing(std::move(printing))
{
    setObjectName(QStringLiteral("narrowCheckPanel"));
    _layout = new QVBoxLayout(this);
    // The 1 px at the top keeps the content off the line that paintEvent draws there.
    _layout->setContentsMargins(0, 1, 0, 0);
    _layout->setSpacing(0);
    connect(&app, &AppState::changed, this, &NarrowCheckPanel::scheduleRebuild);
    connect(&controller, &KassaController::changed, this, &NarrowCheckPanel::scheduleRebuild);
    connect(&view, &NarrowViewState::changed, this, &NarrowCheckPanel::scheduleRebuild);
    // The first build is direct, so the content exists when the constructor returns. Nobody can be
    // connected to rebuilt() yet, so owners must not wait for that first signal.
    rebuild();
}

void NarrowCheckPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::white));
    painter.fillRect(QRect(0, 0, width(), 1), AppTheme::color(AppTheme::line));
}

// Merges bursts: if one action fires the changed signals of the app, the controller and the view,
// the first sets the flag, the other two return early, and one rebuild follows.
void NarrowCheckPanel::scheduleRebuild()
{
    if (_rebuildPending)
        return;
    // The timer below has the panel as its context object, so a panel destroyed before the timer
    // fires gets no call.
    _rebuildPending = true;
    // From the event loop: the control whose action changed something is still running.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void NarrowCheckPanel::rebuild()
{
    // Cleared before the early return and before the build. Cleared later, a change signalled
    // during the build would be swallowed, and a skipped build would block all later ones.
    _rebuildPending = false;
    // With the controller gone or disposed there is no check to read; the content already on
    // screen stays as it is.
    if (!_controller || _controller->isDisposed())
        return;
    if (_content) {
        // Hidden at once so that the layout gives it no room beside the new content, but deleted
        // only later, when the event loop gets to it.
        _content->hide();
        _content->deleteLater();
    }
    // The reference serves this build only. Tap handlers outlive it, so they capture ids or ask
    // the controller again and never capture the check itself.
    const CheckDoc& check = _controller->activeCheck();
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(6);
    // The three parts are created without a parent; adding them to the layout makes them children
    // of the content widget, which then deletes them with itself.
    column->addWidget(header(check));
    if (_view.panelOpen())
        column->addWidget(body(check));
    column->addWidget(actions(check));
    _layout->addWidget(_content);
    // A child added to a parent that is already visible is not shown by itself at once.
    _content->show();
    // Comes last, so listeners find the finished tree.
    emit rebuilt();
}

QWidget* NarrowCheckPanel::header(const CheckDoc& check)
{
    auto* row = new HoverBox({.radius = 8}, [this] { toggle(); });
    row->setObjectName(QStringLiteral("panelHeader"));
    row->setAccessibleName(_view.panelOpen() ? QStringLiteral("свернуть") : QStringLiteral("развернуть"));
    row->setMinimumHeight(38);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(10);
    auto* title = new AppLabel(QStringLiteral("Чек №%1").arg(check.number), AppTheme::sans({.size = 15, .weight = 700}), row);
    title->setObjectName(QStringLiteral("panelTitle"));
    layout->addWidget(title);
    auto* summary = new ElidedLabel(narrowCheckSummary(check, _app), AppTheme::sans({.size = 13, .color = kMuted}), row);
    summary->setObjectName(QStringLiteral("panelSummary"));
    // The summary takes the width that the title and the fold label leave.
    layout->addWidget(summary, 1);
    auto* fold = new AppLabel(_view.panelOpen() ? QStringLiteral("свернуть ⌄") : QStringLiteral("развернуть ⌃"),
                              AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}), row);
    fold->setObjectName(QStringLiteral("panelFold"));
    layout->addWidget(fold);
    // The labels cover most of the row, so they pass the mouse on to it. The loop has to follow
    // the last label, since it finds only children that exist by then.
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Fills a plain widget with the rows first and wraps it in a scroll area last, because the height
// of the area is measured from the finished rows.
QWidget* NarrowCheckPanel::body(const CheckDoc& check)
{
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("panelBody"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    // Small enough for "КОЛ-ВО" to fit its 40 px column.
    const TextStyle headStyle = AppTheme::sans({.size = 9.5, .weight = 600, .color = AppTheme::color(AppTheme::faint)});
    auto* heads = new QHBoxLayout;
    // Side margins and spacing repeat those of lineRow; change them together or the columns drift
    // apart.
    heads->setContentsMargins(2, 2, 2, 6);
    heads->setSpacing(4);
    heads->addWidget(cell(QStringLiteral("НАИМЕНОВАНИЕ"), headStyle, 0, Qt::AlignLeft, inner), 1);
    heads->addWidget(cell(QStringLiteral("КОЛ-ВО"), headStyle, kQtyColumn, Qt::AlignHCenter, inner));
    heads->addWidget(cell(QStringLiteral("ЦЕНА"), headStyle, kPriceColumn, Qt::AlignRight, inner));
    heads->addWidget(cell(QStringLiteral("ИТОГО"), headStyle, kTotalColumn, Qt::AlignRight, inner));
    column->addLayout(heads);
    column->addWidget(divider(inner));

    if (check.lines.isEmpty()) {
        auto* empty = new QWidget(inner);
        empty->setObjectName(QStringLiteral("emptyCheck"));
        auto* stack = new QVBoxLayout(empty);
        stack->setContentsMargins(0, 12, 0, 12);
        stack->setSpacing(4);
        auto* icon = new AppLabel(QStringLiteral("🧾"), AppTheme::sans({.size = 30}), empty);
        // Replaces the font that came with the text style, which is not the emoji one.
        icon->setFont(AppTheme::emojiFont(30));
        stack->addWidget(icon, 0, Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Чек пуст"), AppTheme::sans({.size = 15, .weight = 600}), empty), 0, Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Добавьте блюда из каталога выше"), AppTheme::sans({.size = 13, .color = kMuted}), empty),
                         0, Qt::AlignHCenter);
        column->addWidget(empty);
    } else {
        // A divider follows each line, the last one included, so the list is closed off from the
        // figures below.
        for (const CheckLine& line : check.lines) {
            column->addWidget(lineRow(line));
            column->addWidget(divider(inner));
        }
    }

    if (check.client) {
        auto* pill = new QWidget(inner);
        pill->setObjectName(QStringLiteral("clientPill"));
        pill->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the background and the rounding on the pill itself; a bare rule
        // would reach its children too.
        pill->setStyleSheet(QStringLiteral("#clientPill { background: #EDF1E6; border-radius: 10px; }"));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(10, 6, 6, 6);
        auto* label = new ElidedLabel(clientChipText(check.client->name, check.discountPctFor(_app)),
                                      AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::success)}), pill);
        label->setObjectName(QStringLiteral("clientPillText"));
        row->addWidget(label, 1);
        QPointer<KassaController> controller = _controller;
        // Guarded pointers, as the handler runs long after this build. The panel is tested after
        // the detach because that call notifies others before the toast needs a parent.
        QPointer<NarrowCheckPanel> self(this);
        HoverBox* detach = textBox(QStringLiteral("✕"), AppTheme::sans({.size = 11, .color = kMuted}),
                                   {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile), .radius = 10},
                                   [controller, self] {
                                       if (!controller)
                                           return;
                                       controller->detachClient();
                                       if (self)
                                           showToast(self, QStringLiteral("Клиент откреплён"), ToastStyle::neutral(Icons::personOff));
                                   }, pill);
        detach->setAccessibleName(QStringLiteral("Открепить клиента"));
        // Drops the inner margins of the box so that the glyph fits into 20 × 20 px.
        detach->layout()->setContentsMargins(0, 0, 0, 0);
        detach->setFixedSize(20, 20);
        row->addWidget(detach);
        column->addSpacing(8);
        column->addWidget(pill);
    }
    // The comment sheet stores no value for blank text, so a comment emptied there leaves no lone
    // bubble here.
    if (check.comment) {
        auto* comment = new ElidedLabel(QStringLiteral("💬 ") + *check.comment, AppTheme::sans({.size = 13, .color = kMuted}), inner);
        comment->setObjectName(QStringLiteral("checkComment"));
        column->addSpacing(6);
        column->addWidget(comment);
    }
    // This row and the next two appear only for figures above zero. Their signs are part of the
    // text: minus for the discount, plus for service and rent.
    if (const qint64 discount = check.discountAmountFor(_app); discount > 0)
        column->addWidget(figureRow(QStringLiteral("discountRow"), QStringLiteral("Скидка клиента %1%").arg(_controller->discountPct()),
                                    QStringLiteral("−") + sum(_controller->discountAmount()), AppTheme::success, inner));
    if (const qint64 pct = check.serviceFeePctFor(_app); pct > 0)
        column->addWidget(figureRow(QStringLiteral("serviceRow"), QStringLiteral("Обслуживание %1%").arg(pct),
                                    QStringLiteral("+") + sum(check.serviceAmountFor(_app)), AppTheme::muted, inner));
    // The duration is taken at the moment of the build and stands still until the next rebuild.
    if (const qint64 rent = check.rentAmountFor(_app); rent > 0)
        column->addWidget(figureRow(QStringLiteral("rentRow"), QStringLiteral("⏱ Аренда стола · ") + check.rentDurationLabel(_app.now()),
                                    QStringLiteral("+") + sum(rent), AppTheme::warning, inner));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("panelBodyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the rows follow the width of the area, so the name column stretches and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the automatic background on; set earlier, it would be
    // undone and the rows would cover the panel's white.
    inner->setAutoFillBackground(false);
    // As tall as its rows, up to the limit; beyond it the rows scroll.
    scroll->setFixedHeight(std::min(inner->sizeHint().height(), kBodyMaxHeight));
    return scroll;
}

QWidget* NarrowCheckPanel::lineRow(const CheckLine& line)
{
    // Copied, since the line may be gone by the time of the tap; openLineSheet looks it up again
    // and does nothing if it is missing.
    const QString lineId = line.lineId;
    auto* row = new HoverBox({.hoverFill = AppTheme::color(0xFFF5F4EE), .radius = 0}, [this, lineId] { openLineSheet(lineId); });
    row->setObjectName(QStringLiteral("lineRow"));
    row->setAccessibleName(line.product.name);
    // The object name is the same for all rows, so this property tells them apart.
    row->setProperty("lineId", lineId);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 7, 2, 7);
    layout->setSpacing(4);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* name = new ElidedLabel(line.product.name, AppTheme::sans({.size = 13.5, .weight = 500}), row);
    name->setObjectName(QStringLiteral("lineName"));
    names->addWidget(name);
    // With no note the label is left out and the row is lower, not padded with an empty line.
    const QString note = lineNoteText(line.modification, line.comment);
    if (!note.isEmpty()) {
        auto* noteLabel = new ElidedLabel(note, AppTheme::sans({.size = 11.5, .color = kMuted}), row);
        noteLabel->setObjectName(QStringLiteral("lineNote"));
        names->addWidget(noteLabel);
    }
    layout->addLayout(names, 1);
    auto* quantity = cell(qty(line.qty), AppTheme::sans({.size = 13.5, .weight = 700}), kQtyColumn, Qt::AlignHCenter, row);
    quantity->setObjectName(QStringLiteral("lineQty"));
    layout->addWidget(quantity);
    auto* price = cell(groupNum(line.product.price), AppTheme::sans({.size = 13, .color = kMuted}), kPriceColumn, Qt::AlignRight, row);
    price->setObjectName(QStringLiteral("linePrice"));
    layout->addWidget(price);
    auto* total = cell(groupNum(lineTotal(line.product.price, line.qty)), AppTheme::sans({.size = 13.5, .weight = 700}),
                       kTotalColumn, Qt::AlignRight, row);
    total->setObjectName(QStringLiteral("lineTotal"));
    layout->addWidget(total);
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

QWidget* NarrowCheckPanel::actions(const CheckDoc& check)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(8);
    row->addWidget(panelSquareButton(QStringLiteral("⋯"), QStringLiteral("⋯"), [this] { openCheckMenu(); }, box));
    row->addWidget(panelSquareButton(QStringLiteral("🖨"), QStringLiteral("Пречек"), [this] { printPrecheck(); }, box));
    // Read once, so the amount on the button and its fading agree.
    const qint64 due = check.dueFor(_app);
    HoverBox* payButton = textBox(QStringLiteral("Оплатить ") + sum(due),
                                  AppTheme::sans({.size = 16, .weight = 700, .color = AppTheme::color(AppTheme::white)}),
                                  {.fill = AppTheme::color(AppTheme::success), .hoverFill = AppTheme::color(kPayHover)},
                                  [this] { pay(); }, box);
    payButton->setObjectName(QStringLiteral("payButton"));
    payButton->setAccessibleName(QStringLiteral("Оплатить"));
    payButton->setFixedHeight(48);
    // Only a check with lines can be paid; the button keeps its look without them.
    payButton->setEnabled(!check.lines.isEmpty());
    // Fading follows the amount, enabling follows the lines. A check with lines and 0 due is half
    // transparent yet can be tapped; an empty check with a table rent due looks solid but is
    // disabled.
    if (due < 1) {
        auto* faded = new QGraphicsOpacityEffect(payButton);
        faded->setOpacity(0.5);
        payButton->setGraphicsEffect(faded);
    }
    payButton->setProperty("faded", due < 1);
    row->addWidget(payButton, 1);
    return box;
}

// Redraws nothing itself: the view state's changed signal has to bring the rebuild, which also
// replaces the header that was tapped.
void NarrowCheckPanel::toggle()
{
    _view.setPanelOpen(!_view.panelOpen());
}

void NarrowCheckPanel::printPrecheck()
{
    if (!_controller)
        return;
    // Asked again at the tap, not remembered from the build, as the active check may have changed
    // since.
    const CheckDoc& check = _controller->activeCheck();
    if (check.lines.isEmpty()) {
        showToast(this, QStringLiteral("Чек пуст"), ToastStyle::neutral(Icons::info));
        return;
    }
    // The receipt is put together before the printer step begins, with the amount due and the time
    // of the tap.
    ensurePrinterAndPrint(this, precheckReceipt(check, _app, _controller->cashier(), check.dueFor(_app), _app.now()), _printing);
}

void NarrowCheckPanel::pay()
{
    if (!_controller)
        return;
    const CheckDoc& check = _controller->activeCheck();
    // Repeats the button's own condition, since lines can vanish between a build and the tap.
    if (check.lines.isEmpty())
        return;
    _view.setChecksOpen(false);
    // The check is passed by id, which keeps naming this check even if another becomes active.
    showPaymentScreen(this, _app, *_controller, check.id(), _printing);
}
