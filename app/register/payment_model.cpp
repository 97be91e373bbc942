/*
 * Holds the arithmetic and wording of the payment step. Digits typed through key build an entry
 * text, assign moves that entry or the open rest onto a tender, and paid, remaining and change are
 * worked out from the tender amounts on request, so they cannot drift apart. submitCheck tells
 * whether the sale can be closed, after which buildSaleReceipt combines the check, the figures
 * taken at opening and the model into one receipt for screen and printer. The receipt number is
 * added separately by withReceiptNumber.
 */
#include "app/register/payment_model.h"

#include "app/register/check_doc.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"

#include <algorithm>

namespace {

qint64 clampAmount(qint64 value)
{
    return std::clamp<qint64>(value, 0, PaymentModel::kClampMax);
}

// The enum value is the position in _amounts, so the enumerators must match the size of that
// array.
int indexOf(Tender tender)
{
    return static_cast<int>(tender);
}

int digitCount(const QString& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

// A run of ASCII digits as a whole number; empty reads 0. The entry holds at most ten digits.
qint64 digitsValue(QStringView digits)
{
    // Characters other than ASCII digits are skipped, not rejected.
    qint64 value = 0;
    for (QChar c : digits)
        if (c >= u'0' && c <= u'9')
            value = value * 10 + (c.unicode() - u'0');
    return value;
}

const QString kComma = QStringLiteral(",");

}  // namespace

QString tenderKey(Tender tender)
{
    switch (tender) {
    case Tender::Cash:
        return QStringLiteral("cash");
    case Tender::Card:
        return QStringLiteral("card");
    case Tender::Debt:
        return QStringLiteral("debt");
    case Tender::Bonus:
        return QStringLiteral("bonus");
    }
    return {};
}

QString tenderLabel(Tender tender)
{
    switch (tender) {
    case Tender::Cash:
        return QStringLiteral("Наличными");
    case Tender::Card:
        return QStringLiteral("Карточкой");
    case Tender::Debt:
        return QStringLiteral("В долг");
    case Tender::Bonus:
        return QStringLiteral("Бонусами");
    }
    return {};
}

PaymentOpening paymentOpening(const CheckDoc& check, const AppState& app)
{
    PaymentOpening opening;
    opening.due = check.dueFor(app);
    opening.subtotal = check.subtotal();
    opening.discountPct = check.discountPctFor(app);
    opening.discount = check.discountAmountFor(app);
    opening.rent = check.rentAmountFor(app);
    // Without rent of at least 1 the label stays empty.
    if (opening.rent >= 1)
        opening.rentLabel = QStringLiteral("Аренда стола (") + check.rentDurationLabel(app.now()) + QStringLiteral(")");
    return opening;
}

bool saleChangedSince(const CheckDoc& opened, const CheckDoc& live)
{
    // Reads the client the same way as openCheckToMap, so attaching the record for an id already
    // set does not count as a change.
    const auto clientOf = [](const CheckDoc& check) {
        return check.client ? std::optional<qint64>(check.client->id) : check.clientId;
    };
    if (opened.lines.size() != live.lines.size() || clientOf(opened) != clientOf(live))
        return true;
    // Lines are compared by position, so swapping two lines counts as a change too.
    for (qsizetype i = 0; i < opened.lines.size(); ++i) {
        const CheckLine& a = opened.lines.at(i);
        const CheckLine& b = live.lines.at(i);
        if (a.lineId != b.lineId || a.product.id != b.product.id || a.product.price != b.product.price
            || a.qty != b.qty || a.modification != b.modification)
            return true;
    }
    return false;
}

PaymentModel::PaymentModel(qint64 due) : _due(due) {}

qint64 PaymentModel::tender(Tender tender) const
{
    return _amounts[indexOf(tender)];
}

// Tenders with a zero amount are included as well.
Tenders PaymentModel::tenders() const
{
    Tenders out;
    for (Tender t : kTenderOrder)
        out.insert(tenderKey(t), tender(t));
    return out;
}

qint64 PaymentModel::paid() const
{
    qint64 total = 0;
    // The sum stops at the limit instead of overflowing when amounts are huge.
    for (qint64 amount : _amounts)
        total = saturatingAdd(total, amount);
    return total;
}

qint64 PaymentModel::remaining() const
{
    // Clamped at zero, so overpaying leaves nothing remaining and shows up in change() instead.
    // With 1000 due and 1500 paid, remaining is 0 and change is 500.
    return clampAmount(_due - paid());
}

qint64 PaymentModel::change() const
{
    return clampAmount(paid() - _due);
}

qint64 PaymentModel::enteredNum() const
{
    if (_entered.isEmpty())
        return 0;
    const qsizetype comma = _entered.indexOf(kComma);
    const QStringView whole = comma < 0 ? QStringView(_entered) : QStringView(_entered).left(comma);
    qint64 value = digitsValue(whole);
    // Halves away from zero: the first decimal digit decides.
    if (comma >= 0 && comma + 1 < _entered.size() && _entered.at(comma + 1) >= u'5')
        ++value;
    return value;
}

QString PaymentModel::enteredDisplay() const
{
    if (_entered.isEmpty())
        return QStringLiteral("0");
    const qsizetype comma = _entered.indexOf(kComma);
    const QStringView whole = comma < 0 ? QStringView(_entered) : QStringView(_entered).left(comma);
    QString text = groupNum(digitsValue(whole));
    // The decimals are shown as typed, even a bare trailing comma, though enteredNum rounds them
    // away.
    if (comma >= 0)
        text += kComma + _entered.mid(comma + 1);
    return text;
}

qint64 PaymentModel::quickBase() const
{
    const qint64 left = remaining();
    // Once the check is covered, the suggestions are based on the full amount due again.
    return left >= 1 ? left : _due;
}

qint64 PaymentModel::quickRound() const
{
    const qint64 base = quickBase();
    if (base <= 0)
        return base;
    // Rounds up to the next multiple of 10000: 12345 gives 22344 / 10000 = 2, so 20000, while an
    // exact 20000 stays as it is.
    return (base + 9999) / 10000 * 10000;
}

QList<qint64> PaymentModel::quickAmounts() const
{
    const qint64 base = quickBase();
    QList<qint64> chips{base};
    // An exact multiple would give the same chip twice, so it is offered once.
    if (base > 0 && base % 10000 != 0)
        chips.append(quickRound());
    return chips;
}

void PaymentModel::key(const QString& key)
{
    if (key == QStringLiteral("⌫")) {
        // Chopping an empty text does nothing, so no check is needed.
        _entered.chop(1);
    } else if (key == kComma) {
        if (_entered.contains(kComma))
            return;
        // A leading comma becomes "0,", so the text has a digit before the comma.
        _entered = _entered.isEmpty() ? QStringLiteral("0,") : _entered + kComma;
    } else if (key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9') {
        // The comma does not count toward the limit, but digits after it do.
        if (digitCount(_entered) >= kMaxDigits)
            return;
        // A lone zero is replaced, so "0" then "5" gives "5", while "0," then "5" gives "0,5".
        _entered = _entered == QStringLiteral("0") ? key : _entered + key;
    }
}

void PaymentModel::setEntered(qint64 amount)
{
    _entered = QString::number(std::max<qint64>(amount, 0));
}

// Adds to the tender instead of replacing its amount, so pressing twice accumulates. The entry is
// cleared only on success; after a refusal it remains for another try.
PaymentModel::Assign PaymentModel::assign(Tender tender, const ClientBonus& client, qint64 bonusCap)
{
    const qint64 current = this->tender(tender);
    const qint64 left = remaining();
    const qint64 entered = enteredNum();
    // An empty or zero entry means "the whole rest".
    qint64 add = entered != 0 ? entered : left;
    // Only cash may exceed the rest, because only cash gives change. With 1000 open and 1500
    // entered, cash takes 1500 and card takes 1000.
    if (tender != Tender::Cash)
        add = std::min(add, left);
    if (tender == Tender::Bonus) {
        // The client is checked before the amount, so a missing client is reported even when
        // nothing is left to pay.
        if (!client || *client < 1)
            return Assign::NeedBonusClient;
        add = std::min(add, bonusCap);
    }
    if (tender == Tender::Debt && !client)
        return Assign::NeedDebtClient;
    // With nothing left the check is covered; with something left, the bonus cap must have reduced
    // the amount to nothing.
    if (add <= 0)
        return left != 0 ? Assign::Unavailable : Assign::AlreadyCovered;
    _amounts[indexOf(tender)] = current + add;
    _entered.clear();
    return Assign::Added;
}

void PaymentModel::clear(Tender tender)
{
    _amounts[indexOf(tender)] = 0;
}

QString PaymentModel::paymentLabel() const
{
    QStringList labels;
    for (Tender t : kTenderOrder)
        if (tender(t) > 0)
            labels.append(tenderLabel(t));
    return labels.isEmpty() ? QStringLiteral("—") : labels.join(QStringLiteral(" + "));
}

PaymentModel::Submit PaymentModel::submitCheck() const
{
    // Tested first, since zero paid would otherwise be reported as too little whenever something
    // is due.
    if (paid() == 0)
        return Submit::NothingPaid;
    if (paid() < _due)
        return Submit::TooLittle;
    return Submit::Ready;
}

QList<ReceiptPayLine> PaymentModel::payLines() const
{
    QList<ReceiptPayLine> lines;
    for (Tender t : kTenderOrder) {
        // Change is taken off the cash line, so the lines show what was kept. With 1000 due, 600
        // by card and 500 in cash, change is 100 and the cash line shows 400.
        const qint64 amount = t == Tender::Cash ? tender(t) - change() : tender(t);
        if (amount < 1)
            continue;
        lines.append({tenderLabel(t), groupNum(amount)});
    }
    return lines;
}

QString debtButtonText(qint64 debtAmount)
{
    if (debtAmount <= 0)
        return QStringLiteral("📒 В долг");
    return QStringLiteral("📒 Долг: ") + groupNum(debtAmount) + QStringLiteral("  ✕");
}

QString bonusButtonText(qint64 bonusAmount)
{
    if (bonusAmount <= 0)
        return QStringLiteral("💎 Бонусами");
    return QStringLiteral("💎 Бонусы: ") + groupNum(bonusAmount) + QStringLiteral("  ✕");
}

bool debtButtonDimmed(bool hasClient, qint64 debtAmount)
{
    // The button stays lit while a debt amount is set, even without a client, so that the amount
    // can still be seen as active.
    return !hasClient && debtAmount <= 0;
}

bool bonusButtonDimmed(const ClientBonus& client, qint64 bonusAmount)
{
    return !(client && *client >= 1) && bonusAmount <= 0;
}

QString bonusHint(const ClientBonus& client, qint64 bonusAmount, qint64 maxPayPct)
{
    if (!client)
        return QStringLiteral("Бонусы доступны при прикреплённом клиенте");
    // A bonus amount already assigned skips this message, so the hint then shows what remains of
    // the balance.
    if (*client < 1 && bonusAmount <= 0)
        return QStringLiteral("У клиента нет бонусов");
    // The assigned amount is subtracted first: a balance of 500 with 200 assigned shows 300. The
    // clamp prevents a negative figure.
    return QStringLiteral("Бонусы: доступно ") + groupNum(clampAmount(*client - bonusAmount)) +
           QStringLiteral(" · оплата до ") + QString::number(maxPayPct) + QStringLiteral("% чека");
}

namespace {

QString lineName(const CheckLine& line)
{
    QString name = line.product.name;
    if (line.modification)
        name += QStringLiteral(" (") + *line.modification + QStringLiteral(")");
    return name;
}

}  // namespace

ReceiptViewData buildSaleReceipt(const CheckDoc& check, const AppState& app, const std::optional<Employee>& cashier,
                                 const PaymentOpening& opening, const PaymentModel& model, const QDateTime& now)
{
    // PaymentOpening carries no service fee, so it is computed here from the check.
    const qint64 servicePct = check.serviceFeePctFor(app);
    const qint64 service = check.serviceAmountFor(app);

    ReceiptViewData view;
    // A reference into the view: the printable part is filled alongside and returned with it.
    ReceiptData& printed = view.printable;
    for (const CheckLine& line : check.lines) {
        view.lines.append({lineName(line),
                           QStringLiteral("×") + qty(line.qty) + QStringLiteral(" × ") + groupNum(line.product.price),
                           groupNum(line.total())});
        printed.lines.append({lineName(line), line.qty, line.product.price});
    }
    // Discount, rent and due come from the opening, not from a new calculation, so the receipt
    // shows the amounts the payment was made against even if time-based rent has grown since.
    view.discountPct = opening.discountPct;
    view.discount = opening.discount;
    view.service = service;
    if (servicePct >= 1)
        view.serviceLabel = QStringLiteral("Обслуживание ") + QString::number(servicePct) + QStringLiteral("%");
    view.rentLabel = opening.rentLabel;
    view.rent = opening.rent;
    view.due = opening.due;
    // The screen lists each tender with its amount, while the printed part below gets the joined
    // tender names.
    view.payLines = model.payLines();
    view.change = model.change();
    view.cashierName = cashier ? cashier->name : QString();
    if (check.client)
        view.clientName = check.client->name;
    view.opened = check.openedAt.toString(QStringLiteral("HH:mm"));
    view.closed = now.toString(QStringLiteral("HH:mm"));

    printed.cafeName = app.cafeInfo.value(QStringLiteral("name")).toString();
    const QVariant address = app.cafeInfo.value(QStringLiteral("address"));
    if (address.isValid() && !address.isNull())
        printed.address = address.toString();
    // On paper a missing cashier gets a general word; on screen the name stays empty.
    printed.cashier = cashier ? cashier->name : QStringLiteral("Кассир");
    printed.dateText = now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    printed.subtotal = opening.subtotal;
    if (opening.discountPct >= 1)
        printed.discountLabel = QStringLiteral("Скидка ") + QString::number(opening.discountPct) + QStringLiteral("%");
    printed.discount = opening.discount;
    printed.serviceLabel = view.serviceLabel;
    printed.service = service;
    printed.rentLabel = opening.rentLabel;
    printed.rent = opening.rent;
    printed.total = opening.due;
    printed.payment = model.paymentLabel();
    printed.footer = QStringLiteral("Рахмат! Спасибо!");
    return view;
}

// Sets the number in both the screen and the printed part, which must agree: 15 becomes 15 and
// "№15". buildSaleReceipt leaves both unset.
void withReceiptNumber(ReceiptViewData& data, qint64 number)
{
    data.number = number;
    data.printable.number = QStringLiteral("№") + QString::number(number);
}
