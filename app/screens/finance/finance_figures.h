#pragma once

// The figures of the finance screen's transactions tab and the texts its tabs share, free of
// widgets: category and account emoji, the day groups of the list, the income and expense
// totals, the filters, the signed amounts, and the reading of a typed amount. "Today" always
// comes from the caller, so a test fixes it.

#include "app/models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

namespace finance {

// The value of a filter that lets everything through.
inline const QString kAll = QStringLiteral("all");

inline const QString kExpense = QStringLiteral("расход");
inline const QString kIncome = QStringLiteral("доход");
inline const QString kTransfer = QStringLiteral("перевод");
inline const QString kTransferCategory = QStringLiteral("Перевод");

// The chip labels of the screen's tabs, in order.
const QStringList& tabLabels();

// The emoji of a finance category: the exact names first, then the fragments "доход", "смен"
// and "Поставк" (case-sensitive), else "📎".
QString emojiFor(const QString& category);

// The emoji of a money account: a safe ("Сейф"), cash ("Наличные", "ящик", "Денежн") or a bank.
QString accountEmoji(const Account& account);

// The calendar day a booking belongs to: the local day of its stored creation time; none when
// the record has only its date text.
std::optional<QDate> bookingDay(const TxItem& tx);

// The title of the day group of a transaction: "Сегодня", "Вчера", else the day and month
// ("05.03"), with the year for a day of another year ("05.03.2025"). A record without a creation
// time is read from its date text (day and month, no year): its first word when that does not
// read as a day and month.
QString groupTitle(const TxItem& tx, const QDate& today);
QString groupTitleOfText(const QString& dateText, const QDate& today);

// Incomes and expenses counted by their magnitude; transfers count in neither.
struct TxTotals {
    qint64 income = 0;
    qint64 expense = 0;
    qint64 net() const;
};
TxTotals transactionTotals(const QList<TxItem>& transactions);

// The options of the two filters: "all" first, then the categories or the account names.
QStringList categoryOptions(const QStringList& financeCategories);
QStringList accountOptions(const QList<Account>& accounts);
// The filter value still in force: the value when it is an option, else "all".
QString effectiveFilter(const QString& value, const QStringList& options);

// One line of the transactions list: a day header, a transaction, the empty notice, or the
// closing total.
struct TxListRow {
    enum class Kind { Header, Transaction, Empty, Total };
    Kind kind = Kind::Transaction;
    QString title;        // header: the day title in capitals
    int index = -1;       // transaction: its position in the list given
    bool first = false;   // transaction: the first of its day's card
    bool last = false;    // transaction: the last of its day's card
};

// The list under the filters: the transactions that pass both filters, grouped by day in the
// order the days first appear (rows keep the list order inside a day), the empty notice when
// none passes, and always the total last.
QList<TxListRow> transactionRows(const QList<TxItem>& transactions, const QString& categoryFilter,
                                 const QString& accountFilter, const QDate& today);

// How a figure is coloured.
enum class Tone { Plain, Income, Outflow, Neutral };
QRgb toneColor(Tone tone);

struct ToneText {
    QString text;
    Tone tone = Tone::Plain;
};

// The amount of a transaction row: "−500" red for an expense, "⇄ 500" grey for a transfer,
// "+500" green for anything else.
ToneText txAmount(const TxItem& tx);
// The row's title (the comment, or the category when there is none) and its second line
// ("category · account").
QString txTitle(const TxItem& tx);
QString txSubtitle(const TxItem& tx);

// A net figure: "+" and the grouped value in green for 0 and above, "−" and the grouped
// magnitude in red below.
ToneText signedNet(qint64 value);

// A total of money paid out: "−" and the grouped total, and a plain "0" when nothing went out
// (no minus before a zero).
QString outflowTotal(qint64 total);

// A magnitude that never overflows (the most negative number gives the largest).
qint64 magnitude(qint64 value);

// The amount typed into the add-transaction sheet, read as every form reads a sum (grouped digits
// allowed): a whole number above 0 that every register holds exactly; none for anything else
// (empty, letters, a fraction, a minus sign).
std::optional<qint64> readTxAmount(const QString& text);

}  // namespace finance
