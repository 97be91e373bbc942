/*
 * Prepares the debtors list for the screen and the printer: total, count wording, repayment input
 * and report rows.
 */
#include "app/register/debtors_screen_figures.h"

#include "app/register/shift_sheet_figures.h"
#include "app/utils/number_readers.h"

qint64 totalOf(const QList<Client>& debtors)
{
    qint64 total = 0;
    // Saturating addition holds the total at the limit instead of overflowing.
    for (const Client& client : debtors)
        total = saturatingAdd(total, client.debt);
    return total;
}

QString clientsNoun(qint64 count)
{
    const qint64 mod10 = count % 10;
    const qint64 mod100 = count % 100;
    // The teens break the last-digit rule: 21 takes "клиент" but 11 takes "клиентов"; 22 takes
    // "клиента" but 12 takes "клиентов".
    if (mod10 == 1 && mod100 != 11)
        return QStringLiteral("клиент");
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 10 || mod100 > 19))
        return QStringLiteral("клиента");
    return QStringLiteral("клиентов");
}

QString debtorsCountLine(qint64 count)
{
    return QString::number(count) + u' ' + clientsNoun(count);
}

qint64 parseRepayAmount(const QString& text)
{
    bool ok = false;
    // "50 000" reads as 50000. Text without digits, or a number too large for qint64, fails the
    // conversion and gives 0.
    const qint64 value = digitsOnly(text).toLongLong(&ok);
    return ok ? value : 0;
}

QList<ReportRow> debtorsPrintRows(const QList<Client>& debtors, qint64 total)
{
    QList<ReportRow> rows;
    for (const Client& client : debtors)
        rows.append({client.name, printedAmount(client.debt)});
    rows.append({QStringLiteral("-"), QStringLiteral("-")});
    // The total is the caller's and is not added up again here, so it must belong to the same
    // list.
    rows.append({QStringLiteral("ИТОГО ДОЛГ"), printedAmount(total)});
    return rows;
}

QStringList debtorsPrintLines(const QString& cafeName, const QDateTime& now)
{
    return {cafeName, dmy(now) + u' ' + hm(now)};
}

QString debtorsPrintFooter(qint64 count)
{
    return QStringLiteral("Должников: ") + QString::number(count);
}
