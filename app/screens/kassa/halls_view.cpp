#include "app/screens/kassa/halls_view.h"

#include "app/screens/kassa/halls_grid.h"
#include "app/screens/kassa/halls_texts.h"
#include "app/screens/kassa/kassa_controller.h"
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

QScrollArea* plainScroll(QWidget* inner, Qt::Orientation orientation)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return scroll;
}

AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

HallsView::HallsView(AppState& app, KassaController& controller, KassaDesktopView& view, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view)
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
        const QSignalBlocker quiet(&_view);  // repairing the choice is part of this drawing
        _view.setHallId(shown);
    }
    column->addWidget(hallRow(shown));
    if (_app.halls.isEmpty())
        column->addWidget(hallEmpty(), 1);
    else
        column->addWidget(tableGrid(shown), 1);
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
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const Hall& hall : _app.halls) {
        const qint64 id = hall.id;
        HoverBox* chip = chipButton(hall.name, hall.id == shownHall, [this, id] { _view.setHallId(id); }, chips);
        chip->setObjectName(QStringLiteral("hallChip"));
        chip->setLongPressEnabled(true);
        connect(chip, &HoverBox::secondaryTapped, this, [this, hall] { openHallEditDialog(hall); });
        chipRow->addWidget(chip);
    }
    HoverBox* add = chipButton(QStringLiteral("＋ зал"), false, [this] { openHallAddDialog(); }, chips);
    chipRow->addWidget(add);
    chipRow->addStretch(1);
    QScrollArea* scroll = plainScroll(chips, Qt::Horizontal);
    layout->addWidget(scroll, 1);
    HoverBox* takeaway = textBox(QStringLiteral("🥡 Навынос (без стола)"), AppTheme::sans({.size = 13.5, .weight = 600}),
                                 {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                  .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 10},
                                 [this] { startTakeaway(); }, row);
    takeaway->setFixedHeight(36);
    layout->addWidget(takeaway);
    return row;
}

QWidget* HallsView::tableGrid(qint64 shownHall)
{
    auto* grid = new HallsGrid(kMaxCard, kGap);
    grid->setObjectName(QStringLiteral("tableGrid"));
    if (shownHall != 0)
        for (const RestTable& table : _app.tablesIn(shownHall))
            grid->addCard(tableCard(table));
    HoverBox* add = new HoverBox({.fill = Qt::transparent, .hoverFill = AppTheme::color(AppTheme::tile),
                                  .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 16},
                                 [this] { openTableAddDialog(); });
    add->setObjectName(QStringLiteral("addTableCard"));
    add->setAccessibleName(QStringLiteral("＋ стол"));
    auto* addColumn = new QVBoxLayout(add);
    addColumn->addStretch(1);
    auto* plus = new IconLabel(Icons::add, 30, AppTheme::color(AppTheme::muted), add);
    plus->setAttribute(Qt::WA_TransparentForMouseEvents);
    addColumn->addWidget(plus, 0, Qt::AlignHCenter);
    addColumn->addWidget(passive(new AppLabel(QStringLiteral("стол"), AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}), add)),
                         0, Qt::AlignHCenter);
    addColumn->addStretch(1);
    grid->addCard(add);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(grid);
    holderColumn->addStretch(1);
    return plainScroll(holder, Qt::Vertical);
}

QWidget* HallsView::tableCard(const RestTable& table)
{
    const TableCardTexts texts = _controller ? tableCardTexts(table, _app, *_controller) : TableCardTexts{};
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
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(3);
    const QColor accentText = AppTheme::color(AppTheme::accentText);
    auto* icon = passive(new AppLabel(QStringLiteral("🍽"), AppTheme::sans({.size = 24, .color = texts.occupied ? accentText : AppTheme::color(AppTheme::ink)}), card));
    icon->setFont(AppTheme::emojiFont(24));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* name = passive(new AppLabel(table.name, AppTheme::sans({.size = 15, .weight = 700}), card));
    name->setObjectName(QStringLiteral("tableName"));
    name->setAlignment(Qt::AlignCenter);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setText(name->fontMetrics().elidedText(table.name, Qt::ElideRight, kMaxCard - 30));
    column->addWidget(name);
    auto* seats = passive(new AppLabel(texts.seats, AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}), card));
    seats->setAlignment(Qt::AlignCenter);
    column->addWidget(seats);
    if (!texts.rent.isEmpty()) {
        auto* rent = passive(new AppLabel(texts.rent, AppTheme::sans({.size = 12.5, .weight = 600, .color = AppTheme::color(AppTheme::warning)}), card));
        rent->setObjectName(QStringLiteral("tableRent"));
        rent->setAlignment(Qt::AlignCenter);
        column->addWidget(rent);
    }
    column->addStretch(1);
    auto* state = passive(new AppLabel(texts.state, AppTheme::sans({.size = 14, .weight = 700,
                                                                    .color = texts.occupied ? accentText : AppTheme::color(AppTheme::success)}), card));
    state->setObjectName(QStringLiteral("tableState"));
    state->setAlignment(Qt::AlignCenter);
    column->addWidget(state);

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
        edit->move(card->width() - edit->width() - 6, 6);
        edit->setVisible(hovered);
        edit->raise();
    });
    connect(card, &HoverBox::secondaryTapped, this, [this, copy] { openTableEditDialog(copy); });
    return card;
}

QWidget* HallsView::hallEmpty()
{
    auto* empty = new EmptyState(QStringLiteral("🏛"), QStringLiteral("Залов пока нет"),
                                 QStringLiteral("Создайте зал, затем добавьте столы"), QStringLiteral("＋ Создать зал"),
                                 [this] { openHallAddDialog(); });
    empty->setObjectName(QStringLiteral("hallEmpty"));
    if (PrimaryButton* action = empty->actionButton()) {
        action->setAccessibleName(QStringLiteral("＋ Создать зал"));
        action->setText(QStringLiteral("+ Создать зал"));  // the fonts have no full-width plus
    }
    return empty;
}

void HallsView::tapTable(qint64 tableId)
{
    if (!_controller)
        return;
    std::optional<RestTable> table;
    for (const RestTable& entry : _app.tables)
        if (entry.id == tableId) {
            table = entry;
            break;
        }
    if (!table)
        return;
    for (const CheckDoc& check : _controller->checks())
        if (check.tableId == tableId) {  // occupied: back to its check, guests kept
            openTableAt(check.guests, *table);
            return;
        }
    if (_app.askGuests)
        openGuestsDialog(*table);
    else
        openTableAt(0, *table);
}

void HallsView::openTableAt(qint64 guests, const RestTable& table)
{
    if (!_controller)
        return;
    _controller->openTable(guests, table.hallId, table.id);
    _view.setHallMode(false);
}

void HallsView::startTakeaway()
{
    if (!_controller)
        return;
    _controller->startTakeaway();
    _view.setHallMode(false);
}
