#pragma once

// The rules the marketing screen shows, without windows: which clients the list holds, the
// client card's figures, the group labels, the readers of the loyalty and group fields, and the
// promotion editor's draft with the summary it stores.

#include "app/models.h"
#include "app/screens/shared/number_field_checks.h"

#include <QRgb>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// --- Clients --------------------------------------------------------------------------------

// Whether a client is listed: the trimmed search, ignoring case, is in its name or in its phone as
// stored (a plain substring), and the group filter is "all" or exactly the client's group.
bool clientPassesFilter(const Client& client, const QString& search, const QString& groupFilter);

// Whether a birthday written "дд.мм[.гггг]" falls in `month` (1 to 12); other texts never do.
bool isBirthdayInMonth(const std::optional<QString>& birthday, int month);

// The percent of the first group of that name; 0 when none has it.
qint64 groupPercentByName(const QList<ClientGroup>& groups, const QString& name);

struct BadgeColours {
    QRgb text;
    QRgb background;
};
// The badge colours of a client's group text: VIP terracotta, Постоянные green, others grey.
BadgeColours groupBadgeColours(const QString& group);

// The amount a client spent as the list row shows it: "1 250 000 сум".
QString clientSpentText(qint64 totalSpent);

// The text of the delete confirmation; a client who owes money is told with the amount.
QString deleteClientText(const Client& client);

// --- Client groups --------------------------------------------------------------------------

// "Скидочная" for the types "скидочная" and "disc", "Бонусная" for any other.
QString groupKindLabel(const QString& type);
// Whether the group sheet starts with "Бонусная" chosen ("бонусная" or "bonus").
bool groupTypeIsBonus(const QString& type);

// --- Loyalty --------------------------------------------------------------------------------

// What the bonus card read from its three fields: earn and maximum payment are whole percents,
// the welcome bonus an amount of sum ("1 500"); none of them may be blank.
struct LoyaltyInput {
    FieldNumber earnPct;
    FieldNumber maxPayPct;
    FieldNumber welcome;
    bool ok() const { return earnPct.ok() && maxPayPct.ok() && welcome.ok(); }
};
LoyaltyInput readLoyaltyFields(const QString& earn, const QString& maxPay, const QString& welcome);

// --- Promotions -----------------------------------------------------------------------------

inline const QStringList kWeekdays = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                      QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                      QStringLiteral("Вс")};

// The promotion editor's state while it is open.
struct PromoDraft {
    std::optional<QVariant> id;  // the stored promotion's id as stored; none for a new one
    QString name;
    QString from = QStringLiteral("2026-07-01");
    QString to = QStringLiteral("2026-07-31");
    QStringList days = kWeekdays.mid(0, 5);
    QString tFrom = QStringLiteral("15:00");
    QString tTo = QStringLiteral("18:00");
    QString cond = QStringLiteral("items");  // or "sum"
    QString condItems;
    QString condSum;
    QString res = QStringLiteral("disc");  // "bonus", "gift"
    QString resPct = QStringLiteral("10");
    QString resGift;
    bool bonusOn = false;
    bool active = true;
    bool err = false;
    // The errors under the amount and the percent from the last "Сохранить".
    QString condSumError;
    QString resPctError;
    // The stored summary, and whether a field it is built from was changed since opening.
    QString storedCondition;
    bool conditionEdited = false;
};

// The draft of a stored promotion record.
PromoDraft promoDraftFrom(const QVariantMap& record);
// Adds the day at the end, or takes it out when it is there.
void toggleWeekday(QStringList& days, const QString& day);
// "Ежедневно" for seven days, "Пн-Пт" for the five working days, else the days joined by "-".
QString promoDaysText(const QStringList& days);
// The condition summary of the draft's fields; a stored promotion saved without a change of
// them keeps its summary.
QString promoSummary(const PromoDraft& draft);
// Checks the amount of the chosen "sum" condition and the percent of the chosen discount (both
// may stay blank) and marks the draft; true when both are fine.
bool checkPromoNumbers(PromoDraft& draft);
// The record the editor stores (without its id).
QVariantMap promoRecord(const PromoDraft& draft);
// The position of the promotion with that id; -1 when it is gone.
int promotionIndexById(const QList<QVariantMap>& promotions, const QVariant& id);
