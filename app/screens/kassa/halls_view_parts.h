#pragma once

// The pieces both halls views are built from: the row of hall chips, the grid of table cards with
// its "＋ стол" card, the lines inside a table card and the empty state for a venue without halls.

#include "app/models.h"

#include <QList>
#include <QMargins>
#include <functional>

class HallsGrid;
class HoverBox;
class QScrollArea;
class QWidget;
struct TableCardTexts;

// A scroll area without frame or ground of its own, scrolling `inner` along `orientation` only.
QScrollArea* plainScroll(QWidget* inner, Qt::Orientation orientation);

// What the hall chips do: a tap shows the hall, a right click or long press edits it, "＋ зал" adds one.
struct HallChipActions {
    std::function<void(qint64 hallId)> show;
    std::function<void(const Hall& hall)> edit;
    std::function<void()> add;
};
// The chips of the halls (the shown one selected) and "＋ зал", left-aligned in one widget.
QWidget* hallChips(const QList<Hall>& halls, qint64 shownHall, const HallChipActions& actions);

// The hall chips in a sideways plainScroll() that keeps the shown hall's chip in view.
QScrollArea* hallChipScroll(QWidget* chips);

// `grid` named "tableGrid" with `cards` and the "＋ стол" card after them, at the top of a
// vertical plainScroll().
QWidget* tableGridPage(HallsGrid* grid, const QList<QWidget*>& cards, std::function<void()> onAdd);

// The lines of a table card into `card`: the plate, the name elided to `nameWidth`, the seats, the
// rent where `withRent` and the texts have one, and the state.
void fillTableCard(HoverBox* card, const TableCardTexts& texts, const QString& name, const QMargins& margins, int nameWidth,
                   bool withRent);

// "Залов пока нет" with its "＋ Создать зал" button.
QWidget* hallsEmptyState(std::function<void()> onCreate);
