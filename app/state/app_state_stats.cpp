// The day's figures and the revenue chart series, rebuilt from the stored receipts.
//
// The rebuild runs at every receipts snapshot over all of a venue's receipts (tens of
// thousands): each receipt costs a date and a few sums, only today's receipts have their items
// read, and every total is gathered in plain numbers and written to the figures once.
#include "app/state/app_state.h"
#include "app/state/receipt_tally.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// The tenders of the payment split, in the order of these indexes.
enum Tender { Cash, Card, Bonus, Debt, TenderCount };

const std::array<QString, TenderCount>& tenderKeys()
{
    static const std::array<QString, TenderCount> keys{QStringLiteral("Наличные"), QStringLiteral("Карточка"),
                                                       QStringLiteral("Бонусы"), QStringLiteral("Долг")};
    return keys;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A part of a receipt's items text, "name ×quantity", split as the pattern
// "^(.*) ×([\d.,]+)$" splits it: the quantity follows the last " ×". The pattern itself judges
// the rare parts that the quick scan cannot decide (line breaks, other characters after " ×").
bool splitItem(QStringView part, QStringView& name, QStringView& qty)
{
    const qsizetype mark = part.lastIndexOf(u" ×");
    if (mark < 0)
        return false;  // the pattern needs the " ×"
    name = part.first(mark);
    qty = part.sliced(mark + 2);
    bool plain = !qty.isEmpty();
    for (const QChar c : qty)
        plain = plain && ((c >= u'0' && c <= u'9') || c == u'.' || c == u',');
    for (const QChar c : name)
        plain = plain && !isLineBreak(c);
    if (plain)
        return true;
    static const QRegularExpression itemPattern(QStringLiteral("^(.*) ×([\\d.,]+)$"));
    const QRegularExpressionMatch match = itemPattern.match(part);
    if (!match.hasMatch())
        return false;
    name = match.capturedView(1);
    qty = match.capturedView(2);
    return true;
}

// Today's best sellers by name, in the order first seen, with the counts summed.
class BestSellers {
public:
    explicit BestSellers(const QList<Product>& products) : _products(products) {}

    // The items text of one receipt: "name ×quantity" parts joined by ", "; other parts (the
    // table rent) are passed over.
    void addItems(const QString& items)
    {
        const QStringView text(items);
        qsizetype from = 0;
        while (from <= text.size()) {
            qsizetype end = text.indexOf(u", ", from);
            if (end < 0)
                end = text.size();
            addPart(text.sliced(from, end - from).trimmed());
            from = end + 2;
        }
    }

    // The entries, most sold first (equal counts keep the order first seen).
    QList<QVariantMap> ranked()
    {
        std::stable_sort(_entries.begin(), _entries.end(),
                         [](const Entry& a, const Entry& b) { return a.count > b.count; });
        QList<QVariantMap> out;
        out.reserve(qsizetype(_entries.size()));
        for (Entry& entry : _entries)
            out.append({{QStringLiteral("name"), std::move(entry.name)},
                        {QStringLiteral("emoji"), std::move(entry.emoji)},
                        {QStringLiteral("count"), entry.count},
                        {QStringLiteral("sum"), qint64(0)}});
        return out;
    }

private:
    struct Entry {
        QString name;
        QString emoji;
        qint64 count = 0;
    };

    void addPart(QStringView part)
    {
        QStringView nameView;
        QStringView qtyView;
        if (!splitItem(part, nameView, qtyView))
            return;
        bool readable = false;
        double qty = qtyView.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&readable);
        if (!readable || !std::isfinite(qty))
            qty = 1;
        const qint64 count = roundedProduct(1, qty);
        const QString name = nameView.toString();
        const auto known = _indexByName.constFind(name);
        if (known != _indexByName.cend()) {
            _entries[*known].count += count;
            return;
        }
        _indexByName.insert(name, _entries.size());
        _entries.push_back(Entry{name, photoOf(name), count});
    }

    // The photo of the first product with that name.
    QString photoOf(const QString& name)
    {
        if (!_photosIndexed) {
            _photosIndexed = true;
            _photoByName.reserve(_products.size());
            for (const Product& p : _products)
                if (!_photoByName.contains(p.name))  // the first of equal names
                    _photoByName.insert(p.name, p.photo);
        }
        return _photoByName.value(name, QStringLiteral("🍽️"));
    }

    const QList<Product>& _products;
    QHash<QString, QString> _photoByName;
    bool _photosIndexed = false;
    QHash<QString, std::size_t> _indexByName;
    std::vector<Entry> _entries;
};

void addToSeries(QMap<QString, ChartSeries>& charts, const QString& key, const qint64* sums, qsizetype count)
{
    const auto series = charts.find(key);
    if (series == charts.end())
        return;
    QList<qint64>& values = series->values;
    for (qsizetype i = 0; i < std::min(count, values.size()); ++i)
        values[i] = saturatingAdd(values[i], sums[i]);
}

}  // namespace

bool AppState::rebuildFiguresIfDayChanged()
{
    if (now().date() == _figuresDate)
        return false;
    recomputeStatsFromReceipts();
    notifyListeners();
    return true;
}

void AppState::setDayWatchInterval(std::chrono::milliseconds interval)
{
    _dayWatch->setInterval(interval);
}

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

    static const QString refunded = QStringLiteral("Возврат");
    const QDateTime nowLocal = now();
    const QDate today = nowLocal.date();
    _figuresDate = today;

    std::array<qint64, 30> byAge{};  // index: whole days back from today
    std::array<qint64, 24> byHour{};
    std::array<qint64, TenderCount> byTender{};
    qint64 revenue = 0;
    qint64 profit = 0;
    qint64 checks = 0;
    BestSellers best(products);

    for (const Receipt& receipt : receipts) {
        if (receipt.status == refunded)
            continue;
        const QDateTime moment = saleMoment(receipt, nowLocal);
        // Calendar days between the local dates, not 24-hour steps.
        const qint64 age = moment.date().daysTo(today);
        if (age < 0 || age > 29)
            continue;
        byAge[age] = saturatingAdd(byAge[age], receipt.sum);
        if (age != 0)
            continue;

        revenue = saturatingAdd(revenue, receipt.sum);
        profit = saturatingAdd(profit, receipt.profit);
        checks += 1;
        const int hour = std::max(0, moment.time().hour());  // only a broken clock has no hour
        byHour[hour] = saturatingAdd(byHour[hour], receipt.sum);
        const TenderAmounts tenders = receiptTenders(receipt);
        byTender[Cash] = saturatingAdd(byTender[Cash], tenders.cash);
        byTender[Card] = saturatingAdd(byTender[Card], tenders.card);
        byTender[Bonus] = saturatingAdd(byTender[Bonus], tenders.bonus);
        byTender[Debt] = saturatingAdd(byTender[Debt], tenders.debt);
        best.addItems(receipt.items);
    }

    todayStats.add(QStringLiteral("revenue"), revenue);
    todayStats.add(QStringLiteral("profit"), profit);
    todayStats.add(QStringLiteral("checks"), checks);
    todayStats.add(QStringLiteral("visitors"), checks);
    todayStats.set(QStringLiteral("avgCheck"), checks < 1 ? 0 : roundedQuotient(revenue, checks));
    for (int tender = 0; tender < TenderCount; ++tender)
        paymentSplit.add(tenderKeys()[tender], byTender[tender]);

    std::array<qint64, 12> daySeries{};
    for (int hour = 0; hour < 24; ++hour) {
        if (hour < hourlyRevenue.size())
            hourlyRevenue[hour] = saturatingAdd(hourlyRevenue[hour], byHour[hour]);
        daySeries[daySlot(hour)] = saturatingAdd(daySeries[daySlot(hour)], byHour[hour]);
    }
    std::array<qint64, 7> weekSeries{};
    for (int age = 0; age <= 6; ++age) {
        weekdayRevenue.add(weekdayName(today.addDays(-age)), byAge[age]);
        weekSeries[6 - age] = byAge[age];
    }
    std::array<qint64, 30> monthSeries{};
    for (int age = 0; age <= 29; ++age)
        monthSeries[29 - age] = byAge[age];
    addToSeries(charts, QStringLiteral("day"), daySeries.data(), daySeries.size());
    addToSeries(charts, QStringLiteral("week"), weekSeries.data(), weekSeries.size());
    addToSeries(charts, QStringLiteral("month"), monthSeries.data(), monthSeries.size());

    topItems = best.ranked();
}
