#include "app/screens/kassa/sale_completion.h"

#include "app/state/app_state.h"

#include <QHash>
#include <algorithm>
#include <cmath>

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

// Adds the lines to the day's best sellers (by product name) and sorts them by count, largest
// first. The list may hold thousands of entries on a busy day: each name is looked up once and
// the sort compares plain numbers.
void addBestSellers(QList<QVariantMap>& topItems, const QList<CheckLine>& lines)
{
    const QString nameKey = QStringLiteral("name");
    const QString countKey = QStringLiteral("count");
    const QString sumKey = QStringLiteral("sum");
    // The first entry of each sold name, found in one pass.
    QHash<QString, qsizetype> indexByName;
    for (const CheckLine& line : lines)
        indexByName.insert(line.product.name, -1);
    for (qsizetype i = 0; i < topItems.size(); ++i) {
        const auto wanted = indexByName.find(topItems.at(i).value(nameKey).toString());
        if (wanted != indexByName.end() && *wanted < 0)
            *wanted = i;
    }

    for (const CheckLine& line : lines) {
        const qint64 count = std::llround(line.qty);  // halves away from zero
        const qint64 amount = line.total();
        const auto found = indexByName.constFind(line.product.name);
        if (*found >= 0) {
            QVariantMap& item = topItems[*found];
            item.insert(countKey, item.value(countKey).toLongLong() + count);
            item.insert(sumKey, item.value(sumKey).toLongLong() + amount);
            continue;
        }
        indexByName.insert(line.product.name, topItems.size());
        topItems.append({{nameKey, line.product.name},
                         {QStringLiteral("emoji"), line.product.photo},
                         {countKey, count},
                         {sumKey, amount}});
    }

    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(topItems.size());
    for (qsizetype i = 0; i < topItems.size(); ++i)
        order.append({topItems.at(i).value(countKey).toLongLong(), i});
    const auto largestFirst = [](const auto& a, const auto& b) { return a.first > b.first; };
    if (std::is_sorted(order.begin(), order.end(), largestFirst))
        return;
    std::stable_sort(order.begin(), order.end(), largestFirst);
    QList<QVariantMap> sorted;
    sorted.reserve(topItems.size());
    for (const auto& [count, index] : order)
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

    app.shiftAddSale(ShiftAmounts{bonus, card, netCash, debt, profit, due});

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
    const bool earns = client && app.earnPct >= 1;
    const qint64 bonusEarned = earns ? roundedQuotient(due * app.earnPct, 100) : 0;
    if (client) {
        Client& target = listed ? *listed : *client;
        if (bonus > 0)
            target.bonus -= bonus;
        if (debt > 0)
            target.debt += debt;
        // Earned on the whole due, also the part paid with bonus or on debt.
        target.bonus += bonusEarned;
    }

    app.consumeStockForSale(check.orderLines());

    if (client) {
        Client& target = listed ? *listed : *client;
        target.totalSpent += due;
        client = target;
    }

    const int hour = now.time().hour();
    app.hourlyRevenue[hour] += due;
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
    // persistSale completes the receipt in place (document id, client, bonus, stock): hand it
    // the list's own entry.
    app.persistSale(sale, app.receipts.first());
    return app.receipts.first();
}
