/*
 * Assembles the widgets of a halls page from plain data and callbacks, keeping no state between
 * calls. The functions that return a widget create it without a parent, so the caller has to put
 * it into a layout or a scroll area, which then owns it. hallChips() and hallChipScroll() work as
 * a pair through an object name and a property on the chips, and tableGridPage() wraps its result
 * in plainScroll().
 */
#include "app/screens/kassa/halls_view_parts.h"

#include "app/screens/kassa/halls_grid.h"
#include "app/register/halls_texts.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/widgets/keep_in_view.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A click on the label reaches the box beneath it. Returning the same pointer lets a label be
// wrapped where it is created.
AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

QScrollArea* plainScroll(QWidget* inner, Qt::Orientation orientation)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the size of the viewport, so the stretches in its layout have spare
    // room to take up.
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget(), which switches the automatic background of the inner
    // widget on.
    inner->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return scroll;
}

QScrollArea* hallChipScroll(QWidget* chips)
{
    QScrollArea* scroll = plainScroll(chips, Qt::Horizontal);
    // Finds the chips by the name and property hallChips() gives them; renaming either there stops
    // the shown hall from being kept in view. The add button has no such name and is passed over.
    for (QWidget* chip : chips->findChildren<QWidget*>(QStringLiteral("hallChip"), Qt::FindDirectChildrenOnly))
        if (chip->property("shownHall").toBool())
            keepInView(scroll, chip);
    return scroll;
}

QWidget* hallChips(const QList<Hall>& halls, qint64 shownHall, const HallChipActions& actions)
{
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const Hall& hall : halls) {
        const qint64 id = hall.id;
        // The callback and the id are copied into the lambda, because `actions` may be a temporary
        // of the caller while the chip lives on. If no hall has the id `shownHall`, no chip is
        // selected.
        HoverBox* chip = chipButton(hall.name, id == shownHall, [show = actions.show, id] { show(id); }, chips);
        chip->setObjectName(QStringLiteral("hallChip"));
        chip->setProperty("shownHall", id == shownHall);
        chip->setLongPressEnabled(true);
        QObject::connect(chip, &HoverBox::secondaryTapped, chip, [edit = actions.edit, hall] { edit(hall); });
        chipRow->addWidget(chip);
    }
    chipRow->addWidget(chipButton(QStringLiteral("＋ зал"), false, actions.add, chips));
    chipRow->addStretch(1);
    return chips;
}

QWidget* tableGridPage(HallsGrid* grid, const QList<QWidget*>& cards, std::function<void()> onAdd)
{
    grid->setObjectName(QStringLiteral("tableGrid"));
    // Cards go in before the add card, so that one stays last; an empty list leaves it alone in
    // the grid.
    for (QWidget* card : cards)
        grid->addCard(card);
    auto* add = new HoverBox({.fill = Qt::transparent, .hoverFill = AppTheme::color(AppTheme::tile),
                              .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 16},
                             std::move(onAdd));
    add->setObjectName(QStringLiteral("addTableCard"));
    add->setAccessibleName(QStringLiteral("＋ стол"));
    auto* addColumn = new QVBoxLayout(add);
    addColumn->addStretch(1);
    auto* plus = new IconLabel(Icons::add, 30, AppTheme::color(AppTheme::muted), add);
    // passive() takes only an AppLabel, so the icon gets the same attribute directly; otherwise it
    // could keep clicks from the card.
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
    // Takes the height left under the grid, so a few cards stay at the top instead of the grid
    // being stretched over the viewport.
    holderColumn->addStretch(1);
    return plainScroll(holder, Qt::Vertical);
}

// Gives `card` its layout, so call it once per card and only on one without a layout: Qt keeps the
// first layout and refuses a second.
void fillTableCard(HoverBox* card, const TableCardTexts& texts, const QString& name, const QMargins& margins, int nameWidth,
                   bool withRent)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(margins);
    column->setSpacing(3);
    const QColor accentText = AppTheme::color(AppTheme::accentText);
    auto* icon = passive(new AppLabel(QStringLiteral("🍽"), AppTheme::sans({.size = 24, .color = texts.occupied ? accentText : AppTheme::color(AppTheme::ink)}), card));
    icon->setFont(AppTheme::emojiFont(24));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // This stretch and the one before the state share the spare height equally: the plate stays at
    // the top, the state at the bottom, and the name, seats and rent sit between.
    column->addStretch(1);
    auto* nameLabel = passive(new AppLabel(name, AppTheme::sans({.size = 15, .weight = 700}), card));
    nameLabel->setObjectName(QStringLiteral("tableName"));
    nameLabel->setAlignment(Qt::AlignCenter);
    // With the width hint ignored, a long name cannot demand a wider card than the grid gives.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Eliding needs the metrics of the label's own font, so the label is created with the full
    // name first and its text replaced here.
    nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, nameWidth));
    column->addWidget(nameLabel);
    auto* seats = passive(new AppLabel(texts.seats, AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}), card));
    seats->setAlignment(Qt::AlignCenter);
    column->addWidget(seats);
    // Without a rent text no label is created, so the column has no empty line or extra spacing.
    if (withRent && !texts.rent.isEmpty()) {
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
}

QWidget* hallsEmptyState(std::function<void()> onCreate)
{
    auto* empty = new EmptyState(QStringLiteral("🏛"), QStringLiteral("Залов пока нет"),
                                 QStringLiteral("Создайте зал, затем добавьте столы"), QStringLiteral("＋ Создать зал"),
                                 std::move(onCreate));
    empty->setObjectName(QStringLiteral("hallEmpty"));
    if (PrimaryButton* action = empty->actionButton()) {
        // The accessible name keeps the full-width plus, as on the add-table card; only the drawn
        // text changes.
        action->setAccessibleName(QStringLiteral("＋ Создать зал"));
        action->setText(QStringLiteral("+ Создать зал"));  // the fonts have no full-width plus
    }
    return empty;
}
