/*
 * Builds the check column as a throwaway widget tree. rebuild() reads the active check from the
 * controller and the chosen tab from the view, asks the private builder methods for the pieces and
 * swaps the result in for the previous tree. Clicks go the other way, to the controller, the view
 * or the shared CheckActions, and none of the handlers touches the drawn widgets, so a change
 * shows only after the next rebuild(). Past the constructor nothing here calls rebuild(), so that
 * is left to the owner. The client picker is the one piece kept outside the replaced tree.
 */
#include "app/screens/kassa/check_panel.h"

#include "app/register/check_panel_figures.h"
#include "app/screens/kassa/check_panel_parts.h"
#include "app/screens/kassa/check_tabs.h"
#include "app/screens/kassa/client_tab.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_view.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The heads and the line rows share these widths, the 4 px side margins and the 4 px spacing,
// which keeps the figures under their heads. The name column gets the rest: in a 400 px panel
// without a scroll bar that is 400 − 28 (panel margins) − 8 (row margins) − 210 (columns) − 12
// (three gaps) = 142 px.
constexpr CheckColumns kColumns{.qty = 76, .price = 64, .total = 70};
constexpr QRgb kFlash = 0xFFFBF0D2;
constexpr QRgb kRowHover = 0xFFF5F4EE;

}  // namespace

// The app state and the view are kept as references and must outlive the panel. The controller is
// held weakly and may go first, which is why the methods below test it.
CheckPanel::CheckPanel(AppState& app, KassaController& controller, KassaDesktopView& view,
                       PrinterPickerOptions printing, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view),
      _actions(RegisterLayout::Desktop, this, app, controller, view, std::move(printing))
{
    setObjectName(QStringLiteral("checkPanel"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(14, 12, 14, 14);
    _layout->setSpacing(8);
    // Comes last because rebuild() inserts into _layout.
    rebuild();
}

// Paints the white ground that the list of lines relies on: checkBody() makes the scroll area, its
// viewport and the list transparent.
void CheckPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::white));
}

// Replaces the content under the tabs and creates or drops the client picker to match the chosen
// tab. It can run at any moment, even from a click inside the content it replaces, so old widgets
// are hidden now and destroyed later by the event loop.
void CheckPanel::rebuild()
{
    // False without a controller as well, so a picker that was given the controller is removed
    // once the controller is gone.
    const bool clientTab = _controller && _view.leftTab() == 1;
    if (_clientTab && !clientTab) {
        _clientTab->hide();
        _clientTab->deleteLater();  // its query goes with it: the next visit starts empty
        // The QPointer would clear itself only on the actual destruction. Clearing it here lets a
        // rebuild that comes earlier create a new picker instead of keeping the one about to go.
        _clientTab = nullptr;
    }
    if (_content) {
        // A hidden widget takes no room in the layout, so the old content makes way at once
        // although it still exists until the event loop deletes it.
        _content->hide();
        _content->deleteLater();  // a button of the old content may be running its action
    }
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(tabs());
    // Without a controller there is no check to draw, so the panel shows its tabs alone.
    if (!_controller) {
        _layout->insertWidget(0, _content, 1);
        return;
    }
    if (!clientTab) {
        // The reference serves only this pass. Handlers that run later keep copies of ids, not
        // references into the check.
        const CheckDoc& check = _controller->activeCheck();
        column->addWidget(contextRow(check));
        column->addWidget(checkBody(check), 1);
        column->addWidget(totalsAndActions(check));
        _layout->insertWidget(0, _content, 1);
        return;
    }
    // Index 0 puts the tabs above a picker that stayed from the previous pass. Stretch 0 here
    // against 1 for the picker leaves the remaining height to the picker, whereas on the check tab
    // the content itself takes it all.
    _layout->insertWidget(0, _content, 0);
    if (!_clientTab) {
        // The picker stays while its tab is chosen, so a redraw keeps what is typed in its search.
        QPointer<KassaDesktopView> view(&_view);
        _clientTab = new ClientTab(_app, *_controller, [view] {
            if (view)
                view->setLeftTab(0);
        }, this);
        _layout->addWidget(_clientTab, 1);
        _clientTab->show();
    }
}

QWidget* CheckPanel::tabs()
{
    const CheckTabsLook look{.trackName = QStringLiteral("checkTabs"),
                             .tabName = QStringLiteral("checkTab"),
                             .track = AppTheme::color(0xFFF0EEE6),
                             .selected = {.fill = AppTheme::color(AppTheme::white), .border = AppTheme::color(AppTheme::line),
                                          .borderWidth = 1, .radius = 9},
                             .other = {.radius = 9},
                             .selectedText = AppTheme::color(AppTheme::ink),
                             .otherText = AppTheme::color(AppTheme::muted),
                             .height = 34};
    const bool hasClient = _controller && _controller->activeCheck().client.has_value();
    return checkTabs(look, _view.leftTab(), hasClient, [this](int index) { _view.setLeftTab(index); });
}

// Returns the strip naming the check's context, or a 6 px spacer when there is no text, so the
// caller can add the result without testing it.
QWidget* CheckPanel::contextRow(const CheckDoc& check)
{
    const QString text = contextStripText(check, _app);
    if (text.isEmpty()) {
        auto* gap = new QWidget;
        gap->setObjectName(QStringLiteral("contextGap"));
        gap->setFixedHeight(6);
        return gap;
    }
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("contextStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The selector names the strip, so the background and the radius do not spread to the label
    // and the button inside it.
    strip->setStyleSheet(QStringLiteral("#contextStrip { background: #F6E9E2; border-radius: 10px; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 8, 8);
    auto* label = new ElidedLabel(text, AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}), strip);
    label->setObjectName(QStringLiteral("contextText"));
    row->addWidget(label, 1);
    // Only switches the view to its halls; the check itself is not changed by this click.
    auto* change = new TextButton(QStringLiteral("сменить"), [this] { _view.setHallMode(true); },
                                  AppTheme::color(AppTheme::accentText), strip);
    change->setAccessibleName(QStringLiteral("сменить"));
    row->addWidget(change);
    return strip;
}

// Stacks the heads, the lines or the empty notice, then the client chip and the comment. The
// middle part alone has stretch, so the chip and the comment stay in sight below the scroll area
// however long the check is.
QWidget* CheckPanel::checkBody(const CheckDoc& check)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const TextStyle headStyle = AppTheme::sans({.size = 10.5, .weight = 600, .color = AppTheme::color(AppTheme::faint), .letterSpacing = 0.4});
    column->addLayout(checkHeads(headStyle, kColumns, QMargins(4, 4, 4, 6), body));
    column->addWidget(hairline(body));

    if (check.lines.isEmpty()) {
        auto* empty = new QWidget(body);
        empty->setObjectName(QStringLiteral("emptyCheck"));
        auto* stack = new QVBoxLayout(empty);
        stack->addStretch(1);
        auto* icon = new AppLabel(QStringLiteral("🧾"), AppTheme::sans({.size = 40}), empty);
        icon->setFont(AppTheme::emojiFont(40));
        stack->addWidget(icon, 0, Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Чек пуст"), AppTheme::sans({.size = 15, .weight = 600}), empty), 0,
                         Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Выберите блюда из каталога справа"),
                                      AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), empty),
                         0, Qt::AlignHCenter);
        stack->addStretch(1);
        column->addWidget(empty, 1);
    } else {
        auto* scroll = new QScrollArea(body);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("checkLines"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const CheckLine& line : check.lines) {
            rows->addWidget(lineRow(line));
            rows->addWidget(hairline(list));
        }
        // The resizable scroll area stretches the list to the height of the viewport; this takes
        // up the surplus, so a few lines stay at the top at their natural height.
        rows->addStretch(1);
        // setWidget() turns on the list's own background fill, so the call that turns it off has
        // to come after this one. In the other order the list would cover the white painted by the
        // panel.
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        column->addWidget(scroll, 1);
    }

    if (check.client) {
        // The handler gets its own copy of the actions, with weak pointers to the panel, the
        // controller and the view, so it does not reach through this panel.
        const CheckActions actions = _actions;
        column->addSpacing(8);
        column->addWidget(clientChip(QStringLiteral("clientChip"), clientChipText(check.client->name, check.discountPctFor(_app)),
                                     [actions] { actions.detachClient(); }, body));
    }
    if (check.comment) {
        column->addSpacing(6);
        column->addWidget(checkCommentLabel(*check.comment, body));
    }
    return body;
}

// The whole row is a button that opens the line's form, with the two steppers as smaller buttons
// inside it.
QWidget* CheckPanel::lineRow(const CheckLine& line)
{
    // A flashed line uses the flash colour for hover too, otherwise the highlight would vanish
    // under the pointer.
    const bool flashed = _view.flashedLine() == line.lineId;
    // Copied because the handlers run long after this call, when the line may have moved or been
    // removed from the check.
    const QString lineId = line.lineId;
    auto* row = new HoverBox({.fill = flashed ? AppTheme::color(kFlash) : QColor(Qt::transparent),
                              .hoverFill = flashed ? AppTheme::color(kFlash) : AppTheme::color(kRowHover),
                              .radius = 0},
                             [this, lineId] { _actions.openLine(lineId); });
    row->setObjectName(QStringLiteral("lineRow"));
    row->setAccessibleName(line.product.name);
    row->setProperty("lineId", lineId);
    row->setProperty("flashed", flashed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(4);

    layout->addLayout(lineNames(line, 2, row), 1);

    auto* qtyBox = new QWidget(row);
    qtyBox->setFixedWidth(kColumns.qty);
    auto* qtyRow = new QHBoxLayout(qtyBox);
    qtyRow->setContentsMargins(0, 0, 0, 0);
    qtyRow->setSpacing(2);
    // The stepper only asks the controller for the change. The label beside it keeps the old
    // quantity until the panel is rebuilt.
    qtyRow->addWidget(miniButton(QStringLiteral("−"), [this, lineId] {
        if (_controller)
            _controller->changeQty(lineId, -1);
    }, qtyBox));
    auto* qtyLabel = new AppLabel(qty(line.qty), AppTheme::sans({.size = 13.5, .weight = 700}), qtyBox);
    qtyLabel->setObjectName(QStringLiteral("lineQty"));
    qtyLabel->setAlignment(Qt::AlignCenter);
    qtyRow->addWidget(qtyLabel, 1);
    qtyRow->addWidget(miniButton(QStringLiteral("+"), [this, lineId] {
        if (_controller)
            _controller->changeQty(lineId, +1);
    }, qtyBox));
    layout->addWidget(qtyBox);
    addLineAmounts(layout, line, kColumns, row);
    // Lets presses and hover on a text reach the row or the stepper under it. The search goes
    // through all depths but finds only what exists already, so it must stay after the last label
    // is added.
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Lays out the rows from totalsRows() and then the action buttons. The pay button has the only
// stretch in its line and takes the width left by the two square ones.
QWidget* CheckPanel::totalsAndActions(const CheckDoc& check)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("totals"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    column->addWidget(hairline(box));
    for (const TotalsRow& row : totalsRows(check, _app)) {
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("totalsRow"));
        line->setAccessibleName(row.label);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(2, 0, 2, 0);
        const QColor color = AppTheme::color(row.color);
        auto* label = new AppLabel(row.label, AppTheme::sans({.size = row.large ? 15.0 : 13.5,
                                                              .weight = row.large ? 600 : 400, .color = color}), line);
        layout->addWidget(label, 1);
        auto* amount = new AppLabel(row.amount, row.large ? AppTheme::serif(700, 26, color)
                                                          : AppTheme::sans({.size = 13.5, .weight = 600, .color = color}),
                                    line);
        amount->setObjectName(QStringLiteral("value"));
        layout->addWidget(amount);
        column->addWidget(line);
    }

    // Worked out anew on each rebuild, so the button's amount and its faded look belong to the
    // same state of the check as the rows above.
    const qint64 due = check.dueFor(_app);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(squareButton(QStringLiteral("⋯"), [this] { _actions.openMenu(); }, box));
    HoverBox* print = squareButton(QStringLiteral("🖨"), [this] { _actions.printPrecheck(); }, box);
    print->setAccessibleName(QStringLiteral("Пречек"));
    actions->addWidget(print);
    actions->addWidget(payButton(due, 50, [this] { _actions.pay(); }, box), 1);
    column->addSpacing(4);
    column->addLayout(actions);
    return box;
}

// Null while the check tab is chosen. Each visit to the client tab creates another picker, so do
// not keep the pointer across rebuilds.
ClientTab* CheckPanel::clientTab() const
{
    return _clientTab;
}
