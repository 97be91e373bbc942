/*
 * Turns shifts into finished texts for the history list, its cards and the detail sheet, without
 * touching widgets. Whether a shift has a closing time decides the wording and the choice of
 * figures throughout. The cash difference is worked out in one function for both card and sheet,
 * which pass it their own number format. The functions keep no state: the current time and the
 * cash-box balance come in as arguments.
 */
#include "app/screens/finance/shift_history_figures.h"

#include "app/state/app_state.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"

namespace finance {

namespace {

// This and the next function have the exact signature that the `figure` parameter of
// cashDifferenceText takes.
QString groupedFigure(qint64 value)
{
    return groupNum(value);
}

QString sumFigure(qint64 value)
{
    return sum(value);
}

// Revenue and number of checks in one value, as in "12 500 · 8"; both open and closed cards use
// it.
QString takings(const Shift& shift)
{
    return groupNum(shift.revenue) + QStringLiteral(" · ") + QString::number(shift.checks);
}

}  // namespace

QList<Shift> listedShifts(const std::optional<Shift>& open, const QList<Shift>& closed)
{
    QList<Shift> shifts;
    if (open)
        shifts.append(*open);
    // Takes from the front, so `closed` must arrive newest first. A shorter list is taken whole,
    // and the open shift does not count towards the limit.
    shifts.append(closed.mid(0, kShownClosedShifts));
    return shifts;
}

ToneText cashDifferenceText(const Shift& shift, QString (*figure)(qint64))
{
    // Counted 4800 against expected 5000 gives −200, written as a minus sign and the magnitude
    // 200. A surplus gets "+" but the same Outflow tone, because any mismatch is marked.
    const qint64 difference = saturatingSub(shift.countedCash, shift.expectedCash);
    if (difference == 0)
        return {QStringLiteral("0 ✓"), Tone::Income};
    const QString sign = difference > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return {sign + figure(magnitude(difference)), Tone::Outflow};
}

ShiftCardTexts shiftCard(const Shift& shift, const QDateTime& now)
{
    ShiftCardTexts card;
    card.title = QStringLiteral("Смена №") + QString::number(shift.id);
    // The missing closing time is what makes a shift open; the closed branch below relies on this
    // when it dereferences closedAt.
    card.open = !shift.closedAt.has_value();
    if (card.open) {
        card.badge = QStringLiteral("Открыта");
        // The duration is measured up to `now`, so this text is right for the moment the card is
        // built.
        card.subtitle = QStringLiteral("Открыл(а) ") + shift.openedBy + QStringLiteral(" · ") + shortDateTime(shift.openedAt)
                        + QStringLiteral(" · ") + shift.durationLabel(now);
        card.leftCaption = QStringLiteral("Начало смены");
        card.leftValue = groupNum(shift.openingCash);
        card.rightCaption = QStringLiteral("Выручка · чеки");
        card.rightValue = {takings(shift), Tone::Plain};
    } else {
        card.badge = QStringLiteral("Закрыта");
        // When nobody is recorded as closing the shift, the name of the person who opened it is
        // shown.
        card.subtitle = shift.closedBy.value_or(shift.openedBy) + QStringLiteral(" · ") + shortDateTime(shift.openedAt)
                        + QStringLiteral(" — ") + shortDateTime(*shift.closedAt);
        card.leftCaption = QStringLiteral("Выручка · чеки");
        card.leftValue = takings(shift);
        card.rightCaption = QStringLiteral("Разница");
        card.rightValue = cashDifferenceText(shift, groupedFigure);
    }
    return card;
}

// The rows are appended in display order. Cash and card lines appear even at zero, while bonus,
// debt and repaid debt are left out unless positive.
QList<std::pair<QString, QString>> shiftDetailRows(const Shift& shift, qint64 cashBox)
{
    QList<std::pair<QString, QString>> rows;
    rows.append({QStringLiteral("Открыл(а)"), shift.openedBy});
    if (shift.closedAt)
        rows.append({QStringLiteral("Открыта — закрыта"),
                     shortDateTime(shift.openedAt) + QStringLiteral(" — ") + shortDateTime(*shift.closedAt)});
    else
        rows.append({QStringLiteral("Начало смены"), shortDateTime(shift.openedAt)});
    rows.append({QStringLiteral("Наличных на старте"), sum(shift.openingCash)});
    rows.append({QStringLiteral("Выручка"), sum(shift.revenue)});
    rows.append({QStringLiteral("Чеки · средний чек"), QString::number(shift.checks) + QStringLiteral(" · ") + sum(shift.avgCheck())});
    rows.append({QStringLiteral("Наличными"), sum(shift.cash)});
    rows.append({QStringLiteral("Карточкой"), sum(shift.card)});
    if (shift.bonus > 0)
        rows.append({QStringLiteral("Бонусами"), sum(shift.bonus)});
    if (shift.debt > 0)
        rows.append({QStringLiteral("В долг"), sum(shift.debt)});
    if (shift.debtRepaid > 0)
        rows.append({QStringLiteral("Погашено долгов"), sum(shift.debtRepaid)});
    // Expected and counted cash are listed for a closed shift; an open one gets the present
    // balance instead.
    if (shift.closedAt) {
        rows.append({QStringLiteral("Ожидалось в кассе"), sum(shift.expectedCash)});
        rows.append({QStringLiteral("Фактически"), sum(shift.countedCash)});
        // The rows hold plain strings, so the tone is dropped and the sign or the check mark
        // carries the meaning.
        rows.append({QStringLiteral("Разница"), cashDifferenceText(shift, sumFigure).text});
    } else {
        rows.append({QStringLiteral("Сейчас в кассе"), sum(cashBox)});
    }
    return rows;
}

}  // namespace finance
