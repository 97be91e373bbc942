#pragma once

// The figures of the halls view, worked out without any window: the hall shown, the typed hourly
// rate, the name proposed for a new table and the lines of a table card.

#include "app/models.h"

#include <QList>
#include <QString>

class AppState;
class KassaController;

// The selected hall repaired: the id itself when a hall has it, else the first hall's id, else 0.
qint64 shownHallId(const QList<Hall>& halls, qint64 selected);

// A typed hourly rate: every character but the ASCII digits dropped, the rest read as a whole
// number; no digits, or more than a 64-bit integer holds, give 0.
qint64 parseRate(const QString& text);

// "Стол 3" for a hall that has two tables.
QString proposedTableName(const AppState& app, qint64 hallId);

// The rate as the edit dialog shows it: "50 000", or "0".
QString rateFieldText(qint64 rate);

// The lines of a table card under its name.
struct TableCardTexts {
    bool occupied = false;
    QString seats;             // "4 мест"
    QString rent;              // "⏱ 1:05 · 50 000/ч", "⏱ 50 000/ч", or empty when not shown
    QString state;             // the due written with sum, or "свободен"

    friend bool operator==(const TableCardTexts&, const TableCardTexts&) = default;
};
TableCardTexts tableCardTexts(const RestTable& table, const AppState& app, const KassaController& controller);
