/*
 * Derives the texts, groups, totals and colours that the finance tabs display, without keeping
 * state between calls. transactionRows filters the transactions, titles each through groupTitle
 * and flattens the day groups into rows that refer back to the given list by position. Signed
 * figures pass through magnitude first and get their sign afterwards, with a Tone that toneColor
 * turns into a theme colour. For transactions the type decides sign and total; for net figures the
 * value does.
 */
#include "app/screens/finance/finance_figures.h"

#include "app/theme.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"

#include <QHash>
#include <limits>

namespace finance {

namespace {

// The typographic minus U+2212, not the ASCII hyphen.
const QString kMinus = QStringLiteral("\u2212");

bool passes(const QString& value, const QString& filter)
{
    return filter == kAll || value == filter;
}

QString dayMonth(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM"));
}

}  // namespace

const QStringList& tabLabels()
{
    static const QStringList labels{QStringLiteral("Транзакции"), QStringLiteral("Счета"),
                                    QStringLiteral("Кассовые смены"), QStringLiteral("P&L"),
                                    QStringLiteral("Категории"), QStringLiteral("Cash flow"),
                                    QStringLiteral("Зарплата")};
    return labels;
}

QString emojiFor(const QString& category)
{
    static const QHash<QString, QString> exact{
        {QStringLiteral("Продажи"), QStringLiteral("💰")},
        {QStringLiteral("Продукты"), QStringLiteral("🥕")},
        {QStringLiteral("Аренда"), QStringLiteral("🏠")},
        {QStringLiteral("Зарплата"), QStringLiteral("👥")},
        {QStringLiteral("Коммунальные"), QStringLiteral("💡")},
        {QStringLiteral("Коммунальные платежи"), QStringLiteral("💡")},
        {QStringLiteral("Маркетинг"), QStringLiteral("📣")},
        {QStringLiteral("Прочее"), QStringLiteral("📎")},
        {kTransferCategory, QStringLiteral("⇄")},
    };
    // The exact table goes first so that a listed name is never caught by a fragment. Among the
    // fragments "доход" and "смен" win over "Поставк"; "Доход" with a capital matches none and
    // ends at "📎".
    if (const auto found = exact.constFind(category); found != exact.constEnd())
        return *found;
    if (category.contains(QStringLiteral("доход")) || category.contains(QStringLiteral("смен")))
        return QStringLiteral("💰");
    if (category.contains(QStringLiteral("Поставк")))
        return QStringLiteral("🥕");
    return QStringLiteral("📎");
}

QString accountEmoji(const Account& account)
{
    // Tested before the type, so a safe of type "Наличные" gets "🔐" and not "💵".
    if (account.name.contains(QStringLiteral("Сейф")))
        return QStringLiteral("🔐");
    if (account.type == QStringLiteral("Наличные") || account.name.contains(QStringLiteral("ящик"))
        || account.name.contains(QStringLiteral("Денежн")))
        return QStringLiteral("💵");
    return QStringLiteral("🏦");
}

std::optional<QDate> bookingDay(const TxItem& tx)
{
    // A missing time and an invalid one are treated alike; groupTitle then falls back to the date
    // text.
    if (!tx.createdAt || !tx.createdAt->isValid())
        return std::nullopt;
    // The conversion must come before the date is taken: 22:30 UTC is already the next day at
    // UTC+3.
    return tx.createdAt->toLocalTime().date();
}

QString groupTitle(const TxItem& tx, const QDate& today)
{
    const std::optional<QDate> day = bookingDay(tx);
    if (!day)
        return groupTitleOfText(tx.date, today);
    if (*day == today)
        return QStringLiteral("Сегодня");
    // Compared as whole dates, ahead of the year check: on 1 January, 31 December is "Вчера"
    // although its year differs.
    if (*day == today.addDays(-1))
        return QStringLiteral("Вчера");
    return day->year() == today.year() ? dayMonth(*day) : day->toString(QStringLiteral("dd.MM.yyyy"));
}

QString groupTitleOfText(const QString& dateText, const QDate& today)
{
    // Keeps what stands before the first space: "05.03 14:20" gives "05.03", which splits into day
    // 5 and month 3. A word without a dot is returned as it is, and an empty text gives an empty
    // title.
    const QString word = dateText.trimmed().section(QLatin1Char(' '), 0, 0);
    const QStringList parts = word.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return word;
    bool dayRead = false;
    bool monthRead = false;
    const int day = parts.at(0).toInt(&dayRead);
    const int month = parts.at(1).toInt(&monthRead);
    if (!dayRead || !monthRead)
        return word;
    // The text has no year: a day and month equal to today's or yesterday's count as those.
    if (day == today.day() && month == today.month())
        return QStringLiteral("Сегодня");
    // Stepping back through QDate handles month ends: on 1 March it gives the last day of
    // February.
    const QDate yesterday = today.addDays(-1);
    if (day == yesterday.day() && month == yesterday.month())
        return QStringLiteral("Вчера");
    return word;
}

qint64 TxTotals::net() const
{
    return saturatingSub(income, expense);
}

// The type field decides where an amount goes and its sign is ignored, so an expense of -500 or of
// 500 adds 500 to expense. Other types are skipped.
TxTotals transactionTotals(const QList<TxItem>& transactions)
{
    TxTotals totals;
    for (const TxItem& tx : transactions) {
        if (tx.type == kIncome)
            totals.income = saturatingAdd(totals.income, magnitude(tx.amount));
        else if (tx.type == kExpense)
            totals.expense = saturatingAdd(totals.expense, magnitude(tx.amount));
    }
    return totals;
}

QStringList categoryOptions(const QStringList& financeCategories)
{
    return QStringList{kAll} + financeCategories;
}

QStringList accountOptions(const QList<Account>& accounts)
{
    QStringList options{kAll};
    for (const Account& account : accounts)
        options.append(account.name);
    return options;
}

QString effectiveFilter(const QString& value, const QStringList& options)
{
    // A chosen account or category that has left the options would otherwise filter out every row.
    return options.contains(value) ? value : kAll;
}

// Works in two passes: the first collects positions per day title, the second writes them out as
// rows. Transactions with the same title share one group even when others stand between them in
// the list.
QList<TxListRow> transactionRows(const QList<TxItem>& transactions, const QString& categoryFilter,
                                 const QString& accountFilter, const QDate& today)
{
    // Days in the order they first appear; each keeps the positions of its transactions.
    QStringList days;
    // A hash has no useful order, so `days` remembers the order in which the titles appeared.
    QHash<QString, QList<int>> members;
    for (int i = 0; i < transactions.size(); ++i) {
        const TxItem& tx = transactions.at(i);
        if (!passes(tx.category, categoryFilter) || !passes(tx.account, accountFilter))
            continue;
        const QString title = groupTitle(tx, today);
        auto found = members.find(title);
        if (found == members.end()) {
            days.append(title);
            found = members.insert(title, {});
        }
        // Stores the position in the unfiltered list, which is what TxListRow::index must hold for
        // the caller to find the transaction.
        found->append(i);
    }
    QList<TxListRow> rows;
    // An upper bound that spares regrowth: 10 transactions over 3 days reserve 18 places and use
    // at most 14.
    rows.reserve(transactions.size() + days.size() * 2 + 2);
    for (const QString& day : days) {
        rows.append({TxListRow::Kind::Header, day.toUpper(), -1, false, false});
        const QList<int>& indexes = members.value(day);
        // A day with a single transaction gets both flags, as k is 0 and also the last index.
        for (int k = 0; k < indexes.size(); ++k)
            rows.append({TxListRow::Kind::Transaction, QString(), indexes.at(k), k == 0, k == indexes.size() - 1});
    }
    if (days.isEmpty())
        rows.append({TxListRow::Kind::Empty, QStringLiteral("По выбранным фильтрам транзакций нет"), -1, false, false});
    // Carries only the caption; the sums are not part of the row.
    rows.append({TxListRow::Kind::Total, QStringLiteral("ИТОГО ЗА ПЕРИОД"), -1, false, false});
    return rows;
}

QRgb toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Income:
        return AppTheme::success;
    case Tone::Outflow:
        return AppTheme::danger;
    case Tone::Neutral:
        return AppTheme::muted;
    case Tone::Plain:
        // Plain leaves the switch for the ink colour below, which also serves a value outside the
        // enumeration.
        break;
    }
    return AppTheme::ink;
}

ToneText txAmount(const TxItem& tx)
{
    // The stored sign is dropped and the type supplies a new one, so an expense held as -500 does
    // not show two minuses.
    const QString figure = groupNum(magnitude(tx.amount));
    if (tx.type == kExpense)
        return {kMinus + figure, Tone::Outflow};
    if (tx.type == kTransfer)
        return {QStringLiteral("⇄ ") + figure, Tone::Neutral};
    return {QStringLiteral("+") + figure, Tone::Income};
}

QString txTitle(const TxItem& tx)
{
    return tx.comment.isEmpty() ? tx.category : tx.comment;
}

QString txSubtitle(const TxItem& tx)
{
    return tx.category + QStringLiteral(" · ") + tx.account;
}

ToneText signedNet(qint64 value)
{
    if (value < 0)
        return {kMinus + groupNum(magnitude(value)), Tone::Outflow};
    return {QStringLiteral("+") + groupNum(value), Tone::Income};
}

QString outflowTotal(qint64 total)
{
    // Accepts a total of either sign: 500 and -500 both give "−500".
    return total == 0 ? groupNum(total) : kMinus + groupNum(magnitude(total));
}

qint64 magnitude(qint64 value)
{
    // The most negative qint64 has no positive counterpart and negating it would be undefined
    // behaviour, so the result is the largest value, one short of the true magnitude.
    if (value == std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::max();
    return value < 0 ? -value : value;
}

std::optional<qint64> readTxAmount(const QString& text)
{
    const TypedNumber amount = readNumberField(text, {.caption = QStringLiteral("Сумма")});
    // isNumber is checked first, so `whole` is used only after a successful read. Zero is rejected
    // along with negatives; kLargestSafeInteger itself still passes.
    if (!amount.isNumber() || amount.whole <= 0 || amount.whole > kLargestSafeInteger)
        return std::nullopt;
    return amount.whole;
}

}  // namespace finance
