#pragma once

// What the desktop check panel shows, worked out without any window: the context strip of the
// check, the rows of its totals, a line's total and the quantity after a step of the line dialog.

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class AppState;
class CheckDoc;

// "🍽 Стол 4 · Терраса · 3 гост. · ⏱ 50 000/ч" for a seated check, "🥡 Навынос" for takeaway,
// empty for a check with neither.
QString contextStripText(const CheckDoc& check, const AppState& app);

// One row under the check: its label, its amount and its colour; the last row (the amount due)
// is the large one.
struct TotalsRow {
    QString label;
    QString amount;
    QRgb color = 0;
    bool large = false;

    friend bool operator==(const TotalsRow&, const TotalsRow&) = default;
};
// The client discount, the service and the table rent when above 0, then "К оплате".
QList<TotalsRow> totalsRows(const CheckDoc& check, const AppState& app);

// round(price × quantity), halves away from zero.
qint64 lineTotal(qint64 price, double qty);

// The quantity after a step of the line dialog: quantity + step rounded to two decimals (halves
// away from zero on the exact value), or none when it falls to 0 or below and the line goes.
std::optional<double> qtyAfterStep(double qty, double step);

// The client chip: "👤 Анна · −10%".
QString clientChipText(const QString& clientName, qint64 discountPct);

// The grey second line of a line row: the modification, " · " when both, "💬 " and the comment.
QString lineNoteText(const std::optional<QString>& modification, const std::optional<QString>& comment);
