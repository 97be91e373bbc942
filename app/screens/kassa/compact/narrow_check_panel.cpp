/*
 * Draws the active check as a header, a body that can be folded away and a row of actions. Each
 * rebuild() discards the previous content widget and builds a new one from the controller's check,
 * so no child widget carries state from one drawing to the next. Folding is kept in the view
 * state, and the operations on the check go to CheckActions. Neither path edits the widgets: a
 * change announced by AppState, the controller or the view state leads back to rebuild().
 */
#include "app/screens/kassa/compact/narrow_check_panel.h"

#include "app/register/check_panel_figures.h"
#include "app/screens/kassa/check_panel_parts.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/register/narrow_check_figures.h"
#include "app/screens/kassa/compact/narrow_view_state.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Widths in pixels, shared by the column heads and the line rows so that the figures stand under
// their heads. Together they take 40 + 62 + 66 = 168 px, and a line's name gets what is left after
// the spacing.
constexpr CheckColumns kColumns{.qty = 40, .price = 62, .total = 66};

const QColor kMuted = AppTheme::color(AppTheme::muted);

// A row of the body under the lines: a label on the left, an amount on the right, one colour.
QWidget* figureRow(const QString& name, const QString& label, const QString& amount, QRgb color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 4, 2, 0);
    const TextStyle style = AppTheme::sans({.size = 13.5, .weight = 600, .color = AppTheme::color(color)});
    layout->addWidget(new AppLabel(label, style, row), 1);
    auto* value = new AppLabel(amount, style, row);
    // The row has a name of its own and the amount the common name "value", so an amount is found
    // through its row.
    value->setObjectName(QStringLiteral("value"));
    layout->addWidget(value);
    return row;
}

// A 46 × 46 white square of the action row.
HoverBox* panelSquareButton(const QString& label, const QString& name, std::function<void()> onTap, QWidget* parent)
{
    // The visible label is just a symbol, so the accessible name is passed separately.
    HoverBox* box = squareButton(label, std::move(onTap), parent);
    box->setAccessibleName(name);
    box->setFixedSize(46, 46);
    return box;
}

}  // namespace

NarrowCheckPanel::NarrowCheckPanel(AppState& app, KassaController& controller, NarrowViewState& view,
                                   PrinterPickerOptions printing, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view),
      _actions(RegisterLayout::Narrow, this, app, controller, view, std::move(printing)), _rebuild(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("narrowCheckPanel"));
    _layout = new QVBoxLayout(this);
    // The 1 px at the top stays free of content for the separating line that paintEvent() draws
    // there.
    _layout->setContentsMargins(0, 1, 0, 0);
    _layout->setSpacing(0);
    // The layout has to exist before rebuild() runs, as the content is added to it. The direct
    // call below makes the first drawing; later ones come from these three sources.
    _rebuild.follow(&app, &AppState::changed);
    _rebuild.follow(&controller, &KassaController::changed);
    _rebuild.follow(&view, &NarrowViewState::changed);
    rebuild();
}

void NarrowCheckPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::white));
    painter.fillRect(QRect(0, 0, width(), 1), AppTheme::color(AppTheme::line));
}

void NarrowCheckPanel::rebuild()
{
    // Without a live controller there is no check to draw: the old content stays and rebuilt() is
    // not emitted.
    if (!_controller || _controller->isDisposed())
        return;
    if (_content) {
        // The old content leaves the layout at once but is deleted only from the event loop, since
        // a handler of one of its own buttons may still be running. Pointers to its children must
        // not be kept across a rebuild, and the new body starts scrolled to the top.
        _content->hide();
        _content->deleteLater();
    }
    // Used only during this call. Handlers that run later must not capture it; the line rows keep
    // a line id instead.
    const CheckDoc& check = _controller->activeCheck();
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(6);
    column->addWidget(header(check));
    // A folded body is not built at all, so the panel is then only as tall as its header and
    // action row.
    if (_view.panelOpen())
        column->addWidget(body(check));
    column->addWidget(actions(check));
    _layout->addWidget(_content);
    _content->show();
    emit rebuilt();
}

QWidget* NarrowCheckPanel::header(const CheckDoc& check)
{
    // The whole strip is the button. It is made without a parent, and the layout it is added to
    // gives it one.
    auto* row = new HoverBox({.radius = 8}, [this] { toggle(); });
    row->setObjectName(QStringLiteral("panelHeader"));
    // Names what the next tap will do, not the present state: an open panel says "свернуть".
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
    layout->addWidget(summary, 1);
    auto* fold = new AppLabel(_view.panelOpen() ? QStringLiteral("свернуть ⌄") : QStringLiteral("развернуть ⌃"),
                              AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}), row);
    fold->setObjectName(QStringLiteral("panelFold"));
    layout->addWidget(fold);
    // Has to come after the last label was added, because findChildren() sees only the children
    // that exist by then. Without it the labels could take presses meant for the strip.
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Stacks all rows in one inner widget, wraps that in a scroll area and fixes the height from the
// rows' size hint. So every row has to be added before the height is taken at the end.
QWidget* NarrowCheckPanel::body(const CheckDoc& check)
{
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("panelBody"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    // Small enough for "КОЛ-ВО" to fit its 40 px column.
    const TextStyle headStyle = AppTheme::sans({.size = 9.5, .weight = 600, .color = AppTheme::color(AppTheme::faint)});
    column->addLayout(checkHeads(headStyle, kColumns, QMargins(2, 2, 2, 6), inner));
    column->addWidget(hairline(inner));

    // The column heads above stay even for an empty check, and the client, comment and amount rows
    // below are decided separately from the lines.
    if (check.lines.isEmpty()) {
        auto* empty = new QWidget(inner);
        empty->setObjectName(QStringLiteral("emptyCheck"));
        auto* stack = new QVBoxLayout(empty);
        stack->setContentsMargins(0, 12, 0, 12);
        stack->setSpacing(4);
        auto* icon = new AppLabel(QStringLiteral("🧾"), AppTheme::sans({.size = 30}), empty);
        icon->setFont(AppTheme::emojiFont(30));
        stack->addWidget(icon, 0, Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Чек пуст"), AppTheme::sans({.size = 15, .weight = 600}), empty), 0, Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Добавьте блюда из каталога выше"), AppTheme::sans({.size = 13, .color = kMuted}), empty),
                         0, Qt::AlignHCenter);
        column->addWidget(empty);
    } else {
        for (const CheckLine& line : check.lines) {
            column->addWidget(lineRow(line));
            column->addWidget(hairline(inner));
        }
    }

    if (check.client) {
        // The handler calls its own copy of the actions instead of reaching through `this`. The
        // copy is const, so detachClient() has to stay a const method.
        const CheckActions actions = _actions;
        column->addSpacing(8);
        column->addWidget(clientChip(QStringLiteral("clientPill"), clientChipText(check.client->name, check.discountPctFor(_app)),
                                     [actions] { actions.detachClient(); }, inner));
    }
    if (check.comment) {
        column->addSpacing(6);
        column->addWidget(checkCommentLabel(*check.comment, inner));
    }
    // The check decides whether the row appears, while the percentage and amount in it come from
    // the controller, so a change to one source has to keep the other in step. The amount is
    // positive; the minus is added here as text.
    if (const qint64 discount = check.discountAmountFor(_app); discount > 0)
        column->addWidget(figureRow(QStringLiteral("discountRow"), QStringLiteral("Скидка клиента %1%").arg(_controller->discountPct()),
                                    QStringLiteral("−") + sum(_controller->discountAmount()), AppTheme::success, inner));
    // Decided by the percentage and not by the amount: with 10 % the row appears even if the
    // amount comes out as zero.
    if (const qint64 pct = check.serviceFeePctFor(_app); pct > 0)
        column->addWidget(figureRow(QStringLiteral("serviceRow"), QStringLiteral("Обслуживание %1%").arg(pct),
                                    QStringLiteral("+") + sum(check.serviceAmountFor(_app)), AppTheme::muted, inner));
    // The duration is taken from the app's clock at this drawing, so the label stands still until
    // the next rebuild.
    if (const qint64 rent = check.rentAmountFor(_app); rent > 0)
        column->addWidget(figureRow(QStringLiteral("rentRow"), QStringLiteral("⏱ Аренда стола · ") + check.rentDurationLabel(_app.now()),
                                    QStringLiteral("+") + sum(rent), AppTheme::warning, inner));

    // Neither the scroll area nor the inner widget has a parent yet: setWidget() takes over the
    // inner widget, and rebuild() adds the scroll area to its column.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("panelBodyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns this property on for the widget it receives, so it has to be switched off
    // afterwards for the panel's white to show through.
    inner->setAutoFillBackground(false);
    // As tall as its rows, up to the limit; beyond it the rows scroll.
    scroll->setFixedHeight(std::min(inner->sizeHint().height(), kBodyMaxHeight));
    return scroll;
}

QWidget* NarrowCheckPanel::lineRow(const CheckLine& line)
{
    // Copied because the tap comes later, when the line this reference names may have changed or
    // gone. The property below lets a row be matched to its line.
    const QString lineId = line.lineId;
    auto* row = new HoverBox({.hoverFill = AppTheme::color(0xFFF5F4EE), .radius = 0}, [this, lineId] { _actions.openLine(lineId); });
    row->setObjectName(QStringLiteral("lineRow"));
    row->setAccessibleName(line.product.name);
    row->setProperty("lineId", lineId);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 7, 2, 7);
    layout->setSpacing(4);
    layout->addLayout(lineNames(line, 1, row), 1);
    auto* quantity = checkCell(qty(line.qty), AppTheme::sans({.size = 13.5, .weight = 700}), kColumns.qty, Qt::AlignHCenter, row);
    quantity->setObjectName(QStringLiteral("lineQty"));
    layout->addWidget(quantity);
    addLineAmounts(layout, line, kColumns, row);
    // Run last, when the name, quantity and amount labels all exist, so that a press anywhere on
    // the row opens the line.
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
    row->addWidget(panelSquareButton(QStringLiteral("⋯"), QStringLiteral("⋯"), [this] { _actions.openMenu(); }, box));
    row->addWidget(panelSquareButton(QStringLiteral("🖨"), QStringLiteral("Пречек"), [this] { _actions.printPrecheck(); }, box));
    // The amount on the button is fixed at this drawing; a change in what is due shows through the
    // next rebuild.
    HoverBox* pay = payButton(check.dueFor(_app), 48, [this] { _actions.pay(); }, box);
    // Only a check with something to pay (lines, or the rent of a table) can be paid; the
    // button keeps its look without.
    pay->setEnabled(check.isPayableFor(_app));
    row->addWidget(pay, 1);
    return box;
}

void NarrowCheckPanel::toggle()
{
    // Only the view state is changed; its changed signal brings the redraw. The fold therefore
    // outlives every content widget.
    _view.setPanelOpen(!_view.panelOpen());
}
