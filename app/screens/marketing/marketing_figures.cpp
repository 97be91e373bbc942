/*
 * Turns client, group and promotion records and typed texts into the labels, checks and records of
 * the marketing tabs, with no widgets and no state of its own. A promotion passes through several
 * of these functions: promoDraftFrom opens the stored record as a draft, toggleWeekday changes its
 * day list, checkPromoNumbers marks the numbers that are refused, and promoRecord turns the draft
 * back into a record, taking the condition text from promoSummary. promoRecord checks nothing
 * itself, so checkPromoNumbers has to run before it.
 */
#include "app/screens/marketing/marketing_figures.h"

#include "app/register/client_tab_figures.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/utils/number_readers.h"

bool clientPassesFilter(const Client& client, const QString& search, const QString& groupFilter)
{
    const QString q = search.trimmed().toLower();
    const bool textPasses = q.isEmpty() || client.name.toLower().contains(q) || client.phone.contains(q);
    const bool groupPasses = groupFilter == QStringLiteral("all") || client.group == groupFilter;
    return textPasses && groupPasses;
}

bool isBirthdayInMonth(const std::optional<QString>& birthday, int month)
{
    if (!birthday || birthday->isEmpty())
        return false;
    const QStringList parts = birthday->split(QLatin1Char('.'));
    // "05.03.1990" gives the parts "05", "03" and "1990", and "03" reads as 3. A text without a
    // dot has one part, so this check keeps at(1) in range.
    if (parts.size() < 2)
        return false;
    bool ok = false;
    const int value = parts.at(1).toInt(&ok);
    return ok && value == month;
}

qint64 groupPercentByName(const QList<ClientGroup>& groups, const QString& name)
{
    // A temporary client carrying only the group name lets groupDiscountOf do the lookup, so the
    // percent follows one rule in both places.
    Client member;
    member.group = name;
    return groupDiscountOf(groups, member);
}

BadgeColours groupBadgeColours(const QString& group)
{
    if (group == QStringLiteral("VIP"))
        return {AppTheme::accentText, AppTheme::accentTint};
    if (group == QStringLiteral("Постоянные"))
        return {AppTheme::success, AppTheme::successBg};
    return {AppTheme::muted, AppTheme::tile};
}

QString clientSpentText(qint64 totalSpent)
{
    return groupNum(totalSpent) + QStringLiteral(" сум");
}

QString deleteClientText(const Client& client)
{
    QString text = QStringLiteral("«") + client.name + QStringLiteral("» и его бонусы будут удалены. Действие необратимо.");
    if (client.debt > 0)
        text += QStringLiteral(" Клиент должен ") + sum(client.debt) + QStringLiteral(": долг будет списан.");
    return text;
}

QString groupKindLabel(const QString& type)
{
    return type == QStringLiteral("скидочная") || type == QStringLiteral("disc") ? QStringLiteral("Скидочная")
                                                                                 : QStringLiteral("Бонусная");
}

bool groupTypeIsBonus(const QString& type)
{
    return type == QStringLiteral("бонусная") || type == QStringLiteral("bonus");
}

LoyaltyInput readLoyaltyFields(const QString& earn, const QString& maxPay, const QString& welcome)
{
    // The braces fill LoyaltyInput by position: earn, maximum payment, welcome bonus. The members
    // share one type, so swapping two would still compile.
    return {checkPercentField(earn, BlankField::Refused), checkPercentField(maxPay, BlankField::Refused),
            checkAmountField(welcome, BlankField::Refused)};
}

PromoDraft promoDraftFrom(const QVariantMap& record)
{
    PromoDraft draft;
    draft.id = record.value(QStringLiteral("id"));
    draft.name = record.value(QStringLiteral("name")).toString();
    const QString from = record.value(QStringLiteral("dateStart")).toString();
    const QString to = record.value(QStringLiteral("dateEnd")).toString();
    // An empty date leaves the draft's default in place.
    if (!from.isEmpty())
        draft.from = from;
    if (!to.isEmpty())
        draft.to = to;
    // Only the finished condition text is read, so the days, hours and condition kind stay at the
    // draft's defaults.
    draft.storedCondition = record.value(QStringLiteral("condition")).toString();
    draft.condItems = draft.storedCondition;
    draft.active = record.value(QStringLiteral("active")).toBool();
    return draft;
}

void toggleWeekday(QStringList& days, const QString& day)
{
    if (days.contains(day))
        days.removeAll(day);
    else
        days.append(day);
}

QString promoDaysText(const QStringList& days)
{
    // Counting is enough here as long as no day is listed twice, which toggleWeekday ensures. The
    // five-day case below must look at the names too, since five days may include Сб or Вс.
    if (days.size() == 7)
        return QStringLiteral("Ежедневно");
    if (days.size() == 5) {
        bool working = true;
        for (const QString& day : kWeekdays.mid(0, 5))
            working = working && days.contains(day);
        if (working)
            return QStringLiteral("Пн-Пт");
    }
    return days.join(QLatin1Char('-'));
}

QString promoSummary(const PromoDraft& draft)
{
    if (draft.id && !draft.conditionEdited)
        return draft.storedCondition;
    const QString daysText = promoDaysText(draft.days);
    const QString hours = daysText + QStringLiteral(" с ") + draft.tFrom + QStringLiteral(" до ") + draft.tTo;
    // With "sum" chosen, "50 000" typed and the default days this gives "Чек от 50 000 сум ·
    // Пн-Пт"; with the amount blank, "Пн-Пт с 15:00 до 18:00".
    if (draft.cond == QStringLiteral("sum")) {
        const QString amount = draft.condSum.trimmed();
        return amount.isEmpty() ? hours : QStringLiteral("Чек от ") + amount + QStringLiteral(" сум · ") + daysText;
    }
    const QString items = draft.condItems.trimmed();
    return items.isEmpty() ? hours : items + QStringLiteral(" · ") + daysText;
}

bool checkPromoNumbers(PromoDraft& draft)
{
    // A field hidden by the other choice is neither used nor checked.
    draft.condSumError =
        draft.cond == QStringLiteral("sum") ? checkAmountField(draft.condSum, BlankField::Allowed).error : QString();
    // Both errors are written anew on every call, and this check runs even when the first one
    // fails, so one save marks both fields and clears old errors.
    draft.resPctError =
        draft.res == QStringLiteral("disc") ? checkPercentField(draft.resPct, BlankField::Allowed).error : QString();
    return draft.condSumError.isEmpty() && draft.resPctError.isEmpty();
}

QVariantMap promoRecord(const PromoDraft& draft)
{
    return {{QStringLiteral("name"), draft.name.trimmed()},
            {QStringLiteral("dateStart"), draft.from},
            {QStringLiteral("dateEnd"), draft.to},
            {QStringLiteral("condition"), promoSummary(draft)},
            {QStringLiteral("active"), draft.active}};
}

int promotionIndexById(const QList<QVariantMap>& promotions, const QVariant& id)
{
    for (int i = 0; i < promotions.size(); ++i)
        if (promotions.at(i).value(QStringLiteral("id")) == id)
            return i;
    return -1;
}
