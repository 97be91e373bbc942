/*
 * Prices an open check from its lines and the app state. Sums are recomputed on every call, so a
 * changed line, client, table or setting shows in the next result without any refresh. The amounts
 * build on one another: the discount comes from the discountable lines, the service fee from the
 * subtotal less that discount, and the due adds the fee and the rent. The bonus cap is then taken
 * from the due. Rent depends on the state's clock, so the due of a seated check can grow while its
 * lines stay the same.
 */
#include "app/register/check_doc.h"

#include "app/state/app_state.h"
#include "cloud/firestore/api/firestore.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// amount × percent ÷ 100 on the exact product, rounded halves away from zero.
qint64 percentOf(qint64 amount, qint64 percent)
{
    // Multiplying before dividing keeps the fraction until the single rounding: 10% of 12 345 is
    // 123 450 ÷ 100 = 1234.5, which gives 1235.
    return roundedQuotient(amount * percent, 100);
}

// numerator ÷ denominator rounded toward minus infinity (denominator > 0).
qint64 floorDiv(qint64 numerator, qint64 denominator)
{
    // C++ division truncates toward zero, so a negative inexact result needs one more step down:
    // -150 ÷ 100 gives -1 with remainder -50, and the answer is -2.
    const qint64 quotient = numerator / denominator;
    return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

CheckId nextCheckId()
{
    // Everything runs on the UI thread; a plain counter is enough.
    static CheckId last = 0;
    // The first id is 1, so 0 never names a check until the counter wraps.
    return ++last;
}

}  // namespace

QString qtyStr(double qty)
{
    if (!std::isfinite(qty))
        return QStringLiteral("0,0");
    // Fixed notation in the usual range, the exponent form beyond it.
    const double magnitude = std::fabs(qty);
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    QString text = QString::number(qty, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
    // Whole numbers come out without a point, so 2 becomes "2.0" and then "2,0"; an exponent form
    // is left without the added decimal.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString newLineId()
{
    return firestore::newDocumentId();
}

CheckDoc::CheckDoc(qint64 number, QDateTime openedAt) : number(number), openedAt(std::move(openedAt)), _id(nextCheckId())
{
}

CheckLine* CheckDoc::line(const QString& lineId)
{
    for (CheckLine& entry : lines)
        if (entry.lineId == lineId)
            return &entry;
    return nullptr;
}

const CheckLine* CheckDoc::line(const QString& lineId) const
{
    return const_cast<CheckDoc*>(this)->line(lineId);
}

QList<OrderLine> CheckDoc::orderLines() const
{
    // Copies only the OrderLine part of each line; the line ids are dropped.
    return QList<OrderLine>(lines.begin(), lines.end());
}

qint64 CheckDoc::subtotal() const
{
    qint64 total = 0;
    for (const CheckLine& entry : lines)
        total = saturatingAdd(total, entry.total());
    return total;
}

qint64 CheckDoc::discountableSubtotal() const
{
    qint64 total = 0;
    // Lines marked noDiscount still count in subtotal(), and so in the base of the service fee.
    for (const CheckLine& entry : lines)
        if (!entry.product.noDiscount)
            total = saturatingAdd(total, entry.total());
    return total;
}

qint64 CheckDoc::discountPctFor(const AppState& app) const
{
    // No client, or a group name the state does not know, means no discount; of groups sharing a
    // name the first one counts.
    if (!client)
        return 0;
    // The group's type plays no part: a bonus group's percent is a discount too.
    for (const ClientGroup& group : app.clientGroups)
        if (group.name == client->group)
            return clampedPercent(group.percent);
    return 0;
}

qint64 CheckDoc::discountAmountFor(const AppState& app) const
{
    return percentOf(discountableSubtotal(), discountPctFor(app));
}

qint64 CheckDoc::serviceFeePctFor(const AppState& app) const
{
    // All three conditions are needed: a takeaway check pays no service even with a table set, nor
    // does a dine-in check without a table.
    if (isDineIn() && tableId && app.serviceFeePct > 0)
        return app.serviceFeePct;
    return 0;
}

// With a subtotal of 100 000, a discount of 10 000 and a 10% fee, the fee is 9 000, not 10 000.
qint64 CheckDoc::serviceAmountFor(const AppState& app) const
{
    // The base is the whole subtotal less the discount; rent is not part of it.
    return percentOf(subtotal() - discountAmountFor(app), serviceFeePctFor(app));
}

qint64 CheckDoc::rentRateFor(const AppState& app) const
{
    if (!app.hourlyRentEnabled || !tableId)
        return 0;
    for (const RestTable& table : app.tables)
        if (table.id == *tableId)
            return table.hourlyRate;
    return 0;
}

qint64 CheckDoc::rentMinutes(const QDateTime& now) const
{
    if (!seatedAt)
        return 0;
    return seatedAt->msecsTo(now) / 60000;  // truncated toward zero
}

qint64 CheckDoc::billedMinutes(const QDateTime& now) const
{
    // The minimum also applies to a check that is not seated, where rentMinutes() is 0, so callers
    // must test seatedAt themselves.
    return std::max<qint64>(rentMinutes(now), 60);
}

qint64 CheckDoc::rentAmountFor(const AppState& app) const
{
    const qint64 rate = rentRateFor(app);
    // The seatedAt test has to come before billedMinutes(), which would otherwise charge an hour
    // to a check nobody is seated at. At a rate of 50 000 and 61 minutes, 3 050 000 ÷ 6000 rounds
    // to 508, and the rent is 50 800.
    if (rate < 1 || !seatedAt)
        return 0;
    // rate × minutes ÷ 60 ÷ 100, rounded, in hundreds: one exact division by 6000.
    return roundedQuotient(rate * billedMinutes(app.now()), 6000) * 100;
}

QString CheckDoc::rentDurationLabel(const QDateTime& now) const
{
    const qint64 billed = billedMinutes(now);
    const qint64 hours = billed / 60;
    const qint64 minutes = billed % 60;
    if (minutes == 0)
        return QStringLiteral("%1 ч").arg(hours);
    return QStringLiteral("%1 ч %2 мин").arg(hours).arg(minutes);
}

QString CheckDoc::sittingLabel(const QDateTime& now) const
{
    const qint64 minutes = rentMinutes(now);
    // Uses the real minutes, not the charged ones: after 5 minutes this reads "0:05" while
    // rentDurationLabel() says "1 ч".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

qint64 CheckDoc::dueFor(const AppState& app) const
{
    return subtotal() + serviceAmountFor(app) + rentAmountFor(app) - discountAmountFor(app);
}

qint64 CheckDoc::costTotal() const
{
    qint64 total = 0;
    // Each line is rounded before it is added, so the total is a sum of whole amounts.
    for (const CheckLine& entry : lines)
        total = saturatingAdd(total, roundedProduct(entry.product.cost, entry.qty));
    return total;
}

qint64 clampedPercent(qint64 percent)
{
    return std::clamp<qint64>(percent, 0, 100);
}

qint64 bonusCapFor(const CheckDoc& check, qint64 entered, const AppState& app)
{
    if (!check.client)
        return 0;
    // With a bonus of 5 000, 1 000 entered, a due of 9 999 and a 50% share, the balance leaves 4
    // 000 and the share leaves 4 999 - 1 000 = 3 999, so the cap is 3 999.
    const qint64 available = check.client->bonus - entered;
    const qint64 limit = floorDiv(check.dueFor(app) * clampedPercent(app.maxPayPct), 100) - entered;
    // Either remainder can be negative, for instance when the due shrinks after a bonus was
    // entered; the cap then stops at 0.
    return std::max<qint64>(0, std::min(available, limit));
}
