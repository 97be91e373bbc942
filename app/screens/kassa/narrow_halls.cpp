/*
 * Draws the halls view by dropping its old widget tree and building a new one after the app state,
 * the controller or the view state reports a change. Those signals meet in scheduleRebuild, which
 * queues a single rebuild; that settles which hall is shown and then builds the header, hall
 * chips, table cards and takeaway button into a fresh _content. Taps leave the drawn widgets
 * alone: they change state or open a sheet, and the next drawing follows from the signals. Opening
 * a table or a takeaway order ends by switching hall mode off. The app and view states are plain
 * references and must outlive the view, while the controller may go first.
 */
#include "app/screens/kassa/narrow_halls.h"

#include "app/screens/kassa/halls_grid.h"
#include "app/screens/kassa/halls_texts.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_texts.h"
#include "app/screens/kassa/narrow_view_state.h"
#include "app/state/app_state.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves twice: as the card size given to the grid and as the base of the width at which table
// names are cut.
constexpr int kMaxCard = 190;
constexpr qreal kCardAspect = 0.92;
constexpr int kGap = 10;

// The scroll area takes ownership of inner but has no parent itself, so the caller must place it
// in a layout. Its ground is transparent, which lets the view's own painted background show
// through.
QScrollArea* plainScroll(QWidget* inner, Qt::Orientation orientation)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns automatic background filling on for the widget it is
    // given.
    inner->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        // The vertical bar keeps its default policy; hiding the horizontal one leaves a single
        // scrolling direction.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return scroll;
}

// Lets presses on a card's label fall through to the HoverBox beneath, which owns the tap handler.
// It returns the same pointer so that it can wrap a constructor call.
AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A chip of the dark header: translucent light ground, white text.
HoverBox* headerChip(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    // Alpha 30 of 255 lays about 12 percent white over the bar; hovering raises it to 50, about 20
    // percent.
    HoverBox* chip = textBox(label, AppTheme::sans({.size = 13.5, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                             {.fill = QColor(255, 255, 255, 30), .hoverFill = QColor(255, 255, 255, 50), .radius = 9},
                             std::move(onTap), parent);
    chip->setFixedHeight(34);
    return chip;
}

}  // namespace

NarrowHallsView::NarrowHallsView(AppState& app, KassaController& controller, NarrowViewState& view, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view)
{
    setObjectName(QStringLiteral("narrowHalls"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // All three sources share one slot, so a tap that changes several of them at once still costs
    // one redraw.
    connect(&app, &AppState::changed, this, &NarrowHallsView::scheduleRebuild);
    connect(&controller, &KassaController::changed, this, &NarrowHallsView::scheduleRebuild);
    connect(&view, &NarrowViewState::changed, this, &NarrowHallsView::scheduleRebuild);
    // Called directly rather than scheduled, so the view has content as soon as it is constructed.
    // The rebuilt signal of this first drawing goes out before a caller can connect to it.
    rebuild();
}

void NarrowHallsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

// Merges bursts of changes: the first one sets the flag and queues a rebuild, and later ones
// return until that rebuild has begun. With this view as the timer's context, a queued call is
// dropped if the view is destroyed first.
void NarrowHallsView::scheduleRebuild()
{
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    // From the event loop: the card whose tap changed something is still running.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void NarrowHallsView::rebuild()
{
    // Cleared before the early return and before drawing, so a change that arrives from here on
    // can queue another rebuild.
    _rebuildPending = false;
    // Without a live controller the previous content stays on screen and rebuilt() is not emitted.
    // The check also covers tableCard, which dereferences the controller without testing it.
    if (!_controller || _controller->isDisposed())
        return;
    if (_content) {
        // Deletion waits for the event loop, so the old tree is hidden now; a hidden widget takes
        // no room in the layout beside its successor.
        _content->hide();
        _content->deleteLater();
    }
    // The stored choice can name a hall that has since been removed, so the id to draw is worked
    // out afresh and written back if it differs.
    const qint64 shown = shownHallId(_app.halls, _view.hallId());
    if (shown != _view.hallId()) {
        // An unblocked change signal would come back to scheduleRebuild, and as the pending flag
        // is already down it would queue a second drawing.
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
    // The hall row is drawn even with no halls, because it also carries the chip that adds one.
    if (_app.halls.isEmpty())
        middle->addWidget(hallEmpty(), 1);
    else
        middle->addWidget(tableGrid(shown), 1);
    // Stretch 1 gives the middle all the height left between the 56 pixel header and the takeaway
    // button.
    column->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 12);
    HoverBox* takeaway = textBox(QStringLiteral("🥡 Навынос (без стола)"), AppTheme::sans({.size = 15, .weight = 600}),
                                 {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                  .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 14},
                                 [this] { startTakeaway(); }, _content);
    takeaway->setObjectName(QStringLiteral("takeawayButton"));
    takeaway->setFixedHeight(50);
    bottom->addWidget(takeaway);
    column->addLayout(bottom);
    _layout->addWidget(_content);
    // A child added to a visible parent stays hidden until shown, so this is done before rebuilt()
    // announces the new tree.
    _content->show();
    emit rebuilt();
}

QWidget* NarrowHallsView::header()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("hallsHeader"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, which keeps the dark ground from spreading to the label
    // and chips inside the bar.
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
    // A missing controller or cashier gives an empty name, and the chip then shows the lock sign
    // alone, without a leading space.
    const QString name = _controller && _controller->cashier() ? cashierButtonName(_controller->cashier()) : QString();
    HoverBox* cashier = headerChip(name.isEmpty() ? QStringLiteral("🔒") : name + QStringLiteral(" 🔒"), [this] { lock(); }, bar);
    cashier->setObjectName(QStringLiteral("cashierChip"));
    // The visible text varies with the cashier, so the accessible name states the action and stays
    // the same.
    cashier->setAccessibleName(QStringLiteral("Заблокировать"));
    row->addWidget(cashier);
    return bar;
}

// Builds one chip per hall in list order. A tap only stores the id in the view state; the
// highlight moves when the resulting rebuild draws the row again.
QWidget* NarrowHallsView::hallRow(qint64 shownHall)
{
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("hallRow"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 6, 0, 6);
    chipRow->setSpacing(8);
    for (const Hall& hall : _app.halls) {
        // Copied because hall refers into the app's list, which may have changed by the time the
        // chip is tapped.
        const qint64 id = hall.id;
        HoverBox* chip = chipButton(hall.name, id == shownHall, [this, id] { _view.setHallId(id); }, chips);
        chip->setObjectName(QStringLiteral("hallChip"));
        chip->setLongPressEnabled(true);
        // Captures the whole hall by value for the same reason; the sheet it opens goes on to keep
        // just the id and look the record up again.
        connect(chip, &HoverBox::secondaryTapped, this, [this, hall] { openHallEditSheet(hall); });
        chipRow->addWidget(chip);
    }
    chipRow->addWidget(chipButton(QStringLiteral("＋ зал"), false, [this] { openHallAddSheet(); }, chips));
    chipRow->addStretch(1);
    QScrollArea* scroll = plainScroll(chips, Qt::Horizontal);
    // The row's margins of 6 above and below leave 36 of these 48 pixels for the chips.
    scroll->setFixedHeight(48);
    return scroll;
}

QWidget* NarrowHallsView::tableGrid(qint64 shownHall)
{
    auto* grid = new HallsGrid(kMaxCard, kGap);
    grid->setObjectName(QStringLiteral("tableGrid"));
    grid->setAspect(kCardAspect);
    // Id 0 stands for no hall; the grid would then hold the add card alone.
    if (shownHall != 0)
        for (const RestTable& table : _app.tablesIn(shownHall))
            grid->addCard(tableCard(table));
    auto* add = new HoverBox({.fill = Qt::transparent, .hoverFill = AppTheme::color(AppTheme::tile),
                              .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 16},
                             [this] { openTableAddSheet(); });
    add->setObjectName(QStringLiteral("addTableCard"));
    add->setAccessibleName(QStringLiteral("＋ стол"));
    auto* addColumn = new QVBoxLayout(add);
    addColumn->addStretch(1);
    auto* plus = passive(new AppLabel(QStringLiteral("+"), AppTheme::sans({.size = 30, .color = AppTheme::color(AppTheme::muted)}), add));
    addColumn->addWidget(plus, 0, Qt::AlignHCenter);
    addColumn->addWidget(passive(new AppLabel(QStringLiteral("стол"), AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}), add)),
                         0, Qt::AlignHCenter);
    addColumn->addStretch(1);
    // Added after the tables so that it stays the last card in the grid.
    grid->addCard(add);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(grid);
    // The scroll area stretches its widget to the viewport's height, and this stretch takes the
    // surplus, keeping a short grid at the top.
    holderColumn->addStretch(1);
    return plainScroll(holder, Qt::Vertical);
}

// Takes its wording and the occupied flag from tableCardTexts, so the colours, the state line and
// the "occupied" property agree with one another within a drawing.
QWidget* NarrowHallsView::tableCard(const RestTable& table)
{
    const TableCardTexts texts = tableCardTexts(table, _app, *_controller);
    const qint64 tableId = table.id;
    const HoverLook look = texts.occupied
        ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .border = AppTheme::color(AppTheme::accent),
                    .borderWidth = 1.5, .radius = 16}
        : HoverLook{.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::background),
                    .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 16};
    auto* card = new HoverBox(look, [this, tableId] { tapTable(tableId); });
    card->setObjectName(QStringLiteral("tableCard"));
    card->setAccessibleName(table.name);
    card->setProperty("occupied", texts.occupied);
    card->setLongPressEnabled(true);
    // The table is a reference into a list that can change while the card is on screen, so the
    // edit handler keeps its own copy.
    const RestTable copy = table;
    connect(card, &HoverBox::secondaryTapped, this, [this, copy] { openTableEditSheet(copy); });
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(3);
    const QColor accentText = AppTheme::color(AppTheme::accentText);
    auto* icon = passive(new AppLabel(QStringLiteral("🍽"), AppTheme::sans({.size = 24, .color = texts.occupied ? accentText : AppTheme::color(AppTheme::ink)}), card));
    icon->setFont(AppTheme::emojiFont(24));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // Together with the equal stretch below the seats line this splits the spare height, leaving
    // the icon at the top, the name and seats in the middle and the state at the bottom.
    column->addStretch(1);
    auto* name = passive(new AppLabel(table.name, AppTheme::sans({.size = 15, .weight = 700}), card));
    name->setObjectName(QStringLiteral("tableName"));
    name->setAlignment(Qt::AlignCenter);
    // With an ignored width hint a long name cannot force its card wider than the grid wants it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Cuts the name at 190 - 24 = 166 pixels, measured in the label's own font. The accessible
    // name set on the card keeps the full text.
    name->setText(name->fontMetrics().elidedText(table.name, Qt::ElideRight, kMaxCard - 24));
    column->addWidget(name);
    auto* seats = passive(new AppLabel(texts.seats, AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}), card));
    seats->setAlignment(Qt::AlignCenter);
    column->addWidget(seats);
    column->addStretch(1);
    auto* state = passive(new AppLabel(texts.state, AppTheme::sans({.size = 14, .weight = 700,
                                                                    .color = texts.occupied ? accentText : AppTheme::color(AppTheme::success)}), card));
    state->setObjectName(QStringLiteral("tableState"));
    state->setAlignment(Qt::AlignCenter);
    column->addWidget(state);
    return card;
}

QWidget* NarrowHallsView::hallEmpty()
{
    auto* empty = new EmptyState(QStringLiteral("🏛"), QStringLiteral("Залов пока нет"),
                                 QStringLiteral("Создайте зал, затем добавьте столы"), QStringLiteral("＋ Создать зал"),
                                 [this] { openHallAddSheet(); });
    empty->setObjectName(QStringLiteral("hallEmpty"));
    // The button can be absent, so the pointer is tested. Its accessible name keeps the spelling
    // passed to the constructor while the drawn text gets a plain plus.
    if (PrimaryButton* action = empty->actionButton()) {
        action->setAccessibleName(QStringLiteral("＋ Создать зал"));
        action->setText(QStringLiteral("+ Создать зал"));  // the fonts have no full-width plus
    }
    return empty;
}

// Decides how a tapped table opens: a table with a check goes straight back to it, otherwise
// askGuests chooses between the guests sheet and opening at once with 0 guests. An id that is no
// longer in the list does nothing.
void NarrowHallsView::tapTable(qint64 tableId)
{
    if (!_controller)
        return;
    // Holds a copy rather than a pointer into the list, since opening the table can change app
    // state while the record is still in use.
    std::optional<RestTable> table;
    for (const RestTable& entry : _app.tables)
        if (entry.id == tableId) {
            table = entry;
            break;
        }
    if (!table)
        return;
    // Runs before the askGuests test, so an occupied table does not ask again: a check with 3
    // guests leads to openTableAt(3, ...). The first matching check wins.
    for (const CheckDoc& check : _controller->checks())
        if (check.tableId == tableId) {  // occupied: back to its check, guests kept
            openTableAt(check.guests, *table);
            return;
        }
    if (_app.askGuests)
        openGuestsSheet(*table);
    else
        openTableAt(0, *table);
}

// Common end of tapTable and the guests sheet. The controller gets the table first, and only then
// does the view state leave hall mode.
void NarrowHallsView::openTableAt(qint64 guests, const RestTable& table)
{
    if (!_controller)
        return;
    _controller->openTable(guests, table.hallId, table.id);
    _view.setHallMode(false);
}

void NarrowHallsView::startTakeaway()
{
    if (!_controller)
        return;
    _controller->startTakeaway();
    _view.setHallMode(false);
}

void NarrowHallsView::lock()
{
    if (!_controller)
        return;
    // Taken before the controller call so that nothing after it reads a member, even if locking
    // has already led to this view being destroyed.
    AppState& app = _app;
    _controller->lock();
    app.lock();  // the register screen then shows the PIN screen in place of this view
}
