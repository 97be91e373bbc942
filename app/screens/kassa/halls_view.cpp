/*
 * Builds the desktop halls page as one replaceable content widget: rebuild() settles which hall is
 * shown, then puts the chip row above either the table grid or the empty state. Taps come back
 * through lambdas that pass dialogs and table actions to _flow and the chosen hall to _view. The
 * texts of a card are read once while it is built, so a later change of the state shows only after
 * another rebuild().
 */
#include "app/screens/kassa/halls_view.h"

#include "app/screens/kassa/halls_grid.h"
#include "app/register/halls_texts.h"
#include "app/screens/kassa/halls_view_parts.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_view.h"
#include "app/state/app_state.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxCard = 210;
constexpr int kGap = 12;

}  // namespace

// _layout has to exist before rebuild(), which adds the content to it; _content is still null on
// this first call, so there is nothing to discard.
HallsView::HallsView(AppState& app, KassaController& controller, KassaDesktopView& view, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view), _flow(RegisterLayout::Desktop, this, app, controller, view)
{
    setObjectName(QStringLiteral("hallsView"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void HallsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void HallsView::rebuild()
{
    // The old content stays an item of _layout until the event loop deletes it. A hidden widget
    // takes no room in a layout, so the new content gets the whole area at once.
    if (_content) {
        _content->hide();
        _content->deleteLater();  // a card of the old content may be running its action
    }
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(14);
    const qint64 shown = shownHallId(_app.halls, _view.hallId());
    if (shown != _view.hallId()) {
        // The blocker lasts only to the end of this block. A chip tap calls setHallId() without
        // one, so signals are not held back there.
        const QSignalBlocker quiet(&_view);  // repairing the choice is part of this drawing
        _view.setHallId(shown);
    }
    column->addWidget(hallRow(shown));
    if (_app.halls.isEmpty()) {
        column->addWidget(hallsEmptyState([this] { openHallAddDialog(); }), 1);
    } else {
        QList<QWidget*> cards;
        // Id 0 stands for no hall: no tables are looked up and the grid holds just its add card.
        if (shown != 0)
            for (const RestTable& table : _app.tablesIn(shown))
                cards.append(tableCard(table));
        column->addWidget(tableGridPage(new HallsGrid(kMaxCard, kGap), cards, [this] { openTableAddDialog(); }), 1);
    }
    _layout->addWidget(_content);
}

QWidget* HallsView::hallRow(qint64 shownHall)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("hallRow"));
    row->setFixedHeight(38);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QWidget* chips = hallChips(_app.halls, shownHall,
                               {.show = [this](qint64 id) { _view.setHallId(id); },
                                .edit = [this](const Hall& hall) { openHallEditDialog(hall); },
                                .add = [this] { openHallAddDialog(); }});
    QScrollArea* scroll = hallChipScroll(chips);
    // The stretch gives the chips all spare width, so a long row scrolls while the takeaway button
    // keeps its own width at the right.
    layout->addWidget(scroll, 1);
    HoverBox* takeaway = textBox(QStringLiteral("🥡 Навынос (без стола)"), AppTheme::sans({.size = 13.5, .weight = 600}),
                                 {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                  .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 10},
                                 [this] { startTakeaway(); }, row);
    takeaway->setFixedHeight(36);
    layout->addWidget(takeaway);
    return row;
}

QWidget* HallsView::tableCard(const RestTable& table)
{
    // _controller turns null once the controller is destroyed; the card is then built from default
    // texts.
    const TableCardTexts texts = _controller ? tableCardTexts(table, _app, *_controller) : TableCardTexts{};
    // The lambdas outlive this call, so they hold the id or a copy of the record, never the
    // `table` reference.
    const qint64 tableId = table.id;
    const HoverLook look = texts.occupied
        ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .border = AppTheme::color(AppTheme::accent),
                    .borderWidth = 1.5, .radius = 16, .hoverShadow = true}
        : HoverLook{.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::background),
                    .border = AppTheme::color(AppTheme::line), .hoverBorder = AppTheme::color(AppTheme::border),
                    .borderWidth = 1, .radius = 16, .hoverShadow = true};
    auto* card = new HoverBox(look, [this, tableId] { tapTable(tableId); });
    card->setObjectName(QStringLiteral("tableCard"));
    card->setLongPressEnabled(true);
    card->setAccessibleName(table.name);
    card->setProperty("occupied", texts.occupied);
    // The name may take 210 - 30 = 180 px, which fits the 210 - 12 - 12 = 186 px inside the
    // margins of a full-width card.
    fillTableCard(card, texts, table.name, QMargins(12, 12, 12, 12), kMaxCard - 30, true);

    // "✎" in the top right corner while the mouse is over the card.
    HoverBox* edit = textBox(QStringLiteral("✎"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}),
                             {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                              .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 8},
                             {}, card);
    edit->setObjectName(QStringLiteral("tableEdit"));
    edit->layout()->setContentsMargins(0, 0, 0, 0);
    edit->setFixedSize(26, 26);
    edit->hide();
    const RestTable copy = table;
    edit->setOnTap([this, copy] { openTableEditDialog(copy); });
    connect(card, &HoverBox::hoverChanged, edit, [card, edit](bool hovered) {
        // The grid sizes the card after this function returns, so the corner is worked out at each
        // hover: on a card 200 px wide the button goes to x = 200 - 26 - 6 = 168.
        edit->move(card->width() - edit->width() - 6, 6);
        edit->setVisible(hovered);
        edit->raise();
    });
    // Long press is switched on above and arrives here too, so a table can be edited without a
    // mouse to hover with.
    connect(card, &HoverBox::secondaryTapped, this, [this, copy] { openTableEditDialog(copy); });
    return card;
}

