#pragma once

// Pieces the reports of the statistics screen share: the empty card, the note under a card,
// the header row of a table and the text styles of table cells.

#include "app/screens/stats/stats_table.h"

#include <QList>
#include <QString>
#include <functional>

class ListCard;
class QWidget;

namespace statsparts {

// A card holding one centred grey line.
ListCard* emptyCard(const QString& text);
// The small grey note under a card, `padH` in from both sides.
QWidget* footNote(const QString& text, int padH = 0);

// A header caption over a number column; tappable when `onTap` is set.
struct HeadColumn {
    QString text;
    int width = 70;
    QColor color{};
    std::function<void()> onTap{};
};
// The header row: the first caption left over the free width, the others right-aligned.
QWidget* tableHeader(const QString& first, const QList<HeadColumn>& columns);

// Cell styles of the tables.
TextStyle plainCell(qreal size = 12.5);
TextStyle boldCell(qreal size = 13);
TextStyle greenCell(qreal size = 12.5);
TextStyle titleCell(int weight = 500, qreal size = 13.5);

}  // namespace statsparts
