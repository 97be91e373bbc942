/*
 * Turns a check and the app state into the texts and rows of the desktop check panel. Amounts come
 * from the pricing methods of CheckDoc and are only formatted here, so the panel follows the same
 * rules as the payment figures built on them. The line dialog's helpers work on bare numbers and
 * need no check.
 */
#include "app/register/check_panel_figures.h"

#include "app/register/check_doc.h"
#include "app/register/kassa_desktop_texts.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/utils/format.h"

#include <cmath>

QString contextStripText(const CheckDoc& check, const AppState& app)
{
    // The table decides first: a check with a table gets the seated strip whatever its order type.
    if (!check.tableId)
        return check.orderType == kTakeaway ? QStringLiteral("🥡 Навынос") : QString();
    QString text = QStringLiteral("🍽 ") + tableNameOf(app, *check.tableId);
    if (check.hallId)
        for (const Hall& hall : app.halls)
            if (hall.id == *check.hallId) {
                // A hall id that the state does not know adds nothing to the strip.
                text += QStringLiteral(" · ") + hall.name;
                break;
            }
    if (check.guests >= 1)
        text += QStringLiteral(" · %1 гост.").arg(check.guests);
    // rentRateFor() gives 0 while hourly rent is switched off, so the clock part disappears with
    // that setting.
    if (const qint64 rate = check.rentRateFor(app); rate >= 1)
        text += QStringLiteral(" · ⏱ ") + groupNum(rate) + QStringLiteral("/ч");
    return text;
}

QList<TotalsRow> totalsRows(const CheckDoc& check, const AppState& app)
{
    QList<TotalsRow> rows;
    // Tested by amount, not percent: a 10% client whose lines are all marked noDiscount gets no
    // row.
    if (const qint64 discount = check.discountAmountFor(app); discount > 0)
        rows.append({QStringLiteral("Скидка клиента %1%").arg(check.discountPctFor(app)),
                     QStringLiteral("−") + sum(discount), AppTheme::success});
    // Tested by percent, unlike the discount, so the service row stays even when its amount comes
    // to 0.
    if (const qint64 pct = check.serviceFeePctFor(app); pct > 0)
        rows.append({QStringLiteral("Обслуживание %1%").arg(pct), QStringLiteral("+") + sum(check.serviceAmountFor(app)),
                     AppTheme::muted});
    if (const qint64 rent = check.rentAmountFor(app); rent > 0)
        rows.append({QStringLiteral("⏱ Аренда стола · ") + check.rentDurationLabel(app.now()),
                     QStringLiteral("+") + sum(rent), AppTheme::warning});
    // Added without a condition, so the list is never empty and the amount due is last.
    rows.append({QStringLiteral("К оплате"), sum(check.dueFor(app)), AppTheme::ink, true});
    return rows;
}

qint64 lineTotal(qint64 price, double qty)
{
    // A temporary line lets OrderLine::total() do the rounding, so the dialog and the check agree
    // on the amount.
    OrderLine line;
    line.product.price = price;
    line.qty = qty;
    return line.total();
}

std::optional<double> qtyAfterStep(double qty, double step)
{
    const double next = qty + step;
    // A step of -1 from 1 gives 0 and ends here, as does a sum that overflows to infinity.
    if (!std::isfinite(next) || next <= 0)
        return std::nullopt;
    // groupNum rounds on the exact value; its text is read back without the grouping.
    QString text = groupNum(next, 2);
    text.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    text.replace(QChar(0x2212), QLatin1Char('-')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double rounded = text.toDouble(&ok);
    // Checked again because rounding can reach zero: about 0.004 is above 0 but rounds to 0.00,
    // and the line goes.
    if (!ok || rounded <= 0)
        return std::nullopt;
    return rounded;
}

QString clientChipText(const QString& clientName, qint64 discountPct)
{
    // arg() runs on the last literal alone, before the joining, so a "%1" inside a client's name
    // is left as it is.
    return QStringLiteral("👤 ") + clientName + QStringLiteral(" · −%1%").arg(discountPct);
}

QString lineNoteText(const std::optional<QString>& modification, const std::optional<QString>& comment)
{
    // A missing modification becomes an empty text, so a lone comment gets no separator before it.
    QString text = modification.value_or(QString());
    if (comment && !comment->isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(" · ");
        text += QStringLiteral("💬 ") + *comment;
    }
    return text;
}
