// The day's figures and the revenue chart series, rebuilt from the stored receipts.
#include "app/state/app_state.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QStringList& weekdayNames()
{
    static const QStringList names{QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                   QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                   QStringLiteral("Вс")};
    return names;
}

// Slot of the "day" chart for an hour: 9:00 is slot 0, earlier hours count there, later than
// 20:00 in the last slot.
int daySlot(int hour)
{
    return std::clamp(hour - 9, 0, 11);
}

// The tender a receipt without a stored split belongs to, by its payment label.
QString tenderOfLabel(const QString& label)
{
    if (label.contains(QStringLiteral("Налич")))
        return QStringLiteral("Наличные");
    if (label.contains(QStringLiteral("Карт")) || label.contains(QStringLiteral("Серт")))
        return QStringLiteral("Карточка");
    if (label.contains(QStringLiteral("долг")) || label.contains(QStringLiteral("Долг")))
        return QStringLiteral("Долг");
    if (label.contains(QStringLiteral("Бонус")))
        return QStringLiteral("Бонусы");
    return {};
}

}  // namespace

QString weekdayName(const QDate& date)
{
    return weekdayNames().value(date.dayOfWeek() - 1);
}

void AppState::recomputeStatsFromReceipts()
{
    todayStats.zero();
    hourlyRevenue.fill(0);
    for (ChartSeries& series : charts)
        series.values.fill(0);
    weekdayRevenue.zero();
    paymentSplit.zero();
    topItems.clear();

    const QDateTime nowLocal = now();
    const QDate today = nowLocal.date();
    static const QRegularExpression itemPattern(QStringLiteral("^(.*) ×([\\d.,]+)$"));

    for (const Receipt& receipt : receipts) {
        if (receipt.status == QStringLiteral("Возврат"))
            continue;
        // A receipt of this device whose server time has not come back yet counts as sold now.
        const QDateTime moment = receipt.createdAt ? receipt.createdAt->toLocalTime() : nowLocal;
        // Calendar days between the local dates, not 24-hour steps.
        const qint64 age = moment.date().daysTo(today);
        if (age < 0 || age > 29)
            continue;

        if (age == 0) {
            todayStats.add(QStringLiteral("revenue"), receipt.sum);
            todayStats.add(QStringLiteral("profit"), receipt.profit);
            todayStats.add(QStringLiteral("checks"), 1);
            todayStats.add(QStringLiteral("visitors"), 1);
            const int hour = moment.time().hour();
            hourlyRevenue[hour] += receipt.sum;
            charts[QStringLiteral("day")].values[daySlot(hour)] += receipt.sum;

            if (!receipt.payCash) {
                const QString tender = tenderOfLabel(receipt.payment);
                if (!tender.isEmpty())
                    paymentSplit.add(tender, receipt.sum);
            } else {
                paymentSplit.add(QStringLiteral("Наличные"), receipt.payCash.value_or(0));
                paymentSplit.add(QStringLiteral("Карточка"), receipt.payCard.value_or(0));
                paymentSplit.add(QStringLiteral("Бонусы"), receipt.payBonus.value_or(0));
                paymentSplit.add(QStringLiteral("Долг"), receipt.payDebt.value_or(0));
            }

            for (const QString& rawPart : receipt.items.split(QStringLiteral(", "))) {
                const auto match = itemPattern.match(rawPart.trimmed());
                if (!match.hasMatch())
                    continue;
                const QString name = match.captured(1);
                bool readable = false;
                double qty = match.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&readable);
                if (!readable || !std::isfinite(qty))
                    qty = 1;
                const qint64 count = roundedProduct(1, qty);
                auto existing = std::find_if(topItems.begin(), topItems.end(), [&](const QVariantMap& item) {
                    return item.value(QStringLiteral("name")).toString() == name;
                });
                if (existing != topItems.end()) {
                    existing->insert(QStringLiteral("count"),
                                     existing->value(QStringLiteral("count")).toLongLong() + count);
                    continue;
                }
                QString emoji = QStringLiteral("🍽️");
                for (const Product& p : products) {
                    if (p.name == name) {
                        emoji = p.photo;
                        break;
                    }
                }
                topItems.append({{QStringLiteral("name"), name},
                                 {QStringLiteral("emoji"), emoji},
                                 {QStringLiteral("count"), count},
                                 {QStringLiteral("sum"), qint64(0)}});
            }
        }
        if (age <= 6) {
            weekdayRevenue.add(weekdayName(moment.date()), receipt.sum);
            charts[QStringLiteral("week")].values[6 - age] += receipt.sum;
        }
        charts[QStringLiteral("month")].values[29 - age] += receipt.sum;
    }

    const qint64 checks = todayStats.value(QStringLiteral("checks"));
    todayStats.set(QStringLiteral("avgCheck"),
                   checks < 1 ? 0 : roundedQuotient(todayStats.value(QStringLiteral("revenue")), checks));
    std::stable_sort(topItems.begin(), topItems.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("count")).toLongLong() > b.value(QStringLiteral("count")).toLongLong();
    });
}
