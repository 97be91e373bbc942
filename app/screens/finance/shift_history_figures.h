#pragma once

// The cash-shift history of the finance screen, free of widgets: which shifts are listed, what
// each card says and the rows of a shift's detail sheet.

#include "app/models.h"
#include "app/screens/finance/finance_figures.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace finance {

// Closed shifts shown below the open one, newest first.
inline constexpr int kShownClosedShifts = 20;

// The open shift (when there is one) and then the newest closed shifts.
QList<Shift> listedShifts(const std::optional<Shift>& open, const QList<Shift>& closed);

struct ShiftCardTexts {
    QString title;     // "Смена №7"
    bool open = false; // badge "Открыта" (amber) or "Закрыта" (green)
    QString badge;
    QString subtitle;
    QString leftCaption;
    QString leftValue;
    QString rightCaption;
    ToneText rightValue;
};
ShiftCardTexts shiftCard(const Shift& shift, const QDateTime& now);

// counted − expected: "0 ✓" green when equal, else "+"/"−" and the magnitude in red, written
// by `figure` (groupNum on the card, sum in the sheet).
ToneText cashDifferenceText(const Shift& shift, QString (*figure)(qint64));

// The caption and value lines of the detail sheet; `cashBox` is the cash-box balance now (shown
// for an open shift).
QList<std::pair<QString, QString>> shiftDetailRows(const Shift& shift, qint64 cashBox);

}  // namespace finance
