/*
 * Turns a shift's stored figures into dialog values and the text of the Z report. Typed amounts
 * are read into integers, the cash box is reconciled against the shift, and the report rows are
 * built from ready strings. The functions share no state. The closing time is passed to the header
 * lines and the rows separately, so both need the same value to agree on paper.
 */
#include "app/register/shift_sheet_figures.h"

#include "app/utils/format.h"

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A row with a dash in both columns separates the blocks of the report.
ReportRow rule()
{
    return {QStringLiteral("-"), QStringLiteral("-")};
}

}  // namespace

QString hm(const QDateTime& moment)
{
    const QTime time = moment.time();
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QString dmy(const QDateTime& moment)
{
    const QDate date = moment.date();
    return twoDigits(date.day()) + u'.' + twoDigits(date.month()) + u'.' + QString::number(date.year());
}

qint64 parseShiftAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The sign is read before the filter below drops everything but digits, so "−1 500" gives
    // -1500. A minus further in is ignored: "12-5" reads as 125.
    const bool negative = trimmed.startsWith(u'-') || trimmed.startsWith(QChar(0x2212));
    QString digits;
    for (QChar c : trimmed)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    // The conversion fails on an empty string and on overflow, and both give 0.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return 0;
    return negative ? -value : value;
}

QString printedAmount(qint64 value)
{
    return groupNum(value).replace(QChar(0x2212), u'-');
}

// What the shift's own cash does not explain: a balance of 1500 with 500 at opening, 800 in
// takings and 100 of repaid debts leaves 100.
CloseShiftFigures closeShiftFigures(const Shift& shift, qint64 cashBoxBalance)
{
    return {cashBoxBalance, cashBoxBalance - shift.openingCash - shift.cash - shift.debtRepaid};
}

CashDifference cashDifference(qint64 counted, qint64 expected)
{
    if (counted < expected)
        return CashDifference::Shortage;
    if (counted > expected)
        return CashDifference::Surplus;
    return CashDifference::None;
}

QDateTime zReportTime(const Shift& shift, const QDateTime& now)
{
    return shift.closedAt.value_or(now);
}

QString zReportTitle(const Shift& shift)
{
    return QStringLiteral("Z-OTCHET  SMENA ") + QString::number(shift.id);
}

QStringList zReportLines(const QString& cafeName, const QDateTime& closedAt)
{
    return {cafeName, dmy(closedAt) + u' ' + hm(closedAt)};
}

QList<ReportRow> zReportRows(const Shift& shift, const QDateTime& closedAt)
{
    // Negative means a shortage: 900 counted against 1000 expected is -100, which the last row
    // prints as "Nedostacha" with 100, its sign dropped.
    const qint64 difference = shift.countedCash - shift.expectedCash;
    QList<ReportRow> rows{
        {QStringLiteral("Otkryta"), hm(shift.openedAt) + u' ' + shift.openedBy},
        {QStringLiteral("Zakryta"), hm(closedAt) + u' ' + shift.closedBy.value_or(QString())},
        rule(),
        {QStringLiteral("Vyruchka"), printedAmount(shift.revenue)},
        {QStringLiteral("Cheki"), QString::number(shift.checks)},
        {QStringLiteral("Sredniy chek"), printedAmount(shift.avgCheck())},
        {QStringLiteral("Pribyl"), printedAmount(shift.profit)},
        rule(),
        {QStringLiteral("Nalichnymi"), printedAmount(shift.cash)},
        {QStringLiteral("Kartochkoy"), printedAmount(shift.card)},
        {QStringLiteral("V dolg"), printedAmount(shift.debt)},
        {QStringLiteral("Bonusami"), printedAmount(shift.bonus)},
    };
    // Without repaid debts the row is left out, unlike the tender rows above, which print even at
    // 0.
    if (shift.debtRepaid >= 1)
        rows.append({QStringLiteral("Pogasheno dolgov"), printedAmount(shift.debtRepaid)});
    rows.append(rule());
    rows.append({QStringLiteral("Ostatok na nachalo"), printedAmount(shift.openingCash)});
    rows.append({QStringLiteral("Ozhidaetsya"), printedAmount(shift.expectedCash)});
    rows.append({QStringLiteral("Fakticheski"), printedAmount(shift.countedCash)});
    // Paper knows two labels only: an exact count prints as a surplus of 0.
    rows.append({difference < 0 ? QStringLiteral("Nedostacha") : QStringLiteral("Izlishek"),
                 printedAmount(difference < 0 ? -difference : difference)});
    return rows;
}
