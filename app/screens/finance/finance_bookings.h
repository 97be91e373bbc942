#pragma once

// What the finance screen's sheets book, free of widgets: an expense, an income or a transfer
// between two accounts, and a new account. Each checks its input in a fixed order and answers
// what the sheet says: a refusal keeps the sheet open, a booking closes it.

#include <QString>
#include <QStringList>

class AppState;

namespace finance {

struct TxDraft {
    QString type;         // "расход", "доход" or "перевод"
    QString amountText;
    QString comment;
    QString source;       // the account ("Счёт", or "Со счёта" of a transfer)
    QString destination;  // "На счёт" of a transfer
    QString category;
};

struct BookingOutcome {
    enum class Kind {
        Booked,
        BadAmount,  // the amount field turns red
        Refused,
        Ignored,    // nothing to do, nothing said
    };
    Kind kind = Kind::Booked;
    QString message;
    bool booked() const { return kind == Kind::Booked; }
};

// Books the draft with the state's clock: a transfer moves the amount from one account to the
// other (one transaction on the source account, both balances by increments); an expense or an
// income goes through AppState::addTransaction. An account that no longer exists is refused.
BookingOutcome bookTransaction(AppState& app, const TxDraft& draft);

// The account types offered, in order.
const QStringList& accountTypes();

// Adds an account with a balance of 0 under the trimmed name. A blank name is ignored; a name
// that another account already has is refused, as bookings find their account by name.
BookingOutcome addAccount(AppState& app, const QString& name, const QString& type);

}  // namespace finance
