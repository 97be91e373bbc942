#pragma once

// The arithmetic of the payment screen, free of widgets: the entered amount and its keypad, the
// four tenders, what remains and the change, the quick amounts, the button texts and hints, the
// payment label, and the receipt of the sale (on screen and printed). Money is whole sum in
// 64-bit integers.

#include "app/register/receipt_view_data.h"
#include "app/register/sale_completion.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class AppState;
class CheckDoc;

enum class Tender { Cash, Card, Debt, Bonus };

// The fixed order of the label and the receipt's tender lines.
inline constexpr std::array<Tender, 4> kTenderOrder{Tender::Cash, Tender::Card, Tender::Debt, Tender::Bonus};

QString tenderKey(Tender tender);    // "cash", "card", "debt", "bonus"
QString tenderLabel(Tender tender);  // "Наличными", "Карточкой", "В долг", "Бонусами"

// The check's figures taken once when the payment screen opens; they stay while it is open, so
// the sale is charged and printed with what the cashier saw (table rent keeps growing).
struct PaymentOpening {
    qint64 due = 0;
    qint64 subtotal = 0;
    qint64 discountPct = 0;
    qint64 discount = 0;
    qint64 rent = 0;
    std::optional<QString> rentLabel;  // "Аренда стола (1 ч 15 мин)" when rent is charged
};
PaymentOpening paymentOpening(const CheckDoc& check, const AppState& app);
// Whether what the check sells changed since the payment page opened it (its lines, quantities,
// prices or client, on another register say): the amount shown is then not the amount due.
bool saleChangedSince(const CheckDoc& opened, const CheckDoc& live);

// The attached client as the tenders see it: none, or the client's bonus balance.
using ClientBonus = std::optional<qint64>;

class PaymentModel {
public:
    // Upper bound of what remains and of the change.
    static constexpr qint64 kClampMax = qint64(1) << 31;
    // Most digits of the entered amount (the comma not counted).
    static constexpr int kMaxDigits = 9;

    explicit PaymentModel(qint64 due = 0);

    qint64 due() const { return _due; }
    qint64 tender(Tender tender) const;
    // All four keys, including those at 0.
    Tenders tenders() const;
    const QString& entered() const { return _entered; }

    qint64 paid() const;
    qint64 remaining() const;
    qint64 change() const;
    // The entered text as a whole sum: halves away from zero, 0 when empty.
    qint64 enteredNum() const;
    // "0" when empty; "1 234,5" for "1234,5".
    QString enteredDisplay() const;
    // What remains, or the due when nothing does.
    qint64 quickBase() const;
    // The base rounded up to a whole 10 000.
    qint64 quickRound() const;
    // The quick chips: the base, and the rounded amount when it differs.
    QList<qint64> quickAmounts() const;

    // One keypad key: a digit, "," or "⌫".
    void key(const QString& key);
    // A quick chip: the entered text becomes that amount.
    void setEntered(qint64 amount);

    enum class Assign { Added, NeedBonusClient, NeedDebtClient, Unavailable, AlreadyCovered };
    // Adds the entered amount (or what remains) to the tender. Non-cash tenders take at most
    // what remains; bonus needs a client with points and takes at most `bonusCap`; debt needs a
    // client. On success the entered text is cleared.
    Assign assign(Tender tender, const ClientBonus& client, qint64 bonusCap);
    void clear(Tender tender);

    // The labels of the tenders above 0 joined by " + ", "—" when none is.
    QString paymentLabel() const;

    enum class Submit { Ready, NothingPaid, TooLittle };
    Submit submitCheck() const;

    // One line per tender above 0: cash counts without the change.
    QList<ReceiptPayLine> payLines() const;

private:
    qint64 _due;
    std::array<qint64, 4> _amounts{};
    QString _entered;
};

// The texts of the debt and bonus buttons, and whether they are drawn dimmed.
QString debtButtonText(qint64 debtAmount);
QString bonusButtonText(qint64 bonusAmount);
bool debtButtonDimmed(bool hasClient, qint64 debtAmount);
bool bonusButtonDimmed(const ClientBonus& client, qint64 bonusAmount);
QString bonusHint(const ClientBonus& client, qint64 bonusAmount, qint64 maxPayPct);

// Everything the receipt view shows and prints for the sale of `check` paid as `model` says;
// the receipt number is filled in once the sale is booked (see withReceiptNumber).
ReceiptViewData buildSaleReceipt(const CheckDoc& check, const AppState& app, const std::optional<Employee>& cashier,
                                 const PaymentOpening& opening, const PaymentModel& model, const QDateTime& now);
// Sets the number shown and printed ("№" + number).
void withReceiptNumber(ReceiptViewData& data, qint64 number);
