/*
 * Works out the values of the halls view from the application state and the register's open
 * checks, changing neither. Table and rent settings supply the seats and the rate of a card. The
 * first open check at the table decides the rest: occupied or free, the sitting time and the
 * amount due.
 */
#include "app/register/halls_texts.h"

#include "app/register/kassa_controller.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"

qint64 shownHallId(const QList<Hall>& halls, qint64 selected)
{
    if (selected != 0)
        for (const Hall& hall : halls)
            if (hall.id == selected)
                return selected;
    return halls.isEmpty() ? 0 : halls.first().id;
}

qint64 parseRate(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool ok = false;
    // "50 000" gives 50000, while "1.5" gives 15 and "-20" gives 20, because the point and the
    // sign are already gone.
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

QString proposedTableName(const AppState& app, qint64 hallId)
{
    return QStringLiteral("Стол %1").arg(app.tablesIn(hallId).size() + 1);
}

QString rateFieldText(qint64 rate)
{
    return rate == 0 ? QStringLiteral("0") : groupNum(rate);
}

TableCardTexts tableCardTexts(const RestTable& table, const AppState& app, const KassaController& controller)
{
    TableCardTexts texts;
    const CheckDoc* seated = nullptr;
    for (const CheckDoc& check : controller.checks())
        if (check.tableId == table.id) {
            seated = &check;
            break;
        }
    texts.occupied = seated != nullptr;
    texts.seats = QStringLiteral("%1 мест").arg(table.seats);
    if (app.hourlyRentEnabled && table.hourlyRate > 0) {
        const QString rate = groupNum(table.hourlyRate) + QStringLiteral("/ч");
        texts.rent = seated ? QStringLiteral("⏱ ") + seated->sittingLabel(app.now()) + QStringLiteral(" · ") + rate
                            : QStringLiteral("⏱ ") + rate;
    }
    // tableDue also takes the first check at the table, so the amount and the sitting time
    // describe the same check.
    texts.state = seated ? sum(controller.tableDue(table.id)) : QStringLiteral("свободен");
    return texts;
}
