#include "app/register/sale_completion.h"

#include "app/register/check_doc.h"
#include "app/state/app_state.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

qint64 tender(const Tenders& tenders, const char* key)
{
    return tenders.value(QLatin1String(key), 0);
}

// The quantity as the receipt writes it: whole values as integers, others with a comma.
QString receiptQty(double qty)
{
    if (std::isfinite(qty) && qty == std::floor(qty))
        return QString::number(qty, 'f', 0);
    return qtyStr(qty);
}

// The entry's value under `key`, read in place (value() would copy it first).
QString textOf(const QVariantMap& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    return found == entry.cend() ? QString() : found->toString();
}

qint64 numberOf(const QVariantMap& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    return found == entry.cend() ? 0 : found->toLongLong();
}

// Adds the lines to the day's best sellers (by product name) and sorts them by count, largest
// first. The list may hold thousands of entries on a busy day, against a few names on a check:
// it is read once, for the first entry of each sold name and every count, and reordered only
// when it is out of order.
void addBestSellers(QList<QVariantMap>& topItems, const QList<CheckLine>& lines)
{
    const QString nameKey = QStringLiteral("name");
    const QString countKey = QStringLiteral("count");
    const QString sumKey = QStringLiteral("sum");
    struct Sold {
        QString name;
        qsizetype index = -1;  // the first entry of the name; -1: none
    };
    QList<Sold> sold;
    for (const CheckLine& line : lines)
        if (std::none_of(sold.cbegin(), sold.cend(), [&](const Sold& s) { return s.name == line.product.name; }))
            sold.append(Sold{line.product.name});
    qsizetype missing = sold.size();
    QList<qint64> counts;
    counts.reserve(topItems.size() + lines.size());
    for (const QVariantMap& item : std::as_const(topItems)) {
        if (missing > 0) {
            const QString name = textOf(item, nameKey);
            for (Sold& s : sold) {
                if (s.index < 0 && s.name == name) {
                    s.index = counts.size();
                    --missing;
                }
            }
        }
        counts.append(numberOf(item, countKey));
    }

    for (const CheckLine& line : lines) {
        const qint64 count = std::llround(line.qty);  // halves away from zero
        const qint64 amount = line.total();
        const auto sameName = [&](const Sold& s) { return s.name == line.product.name; };
        Sold& entry = *std::find_if(sold.begin(), sold.end(), sameName);
        if (entry.index >= 0) {
            QVariantMap& item = topItems[entry.index];
            counts[entry.index] += count;
            item.insert(countKey, counts.at(entry.index));
            item.insert(sumKey, numberOf(item, sumKey) + amount);
            continue;
        }
        entry.index = topItems.size();
        counts.append(count);
        topItems.append({{nameKey, line.product.name},
                         {QStringLiteral("emoji"), line.product.photo},
                         {countKey, count},
                         {sumKey, amount}});
    }

    if (std::is_sorted(counts.cbegin(), counts.cend(), std::greater<>()))
        return;
    QList<qsizetype> order(topItems.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return counts.at(a) > counts.at(b); });
    QList<QVariantMap> sorted;
    sorted.reserve(topItems.size());
    for (const qsizetype index : order)
        sorted.append(std::move(topItems[index]));
    topItems = std::move(sorted);
}

void creditCashier(AppState& app, Employee& cashier, qint64 due)
{
    cashier.revenue += due;
    cashier.checks += 1;
    // The state's records of the same person follow, so every screen shows the new totals.
    const auto same = [&](const Employee& e) { return e.id == cashier.id && e.uid == cashier.uid; };
    for (Employee& employee : app.employees)
        if (same(employee)) {
            employee.revenue = cashier.revenue;
            employee.checks = cashier.checks;
            break;
        }
    if (app.currentEmployee && same(*app.currentEmployee)) {
        app.currentEmployee->revenue = cashier.revenue;
        app.currentEmployee->checks = cashier.checks;
    }
}

}  // namespace

QString saleItemsText(const CheckDoc& check, qint64 rentAmount, const QDateTime& now)
{
    QStringList parts;
    for (const CheckLine& line : check.lines)
        parts.append(line.product.name + QStringLiteral(" ×") + receiptQty(line.qty));
    if (rentAmount > 0)
        parts.append(QStringLiteral("Аренда стола (") + check.rentDurationLabel(now) + QLatin1Char(')'));
    return parts.join(QStringLiteral(", "));
}

Receipt bookSale(AppState& app, const CheckDoc& check, std::optional<Employee>& cashier, const SalePayment& payment,
                 qint64 receiptId)
{
    const QDateTime now = app.now();
    const qint64 due = payment.due;
    const qint64 cash = tender(payment.tenders, "cash");
    const qint64 card = tender(payment.tenders, "card");
    const qint64 bonus = tender(payment.tenders, "bonus");
    const qint64 debt = tender(payment.tenders, "debt");
    const qint64 netCash = cash - payment.change;  // the cash that stays in the till
    const qint64 profit = due - check.costTotal();
    const qint64 rent = check.rentAmountFor(app);

    Receipt receipt;
    receipt.id = receiptId;
    receipt.time = now.toString(QStringLiteral("HH:mm"));
    receipt.waiter = cashier ? cashier->name : QStringLiteral("Кассир");
    receipt.sum = due;
    receipt.payment = payment.label;
    receipt.items = saleItemsText(check, rent, now);
    receipt.profit = profit;
    receipt.status = QStringLiteral("Закрыт");
    receipt.payCash = netCash;
    receipt.payCard = card;
    receipt.payBonus = bonus;
    receipt.payDebt = debt;
    app.receipts.prepend(receipt);

    app.todayStats.add(QStringLiteral("revenue"), due);
    app.todayStats.add(QStringLiteral("profit"), profit);
    app.todayStats.add(QStringLiteral("checks"), 1);
    app.todayStats.add(QStringLiteral("visitors"), 1);
    app.todayStats.set(QStringLiteral("avgCheck"), roundedQuotient(app.todayStats.value(QStringLiteral("revenue")),
                                                                   app.todayStats.value(QStringLiteral("checks"))));

    app.paymentSplit.add(QStringLiteral("Наличные"), netCash);
    app.paymentSplit.add(QStringLiteral("Карточка"), card);
    app.paymentSplit.add(QStringLiteral("Бонусы"), bonus);
    app.paymentSplit.add(QStringLiteral("Долг"), debt);

    // The shift's stored counters follow in the sale's own batch.
    const ShiftAmounts shiftAmounts{bonus, card, netCash, debt, profit, due};
    const std::optional<qint64> shiftId = app.countSaleInShift(shiftAmounts);

    addBestSellers(app.topItems, check.lines);

    for (Account& account : app.accounts)
        if (account.name == QStringLiteral("Денежный ящик")) {
            account.balance += netCash;
            break;
        }
    if (card > 0)
        for (Account& account : app.accounts)
            if (account.type == QStringLiteral("Безналичный счет")) {
                account.balance += card;
                break;
            }

    if (cashier)
        creditCashier(app, *cashier, due);

    // The client as the state knows it now; the check's copy when the state no longer lists it.
    std::optional<Client> client = check.client;
    Client* listed = nullptr;
    if (client)
        for (Client& entry : app.clients)
            if (entry.id == client->id) {
                listed = &entry;
                break;
            }
    const qint64 earnPct = clampedPercent(app.earnPct);
    const bool earns = client && earnPct >= 1;
    const qint64 bonusEarned = earns ? roundedQuotient(due * earnPct, 100) : 0;
    if (client) {
        Client& target = listed ? *listed : *client;
        if (bonus > 0)
            target.bonus -= bonus;
        if (debt > 0)
            target.debt = saturatingAdd(target.debt, debt);
        // Earned on the whole due, also the part paid with bonus or on debt.
        target.bonus += bonusEarned;
    }

    app.consumeStockForSale(check.orderLines());

    if (client) {
        Client& target = listed ? *listed : *client;
        target.totalSpent = saturatingAdd(target.totalSpent, due);
        client = target;
    }

    const int hour = now.time().hour();
    app.hourlyRevenue[hour] = saturatingAdd(app.hourlyRevenue[hour], due);
    app.weekdayRevenue.add(weekdayName(now.date()), due);
    app.charts[QStringLiteral("day")].values[std::clamp(hour - 9, 0, 11)] += due;
    app.charts[QStringLiteral("week")].values[6] += due;
    app.charts[QStringLiteral("month")].values[29] += due;

    SaleToPersist sale;
    sale.bonusEarned = bonusEarned;
    sale.bonusPaid = bonus;
    sale.card = card;
    sale.netCash = netCash;
    sale.client = client;
    sale.debt = debt;
    sale.lines = check.orderLines();
    sale.shiftId = shiftId;
    sale.shift = shiftAmounts;
    // persistSale completes the receipt in place (document id, client, bonus, stock): hand it
    // the list's own entry.
    app.persistSale(sale, app.receipts.first());
    return app.receipts.first();
}
