/*
 * Turns what the sheets collected into changes of AppState and reports the result as a
 * BookingOutcome. Input is checked before anything is written, and a refusal text from AppState is
 * passed on unchanged as the outcome's message. Transfers branch off early to addTransfer, while
 * expenses and incomes are built here as one signed TxItem.
 */
#include "app/screens/finance/finance_bookings.h"

#include "app/screens/finance/finance_figures.h"
#include "app/state/app_state.h"

namespace finance {

namespace {

// Matches the exact text, case included. The pointer refers into app.accounts and must not be kept
// across a change of that list.
Account* accountNamed(AppState& app, const QString& name)
{
    for (Account& account : app.accounts)
        if (account.name == name)
            return &account;
    return nullptr;
}

BookingOutcome refused(const QString& message)
{
    return {BookingOutcome::Kind::Refused, message};
}

BookingOutcome transfer(AppState& app, const TxDraft& draft, qint64 amount)
{
    // A returned text means refusal; an empty optional means the transfer was made.
    if (const std::optional<QString> refusal = app.addTransfer(draft.source, draft.destination, amount, draft.comment))
        return refused(*refusal);
    return {BookingOutcome::Kind::Booked, QStringLiteral("Перевод выполнен — балансы обновлены")};
}

}  // namespace

BookingOutcome bookTransaction(AppState& app, const TxDraft& draft)
{
    const std::optional<qint64> amount = readTxAmount(draft.amountText);
    if (!amount)
        return {BookingOutcome::Kind::BadAmount, QStringLiteral("Введите сумму")};
    // The amount has already been checked, so a transfer with both a bad amount and equal accounts
    // answers BadAmount.
    if (draft.type == kTransfer) {
        if (draft.source == draft.destination)
            return refused(QStringLiteral("Выберите два разных счёта"));
        return transfer(app, draft, *amount);
    }
    TxItem tx;
    tx.id = app.newTxId();
    tx.date = shortDateTime(app.now());
    // Any type other than income is booked as an expense.
    tx.type = draft.type == kIncome ? kIncome : kExpense;
    tx.category = draft.category;
    tx.comment = draft.comment;
    // The sign carries the direction: a typed 500 is stored as -500 for an expense. readTxAmount
    // returns only values above 0, so the negation cannot overflow.
    tx.amount = tx.type == kExpense ? -*amount : *amount;
    tx.account = draft.source;
    if (const std::optional<QString> refusal = app.addTransaction(tx))
        return refused(*refusal);
    return {BookingOutcome::Kind::Booked, QStringLiteral("Транзакция добавлена")};
}

const QStringList& accountTypes()
{
    static const QStringList types{QStringLiteral("Наличные"), QStringLiteral("Безналичный счет")};
    return types;
}

BookingOutcome addAccount(AppState& app, const QString& name, const QString& type)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {BookingOutcome::Kind::Ignored, {}};
    // Compares the trimmed name, so added spaces do not make a name new.
    if (accountNamed(app, trimmed))
        return refused(QStringLiteral("Счёт «%1» уже есть — выберите другое название").arg(trimmed));
    Account account;
    account.id = app.newAccountId();
    account.name = trimmed;
    // A type that is not on offer falls back to the first one, "Наличные".
    account.type = accountTypes().contains(type) ? type : accountTypes().first();
    account.balance = 0;
    app.addAccount(account);
    return {BookingOutcome::Kind::Booked, QStringLiteral("Счёт добавлен")};
}

}  // namespace finance
