// The marketing screen's rules without a window: the client filter, birthdays, badges and the
// delete text, group labels and percents, the loyalty fields, and the promotion summary; and the
// client form's save rules.
#include "app/screens/marketing/exclusions_tab.h"
#include "app/screens/marketing/marketing_figures.h"
#include "app/screens/shared/client_form.h"
#include "app/theme.h"
#include "app/utils/format.h"

#include <gtest/gtest.h>

namespace {

// Runs the marketing screen's plain functions on fixed inputs and compares exact results, without
// a widget or an application state. The tests mostly loop over tables in which a row holds the
// input and the expected result, and the input is streamed into the failure message so that the
// failing row can be told apart. Tests share nothing but this small builder, so they can run in
// any order. Inside a test the order can matter: weekdays are toggled twice, a promotion draft is
// edited after its first save, and the client made from the form is the one edited later.
Client client(qint64 id, const QString& name, const QString& phone, const QString& group)
{
    Client c;
    c.id = id;
    c.name = name;
    c.phone = phone;
    c.group = group;
    return c;
}

TEST(ClientListFilter, TrimmedCaseFreeNameOrStoredPhoneAndExactGroup)
{
    // The third client carries "vip" in small letters and a phone that is a bare prefix with a
    // dash, so the rows below can tell an exact group match from a case-free one and still find
    // that client by "+998".
    const QList<Client> clients = {client(1, QStringLiteral("Иван Петров"), QStringLiteral("+998 90 123-45-67"), QStringLiteral("VIP")),
                                   client(2, QStringLiteral("Анна"), QStringLiteral("+998 91 555-00-11"), QStringLiteral("Постоянные")),
                                   client(3, QStringLiteral("Bobur"), QStringLiteral("+998 —"), QStringLiteral("vip"))};
    // The group text "all" switches the group check off. Search text is trimmed and matched as a
    // case-free part of the name or phone: "  ИВ " finds Иван, and "90 12" is found inside "+998
    // 90 123-45-67". Search and group must both pass, so "анна" with VIP gives nothing.
    const struct {
        QString search;
        QString group;
        QList<qint64> ids;
    } cases[] = {
        {QString(), QStringLiteral("all"), {1, 2, 3}},
        {QStringLiteral("  ИВ "), QStringLiteral("all"), {1}},
        {QStringLiteral("90 12"), QStringLiteral("all"), {1}},
        {QStringLiteral("901"), QStringLiteral("all"), {}},          // the stored spacing counts
        {QStringLiteral("+998"), QStringLiteral("all"), {1, 2, 3}},
        {QString(), QStringLiteral("VIP"), {1}},                     // exact group text
        {QStringLiteral("анна"), QStringLiteral("VIP"), {}},
        {QString(), QStringLiteral("Удалённая"), {}},
        {QStringLiteral("bob"), QStringLiteral("all"), {3}},
    };
    for (const auto& c : cases) {
        QList<qint64> ids;
        for (const Client& each : clients)
            if (clientPassesFilter(each, c.search, c.group))
                ids.append(each.id);
        EXPECT_EQ(ids, c.ids) << c.search.toStdString() << " / " << c.group.toStdString();
    }
}

TEST(ClientCardFigures, BirthdayMonthOnlyForDayDotMonth)
{
    // The month is taken from the second dot-separated part, and the year may be missing.
    // "3-7-1985" has no dots, "1985" has no second part and the month in "01.xx.1990" is not a
    // number, so they stay unmarked instead of failing. A one-digit day as in "1.12.2000" is
    // accepted.
    const struct {
        // An empty text and a missing value are separate cases here, and both must count as no
        // birthday.
        std::optional<QString> birthday;
        int month;
        bool marked;
    } cases[] = {
        {QStringLiteral("03.07.1985"), 7, true},
        {QStringLiteral("15.07"), 7, true},
        {QStringLiteral("03.07.1985"), 8, false},
        {QStringLiteral("3-7-1985"), 7, false},
        {QStringLiteral("1985"), 7, false},
        {QStringLiteral("01.xx.1990"), 7, false},
        {QString(), 7, false},
        {std::nullopt, 7, false},
        {QStringLiteral("1.12.2000"), 12, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBirthdayInMonth(c.birthday, c.month), c.marked) << c.birthday.value_or("none").toStdString();
}

TEST(ClientCardFigures, GroupPercentBadgeSpentAndDeleteText)
{
    // Two groups share the name VIP, with 10 and 20 percent. The lookup goes by name and the first
    // match wins, so 10 is expected and the order of the list matters.
    const QList<ClientGroup> groups = {{1, QStringLiteral("Новые клиенты"), QStringLiteral("скидочная"), 0},
                                       {2, QStringLiteral("Постоянные"), QStringLiteral("скидочная"), 5},
                                       {3, QStringLiteral("VIP"), QStringLiteral("бонусная"), 10},
                                       {4, QStringLiteral("VIP"), QStringLiteral("скидочная"), 20}};
    EXPECT_EQ(groupPercentByName(groups, QStringLiteral("VIP")), 10);
    // A client may name a group that is not in the list; the result is then 0, meaning no
    // discount.
    EXPECT_EQ(groupPercentByName(groups, QStringLiteral("Нет такой")), 0);
    EXPECT_EQ(groupBadgeColours(QStringLiteral("VIP")).text, 0xFFC96442u);
    EXPECT_EQ(groupBadgeColours(QStringLiteral("Постоянные")).background, 0xFFEDF1E6u);
    EXPECT_EQ(groupBadgeColours(QStringLiteral("Новые клиенты")).text, 0xFF6E6B63u);
    EXPECT_EQ(clientSpentText(1250000), QStringLiteral("1 250 000 сум"));

    Client anna = client(1, QStringLiteral("Анна"), {}, {});
    // The full text is compared while no debt has been set, which proves that the debt sentence is
    // absent. This check has to come before the debt is assigned below.
    EXPECT_EQ(deleteClientText(anna), QStringLiteral("«Анна» и его бонусы будут удалены. Действие необратимо."));
    anna.debt = 45000;
    EXPECT_TRUE(deleteClientText(anna).contains(QStringLiteral("Клиент должен ") + sum(45000)));
}

TEST(ClientGroupRules, KindLabelsAndPercentField)
{
    const struct {
        QString type;
        QString label;
        bool opensBonus;
    } kinds[] = {
        {QStringLiteral("скидочная"), QStringLiteral("Скидочная"), false},
        {QStringLiteral("disc"), QStringLiteral("Скидочная"), false},
        {QStringLiteral("бонусная"), QStringLiteral("Бонусная"), true},
        {QStringLiteral("bonus"), QStringLiteral("Бонусная"), true},
        {QStringLiteral("other"), QStringLiteral("Бонусная"), false},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(groupKindLabel(k.type), k.label) << k.type.toStdString();
        EXPECT_EQ(groupTypeIsBonus(k.type), k.opensBonus) << k.type.toStdString();
    }
}

// Every number field of the marketing and staff forms: the number it holds or its error.
TEST(NumberFieldChecks, PercentsAmountsAndSharesWithTheirErrors)
{
    const QString percent = QStringLiteral("Введите целое число от 0 до 100");
    const QString amount = QStringLiteral("Введите сумму цифрами, например 1 500");
    const QString negative = QStringLiteral("Сумма не может быть отрицательной");
    const QString blank = QStringLiteral("Введите число");
    const struct {
        QString text;
        std::optional<qint64> percentValue;
        QString percentError;
        std::optional<qint64> amountValue;
        QString amountError;
    } cases[] = {
        {" 15 ", 15, {}, 15, {}},
        {"0", 0, {}, 0, {}},
        {"100", 100, {}, 100, {}},
        {"101", std::nullopt, percent, 101, {}},
        {"1 500", std::nullopt, percent, 1500, {}},
        {QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("500"), std::nullopt, percent, 1500, {}},
        {"-5", std::nullopt, percent, std::nullopt, negative},
        {"7,5", std::nullopt, percent, std::nullopt, amount},
        {"abc", std::nullopt, percent, std::nullopt, amount},
        {"1 000 сум", std::nullopt, percent, std::nullopt, amount},
        {"inf", std::nullopt, percent, std::nullopt, amount},
        {"nan", std::nullopt, percent, std::nullopt, amount},
        {"1e3", std::nullopt, percent, std::nullopt, amount},
        {"99999999999999999999", std::nullopt, percent, std::nullopt, amount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        for (const BlankField blankRule : {BlankField::Refused, BlankField::Allowed}) {
            const FieldNumber p = checkPercentField(c.text, blankRule);
            EXPECT_EQ(p.value, c.percentValue);
            EXPECT_EQ(p.error, c.percentError);
            const FieldNumber a = checkAmountField(c.text, blankRule);
            EXPECT_EQ(a.value, c.amountValue);
            EXPECT_EQ(a.error, c.amountError);
        }
    }
    for (const QString& empty : {QString(), QStringLiteral("   ")}) {
        EXPECT_EQ(checkPercentField(empty, BlankField::Refused).error, blank);
        EXPECT_EQ(checkAmountField(empty, BlankField::Refused).error, blank);
        EXPECT_TRUE(checkPercentField(empty, BlankField::Allowed).ok());
        EXPECT_FALSE(checkAmountField(empty, BlankField::Allowed).value.has_value());
    }
    const struct {
        QString text;
        bool ok;
    } shares[] = {{"2,5", true}, {"2.5", true}, {"100", true}, {"0", true}, {"100,5", false},
                  {"-1", false}, {"inf", false}, {"nan", false}, {"два", false}};
    for (const auto& c : shares)
        EXPECT_EQ(checkSharePercentField(c.text, BlankField::Allowed).isEmpty(), c.ok) << c.text.toStdString();
    EXPECT_EQ(checkSharePercentField(QString(), BlankField::Refused), blank);
}

TEST(LoyaltyFields, PercentsInRangeAndTheWelcomeAsAnAmountNoneBlank)
{
    const struct {
        QString earn, maxPay, welcome;
        bool earnOk, maxPayOk, welcomeOk;
    } cases[] = {
        {"5", "50", "0", true, true, true},
        {" 100 ", "0", "1 000", true, true, true},
        {"7.5", "30", "2 500", false, true, true},
        {"", "+40", "2500 сум", false, true, false},
        {"abc", "150", "-5", false, false, false},
    };
    for (const auto& c : cases) {
        const LoyaltyInput input = readLoyaltyFields(c.earn, c.maxPay, c.welcome);
        EXPECT_EQ(input.earnPct.ok(), c.earnOk) << c.earn.toStdString();
        EXPECT_EQ(input.maxPayPct.ok(), c.maxPayOk) << c.maxPay.toStdString();
        EXPECT_EQ(input.welcome.ok(), c.welcomeOk) << c.welcome.toStdString();
        EXPECT_EQ(input.ok(), c.earnOk && c.maxPayOk && c.welcomeOk);
    }
    EXPECT_EQ(readLoyaltyFields("7", "35", "1 500").welcome.value, 1500);
}

TEST(PromotionSummary, DaysHoursAndTheChosenCondition)
{
    const QStringList week = kWeekdays;
    EXPECT_EQ(promoDaysText(week), QStringLiteral("Ежедневно"));
    // The days are given backwards to show that the set counts and not the order. Exactly the five
    // working days shrink to a range; with four of them, as in the next check, the days are listed
    // one by one.
    EXPECT_EQ(promoDaysText({"Пт", "Чт", "Ср", "Вт", "Пн"}), QStringLiteral("Пн-Пт"));
    EXPECT_EQ(promoDaysText({"Вт", "Ср", "Чт", "Пт"}), QStringLiteral("Вт-Ср-Чт-Пт"));
    EXPECT_EQ(promoDaysText({"Сб", "Вс"}), QStringLiteral("Сб-Вс"));
    EXPECT_EQ(promoDaysText({}), QString());
    // The first five entries are the working days, which the checks below rely on.
    QStringList days = week.mid(0, 5);
    toggleWeekday(days, QStringLiteral("Ср"));
    EXPECT_EQ(days, QStringList({"Пн", "Вт", "Чт", "Пт"}));
    // The second toggle puts the removed day back. The check compares the summary text and not the
    // list, so it does not depend on where in the list the day lands.
    toggleWeekday(days, QStringLiteral("Ср"));
    EXPECT_EQ(promoDaysText(days), QStringLiteral("Пн-Пт"));

    // The chosen condition decides which field is read. With "sum", the typed "Плов" is ignored,
    // and since the sum is blank the summary falls back to days and hours: "Пн-Пт с 15:00 до
    // 18:00". Once a condition is filled in, it takes the lead and the hours are left out.
    const struct {
        QString cond, items, sum;
        QStringList days;
        QString summary;
    } cases[] = {
        {"items", "", "", week.mid(0, 5), "Пн-Пт с 15:00 до 18:00"},
        {"items", " Плов, Чай ", "", week.mid(0, 5), "Плов, Чай · Пн-Пт"},
        {"sum", "", "50 000", week.mid(0, 5), "Чек от 50 000 сум · Пн-Пт"},
        {"sum", "Плов", "  ", week.mid(0, 5), "Пн-Пт с 15:00 до 18:00"},
        {"items", "", "", {}, " с 15:00 до 18:00"},
        {"items", "Кофе", "", week, "Кофе · Ежедневно"},
    };
    for (const auto& c : cases) {
        // A fresh draft for each row keeps the default hours, 15:00 to 18:00, which the expected
        // texts contain although no row sets them.
        PromoDraft draft;
        draft.cond = c.cond;
        draft.condItems = c.items;
        draft.condSum = c.sum;
        draft.days = c.days;
        EXPECT_EQ(promoSummary(draft), c.summary) << c.items.toStdString() << c.sum.toStdString();
    }
}

TEST(PromotionSummary, AStoredPromotionSavedUnchangedKeepsItsSummary)
{
    // The stored record holds the finished condition text but not the fields it was built from, so
    // a draft cannot rebuild it and has to carry the text along.
    const QVariantMap stored{{"id", qint64(4)}, {"name", "Счастливые часы"}, {"dateStart", "2026-08-01"},
                             {"dateEnd", ""}, {"condition", "Плов · Пн-Пт"}, {"active", false}};
    PromoDraft draft = promoDraftFrom(stored);
    EXPECT_EQ(draft.from, QStringLiteral("2026-08-01"));
    EXPECT_EQ(draft.to, QStringLiteral("2026-07-31"));
    EXPECT_FALSE(draft.active);
    // The record has no value for this, so the draft's default must remain.
    EXPECT_EQ(draft.res, QStringLiteral("disc"));
    QVariantMap saved = promoRecord(draft);
    // Without an edit the stored text is written back as it is. If it were taken for the list of
    // items and summarised again, the days would be added twice: "Плов · Пн-Пт · Пн-Пт".
    EXPECT_EQ(saved.value("condition").toString(), QStringLiteral("Плов · Пн-Пт"));
    saved.insert("id", qint64(4));
    // A second pass through draft and record shows that repeated saving does not change the text
    // either.
    EXPECT_EQ(promoRecord(promoDraftFrom(saved)).value("condition").toString(), QStringLiteral("Плов · Пн-Пт"));

    draft.condItems = QStringLiteral("Лагман");
    // This flag makes the record build its text from the fields again: the new item plus the
    // draft's days give "Лагман · Пн-Пт". Setting condItems without it is not what this case
    // covers.
    draft.conditionEdited = true;
    EXPECT_EQ(promoRecord(draft).value("condition").toString(), QStringLiteral("Лагман · Пн-Пт"));

    const QList<QVariantMap> list{QVariantMap{{"id", qint64(2)}}, QVariantMap{{"id", qint64(4)}}};
    // The draft took its id, 4, from the stored record. That id is at position 1 of the list; in
    // the shortened list it is gone, and -1 reports that.
    EXPECT_EQ(promotionIndexById(list, *draft.id), 1);
    EXPECT_EQ(promotionIndexById(list.mid(0, 1), *draft.id), -1);
}

TEST(ExclusionCandidates, NamesNotExcludedYetDuplicatesKept)
{
    const QStringList names{"Напитки", "Десерты", "Напитки"};
    EXPECT_EQ(exclusionCandidates(names, {}), names);
    // Excluding a name drops both of its copies, while the check above keeps duplicates that are
    // not excluded.
    EXPECT_EQ(exclusionCandidates(names, {"Напитки"}), QStringList({"Десерты"}));
    EXPECT_EQ(exclusionCandidates({}, {}), QStringList());
}

TEST(ClientFormSave, PhoneCardAddressAndWhatAnEditKeeps)
{
    // The field may be typed with or without the country prefix, and the stored form has it once,
    // followed by one space: "+99890 123" becomes "+998 90 123". Spacing and hyphens inside the
    // rest are kept. A blank field or a bare prefix is stored as the placeholder "+998 —".
    const struct {
        QString typed;
        QString stored;
    } phones[] = {
        {"  90 123-45-67 ", "+998 90 123-45-67"}, {"", "+998 —"}, {"   ", "+998 —"},
        {"+998 90 123", "+998 90 123"}, {"+99890 123", "+998 90 123"}, {"+998", "+998 —"},
    };
    for (const auto& p : phones)
        EXPECT_EQ(clientPhoneFromField(p.typed), p.stored) << p.typed.toStdString();
    EXPECT_EQ(clientPhoneForField("+998 —"), QStringLiteral("—"));
    // Opening and saving a client without a phone must give the same placeholder, so the dash
    // shown in the field has to survive the trip back.
    EXPECT_EQ(clientPhoneFromField(clientPhoneForField("+998 —")), QStringLiteral("+998 —"));

    EXPECT_EQ(clientAddressFrom(" ул. Навои 1 ", " дом 2 "), QStringLiteral("ул. Навои 1 · дом 2"));
    EXPECT_EQ(clientAddressFrom("", "дом 2"), QStringLiteral("дом 2"));
    // Blank parts are dropped before joining, so no lone separator is left; with both blank there
    // is no address at all, not an empty one.
    EXPECT_EQ(clientAddressFrom(" ", ""), std::nullopt);

    ClientFormInput input{.name = " Дилноза ", .gender = "Ж", .birthday = " 03.07.1990 ", .group = "VIP"};
    // The second argument feeds the card number when none is typed: 1000 + 1 gives "1001", and 8
    // gives "1008" below. A typed card wins and is trimmed.
    Client made = newClientFromForm(input, 1);
    EXPECT_EQ(made.name, QStringLiteral("Дилноза"));
    EXPECT_EQ(made.card, QStringLiteral("1001"));
    EXPECT_EQ(made.phone, QStringLiteral("+998 —"));
    EXPECT_EQ(made.birthday, QStringLiteral("03.07.1990"));
    EXPECT_EQ(made.email, std::nullopt);
    EXPECT_EQ(made.gender, QStringLiteral("Ж"));
    input.card = " 77 ";
    EXPECT_EQ(newClientFromForm(input, 8).card, QStringLiteral("77"));
    EXPECT_EQ(newClientFromForm({.name = "A"}, 8).card, QStringLiteral("1008"));

    Client edited = made;
    edited.email = QStringLiteral("a@b.uz");
    edited.address = QStringLiteral("старый");
    edited.bonus = 700;
    // The input leaves card, birthday, address, email and phone empty. The checks below fix which
    // of them an empty field erases and which it leaves alone, a difference that is easy to lose
    // when the form is changed.
    applyClientForm(edited, {.name = "Дилноза К.", .gender = "Ж", .group = "Постоянные"});
    EXPECT_EQ(edited.name, QStringLiteral("Дилноза К."));
    EXPECT_EQ(edited.card, QStringLiteral("1001"));          // emptied: kept
    EXPECT_EQ(edited.birthday, QStringLiteral("03.07.1990")); // emptied: kept
    EXPECT_EQ(edited.address, QStringLiteral("старый"));      // emptied: kept
    EXPECT_EQ(edited.email, std::nullopt);                    // emptied: removed
    EXPECT_EQ(edited.phone, QStringLiteral("+998 —"));
    EXPECT_EQ(edited.group, QStringLiteral("Постоянные"));
    // The bonus balance is not part of this input, so saving the form must leave it untouched.
    EXPECT_EQ(edited.bonus, 700);
}

}  // namespace
