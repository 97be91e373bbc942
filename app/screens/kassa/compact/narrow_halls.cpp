/*
 * Draws the halls from AppState, KassaController and the narrow view state, without keeping a copy
 * of their data. A change in one of the three reaches rebuild() through _rebuild, and rebuild()
 * replaces the whole content: header, hall chips, table cards and takeaway button. Input runs the
 * other way: choosing a hall writes the view state, whose change brings the next drawing, while
 * taps and edits of tables and halls go to _flow. Drawing also corrects the view state when its
 * hall is not the one shownHallId picks.
 */
#include "app/screens/kassa/compact/narrow_halls.h"

#include "app/screens/kassa/halls_grid.h"
#include "app/register/halls_texts.h"
#include "app/screens/kassa/halls_view_parts.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/screens/kassa/compact/narrow_view_state.h"
#include "app/screens/kassa/register_top_bar.h"
#include "app/screens/kassa/service_fee_dialog.h"
#include "app/state/app_state.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used twice: HallsGrid gets it as it is, fillTableCard gets it less 24 (190 − 24 = 166), so a
// change here reaches both the grid and the card contents.
constexpr int kMaxCard = 190;
constexpr qreal kCardAspect = 0.92;
constexpr int kGap = 10;

// A chip of the dark header: translucent light ground, white text.
HoverBox* headerChip(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    HoverBox* chip = textBox(label, AppTheme::sans({.size = 13.5, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                             {.fill = QColor(255, 255, 255, 30), .hoverFill = QColor(255, 255, 255, 50), .radius = 9},
                             std::move(onTap), parent);
    chip->setFixedHeight(34);
    return chip;
}

}  // namespace

// The first drawing is made directly, so the view has its content as soon as it is constructed;
// later ones come through _rebuild.
NarrowHallsView::NarrowHallsView(AppState& app, KassaController& controller, NarrowViewState& view, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view), _flow(RegisterLayout::Narrow, this, app, controller, view),
      _rebuild(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("narrowHalls"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _rebuild.follow(&app, &AppState::changed);
    _rebuild.follow(&controller, &KassaController::changed);
    _rebuild.follow(&view, &NarrowViewState::changed);
    rebuild();
}

void NarrowHallsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void NarrowHallsView::rebuild()
{
    // _controller is a QPointer and reads null once the controller is deleted. In that case, or
    // when it is disposed, the last drawing stays as it is.
    if (!_controller || _controller->isDisposed())
        return;
    if (_content) {
        // Hidden at once so that the old drawing does not stand beside the new one, but deleted
        // later, because one of its own widgets may still be handling the click that led here.
        _content->hide();
        _content->deleteLater();
    }
    // A result of 0 means there is no hall to take tables from, so no cards are built below.
    const qint64 shown = shownHallId(_app.halls, _view.hallId());
    // The blocker silences the whole view state, so its other listeners don't hear of this
    // correction either. Without it the write would emit changed, which _rebuild follows, and ask
    // for one more drawing.
    if (shown != _view.hallId()) {
        const QSignalBlocker quiet(&_view);  // repairing the choice is part of this drawing
        _view.setHallId(shown);
    }
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(12, 10, 12, 10);
    middle->setSpacing(10);
    middle->addWidget(hallRow(shown));
    if (_app.halls.isEmpty()) {
        middle->addWidget(hallsEmptyState([this] { _flow.openHallAdd(); }), 1);
    } else {
        QList<QWidget*> cards;
        if (shown != 0)
            for (const RestTable& table : _app.tablesIn(shown))
                cards.append(tableCard(table));
        auto* grid = new HallsGrid(kMaxCard, kGap);
        grid->setAspect(kCardAspect);
        middle->addWidget(tableGridPage(grid, cards, [this] { _flow.openTableAdd(); }), 1);
    }
    column->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 12);
    HoverBox* takeaway = textBox(QStringLiteral("🥡 Навынос (без стола)"), AppTheme::sans({.size = 15, .weight = 600}),
                                 {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                  .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 14},
                                 [this] { _flow.startTakeaway(); }, _content);
    takeaway->setObjectName(QStringLiteral("takeawayButton"));
    takeaway->setFixedHeight(50);
    bottom->addWidget(takeaway);
    column->addLayout(bottom);
    _layout->addWidget(_content);
    // A child created under a parent that is already visible starts hidden. Showing it here makes
    // the new content visible before rebuilt() goes out.
    _content->show();
    emit rebuilt();
}

QWidget* NarrowHallsView::header()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("hallsHeader"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#hallsHeader { background: #2D2C28; }"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(new AppLabel(QStringLiteral("Залы"), AppTheme::serif(700, 19, AppTheme::color(AppTheme::white)), bar));
    row->addStretch(1);
    HoverBox* service = headerChip(serviceFeeButtonText(_app.serviceFeePct), [this] { openServiceSheet(); }, bar);
    service->setObjectName(QStringLiteral("serviceChip"));
    row->addWidget(service);
    // Without a cashier the name stays empty and the chip shows the lock alone, with no leading
    // space.
    const QString name = _controller && _controller->cashier() ? cashierButtonName(_controller->cashier()) : QString();
    HoverBox* cashier = headerChip(name.isEmpty() ? QStringLiteral("🔒") : name + QStringLiteral(" 🔒"), [this] { lock(); }, bar);
    cashier->setObjectName(QStringLiteral("cashierChip"));
    cashier->setAccessibleName(QStringLiteral("Заблокировать"));
    row->addWidget(cashier);
    return bar;
}

QWidget* NarrowHallsView::hallRow(qint64 shownHall)
{
    // A tap on a chip redraws nothing by itself: it stores the hall id in the view state, and the
    // change signal brings the drawing with the new choice marked.
    QWidget* chips = hallChips(_app.halls, shownHall,
                               {.show = [this](qint64 id) { _view.setHallId(id); },
                                .edit = [this](const Hall& hall) { _flow.openHallEdit(hall); },
                                .add = [this] { _flow.openHallAdd(); }});
    chips->setObjectName(QStringLiteral("hallRow"));
    chips->layout()->setContentsMargins(0, 6, 0, 6);
    QScrollArea* scroll = hallChipScroll(chips);
    scroll->setFixedHeight(48);
    return scroll;
}

// Dereferences _controller without a test, so it may be called only after rebuild() has checked
// it. The handlers capture the id or a copy of the table, since they run long after the reference
// passed in has gone.
QWidget* NarrowHallsView::tableCard(const RestTable& table)
{
    const TableCardTexts texts = tableCardTexts(table, _app, *_controller);
    const qint64 tableId = table.id;
    const HoverLook look = texts.occupied
        ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .border = AppTheme::color(AppTheme::accent),
                    .borderWidth = 1.5, .radius = 16}
        : HoverLook{.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::background),
                    .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 16};
    auto* card = new HoverBox(look, [this, tableId] { _flow.tapTable(tableId); });
    card->setObjectName(QStringLiteral("tableCard"));
    card->setAccessibleName(table.name);
    card->setProperty("occupied", texts.occupied);
    card->setLongPressEnabled(true);
    // The edit sheet opens with the table as it stood at this drawing; a change in AppState builds
    // new cards with new copies.
    const RestTable copy = table;
    connect(card, &HoverBox::secondaryTapped, this, [this, copy] { _flow.openTableEdit(copy); });
    // This layout shows no rent.
    fillTableCard(card, texts, table.name, QMargins(10, 12, 10, 12), kMaxCard - 24, false);
    return card;
}

void NarrowHallsView::openServiceSheet()
{
    openServiceFeeForm(RegisterLayout::Narrow, this, _app);
}

void NarrowHallsView::lock()
{
    if (_controller)
        lockRegister(_app, *_controller);
}
