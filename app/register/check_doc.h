#pragma once

// One open check at the register and every pricing rule of it: subtotal, client discount,
// service fee, hourly table rent, amount due, cost price and the bonus cap of the payment.
// Amounts are whole sums; quantities are reals. A percentage is applied to the exact integer
// product and rounded halves away from zero; the bonus cap rounds down, rent comes in whole
// hundreds. Rules that depend on "now" take the moment (or the state's clock), so tests fix it.

#include "app/models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AppState;

// Identity of a check inside this program run; never reused.
using CheckId = quint64;

// A line of an open check. Its id stays the same for as long as the line exists, also when the
// copy of another register is merged into the check, so an editor can find "its" line again.
struct CheckLine : OrderLine {
    QString lineId;

    friend bool operator==(const CheckLine&, const CheckLine&) = default;
};

// A quantity with a decimal comma: the shortest decimal that reads back as the same number, a
// whole value with one decimal ("1,5", "0,25", "2,0").
QString qtyStr(double qty);

// A new line id (random, stored with the line in the open-check document).
QString newLineId();

const QString kDineIn = QStringLiteral("В заведении");
const QString kTakeaway = QStringLiteral("Навынос");

class CheckDoc {
public:
    CheckDoc(qint64 number, QDateTime openedAt);

    CheckId id() const { return _id; }

    qint64 number = 1;
    QList<CheckLine> lines;
    std::optional<Client> client;  // a copy; the register refreshes it from the state by id
    std::optional<QString> comment;  // never empty
    QDateTime openedAt;
    QString orderType = kDineIn;
    std::optional<qint64> hallId;
    std::optional<qint64> tableId;
    qint64 guests = 0;
    std::optional<QDateTime> seatedAt;  // the start of table rent
    std::optional<QString> key;  // id of the open-check document
    qint64 rev = 0;              // revision of that document
    std::optional<qint64> clientId;  // kept while this device has no record of the client

    // The line with that id, or null.
    CheckLine* line(const QString& lineId);
    const CheckLine* line(const QString& lineId) const;
    QList<OrderLine> orderLines() const;

    qint64 subtotal() const;
    qint64 discountableSubtotal() const;
    bool isDineIn() const { return orderType == kDineIn; }
    qint64 discountPctFor(const AppState& app) const;
    qint64 discountAmountFor(const AppState& app) const;
    qint64 serviceFeePctFor(const AppState& app) const;
    qint64 serviceAmountFor(const AppState& app) const;
    qint64 rentRateFor(const AppState& app) const;
    // Whole minutes since seating, truncated; 0 when not seated.
    qint64 rentMinutes(const QDateTime& now) const;
    // The charged minutes: the minutes seated, but at least one hour.
    qint64 billedMinutes(const QDateTime& now) const;
    qint64 rentAmountFor(const AppState& app) const;
    // "1 ч", "1 ч 15 мин": the charged time.
    QString rentDurationLabel(const QDateTime& now) const;
    // "1:05": the time spent at the table.
    QString sittingLabel(const QDateTime& now) const;
    qint64 dueFor(const AppState& app) const;
    // Something to pay: lines, or a charge without them (the hourly rent of a table).
    bool isPayableFor(const AppState& app) const { return !lines.isEmpty() || dueFor(app) > 0; }
    qint64 costTotal() const;

private:
    CheckId _id;
};

// The most bonus that the payment may still take for the check, with `entered` already on it:
// the client's balance and the venue's share of the due (rounded down), less what is entered;
// 0 without a client and never negative.
qint64 bonusCapFor(const CheckDoc& check, qint64 entered, const AppState& app);

// A stored percent (group discount, bonus earned, bonus share of a payment) as the register
// applies it: a value below 0 or above 100, which an older editor let through, counts as 0 or 100.
qint64 clampedPercent(qint64 percent);
