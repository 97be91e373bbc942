// The settings page's rules without a window: the defaults, filling from the stored map and
// collecting it back, the search, the fee chips, the next source name, the receipt preview lines
// and the password-change checks.
#include "app/screens/settings/password_change_rules.h"
#include "app/screens/settings/receipt_preview_lines.h"
#include "app/screens/settings/settings_state.h"

#include <gtest/gtest.h>

namespace {

// Builds one order source in the shape the settings map stores it: a map with exactly the keys
// "name" and "on". QVariant compares nested maps by content, so an extra or misspelled key here
// would make every comparison of "sources" fail.
QVariantMap source(const QString& name, bool on)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("on"), on}};
}

// The expected value of each setting when nothing is stored. The value types matter as much as the
// values, because a switch must come back as a boolean and a choice as a text. QVariantMap sorts
// by key, so the order written here is lost; the order of the settings is checked separately
// through uiSettingsKeys(). A new setting needs an entry here as well as the new count and
// positions in the first test.
const QVariantMap kDefaults = {
    {"tz", "+05:00 Asia/Samarkand"}, {"shiftEnd", "0:00"}, {"lang", "Русский"}, {"hallMap", true}, {"guestsQ", true},
    {"portion", false}, {"rounding", false}, {"techProd", true}, {"taxes", false}, {"fiscal", false}, {"timeTrack", false},
    {"stockNotify", "Раз в день"}, {"notifyEmail", ""},
    {"sources", QVariantList{source("В заведении", true), source("Навынос", true), source("Доставка", false),
                             source("Telegram-бот", false)}},
    {"payMethods", QVariantList{"Наличными", "Карточкой"}}, {"delivery", false}, {"deliveryMode", "Вручную с кассы"},
    {"preCheckBan", false}, {"twoChecks", false}, {"cardOnly", false}, {"runners", "Перед оплатой"}, {"pwdDelete", "Всегда"},
    {"pwdPrecheck", false}, {"pwdRunners", false}, {"rcAuto", true}, {"rcNo", true}, {"rcComment", false},
    {"rcClient", false}, {"rcTaxes", false}, {"rcFortune", true}, {"rcWifi", false}, {"wifiName", ""}, {"wifiPass", ""},
    {"rcAddr", false}, {"rcCity", ""}, {"rcZip", ""}, {"rcStreet", ""}, {"rcPhone", ""}, {"rcLang", "Русский"},
    {"rcText", "Спасибо! Рахмат!"}};

TEST(SettingsState, FortyKeysInTheirOrderWithTheDefaults)
{
    // Positions count from zero, so "sources" at 13 is the fourteenth key. The two list settings
    // stand side by side, and "rcAuto" at 24 starts the receipt settings, which run to the end.
    const QStringList keys = uiSettingsKeys();
    // ASSERT rather than EXPECT: first() and last() below need a list that is not empty, so the
    // test stops here if the count is wrong.
    ASSERT_EQ(keys.size(), 40);
    EXPECT_EQ(keys.first(), "tz");
    EXPECT_EQ(keys.indexOf("sources"), 13);
    EXPECT_EQ(keys.indexOf("payMethods"), 14);
    EXPECT_EQ(keys.indexOf("rcAuto"), 24);
    EXPECT_EQ(keys.last(), "rcText");

    // _open takes the company map, the service fee percent and the stored settings, in that order.
    SettingsScreenState state;
    state._open({}, 0, {});  // a new venue: nothing stored
    const QVariantMap collected = state._collectAll();
    // The loop below looks up only the keys of kDefaults, so this count is what catches a surplus
    // key in the collected map.
    EXPECT_EQ(collected.size(), 40);
    // value() gives an invalid QVariant for an absent key, so a missing setting fails here just
    // like a wrong one.
    for (auto it = kDefaults.constBegin(); it != kDefaults.constEnd(); ++it)
        EXPECT_EQ(collected.value(it.key()), it.value()) << it.key().toStdString();
    // The fee label and the company name are not among the forty keys. They come from the first
    // two arguments of _open, and a percent of 0 becomes the "do not use" label.
    EXPECT_EQ(state._serviceFeeLabel, "Не использовать");
    EXPECT_EQ(state.name, "");
}

// A stored value of the wrong type is dropped, not converted, and the default stays. The text
// "false" therefore leaves rcAuto on, while the boolean false turns it off. Only the type is
// checked: an unknown language or a repeated payment method passes through unchanged.
TEST(SettingsState, HydrateTakesOnlyValuesOfTheKeysOwnType)
{
    // Each case stores one value under one key and gives what _collectAll must return for that key
    // afterwards.
    const struct {
        const char* key;
        QVariant stored;
        QVariant shown;
    } cases[] = {
        {"rcAuto", QStringLiteral("false"), true},              // a text where a boolean is due
        {"rcAuto", false, false},
        {"tz", 5, "+05:00 Asia/Samarkand"},                     // a number where a text is due
        {"tz", "+05:00 Asia/Tashkent", "+05:00 Asia/Tashkent"},
        {"rcText", "", ""},                                      // an empty text is a text
        {"shiftEnd", QVariantList{"1:00"}, "0:00"},               // a list
        {"hallMap", 1, true},
        {"portion", true, true},
        {"runners", "Никогда", "Никогда"},
        {"rcLang", "Қарақалпақша", "Қарақалпақша"},             // a choice not offered stays as stored
        {"sources", "В заведении", kDefaults.value("sources")},  // not a list
        {"payMethods", QVariantMap{}, kDefaults.value("payMethods")},
        {"payMethods", QVariantList{"Click", "Click"}, QVariantList{"Click", "Click"}},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, so the fallback seen is the default and not a value left by
        // the case before.
        SettingsScreenState state;
        state._hydrate({{QString::fromUtf8(c.key), c.stored}});
        const QVariantMap collected = state._collectAll();
        EXPECT_EQ(collected.value(c.key), c.shown) << c.key << " from " << c.stored.toString().toStdString();
        // The other 39 keys are absent from the stored map and must keep their defaults, whether
        // the one value was taken or refused.
        for (auto it = kDefaults.constBegin(); it != kDefaults.constEnd(); ++it) {
            if (it.key() != QString::fromUtf8(c.key)) {
                EXPECT_EQ(collected.value(it.key()), it.value()) << it.key().toStdString() << " changed by " << c.key;
            }
        }
    }
}

TEST(SettingsState, AStoredSourceListReplacesTheDefaultsWholeInItsOrder)
{
    SettingsScreenState state;
    // Two of the four default sources, in the reverse of their default order and with both
    // switches flipped. A merge by name or a re-sort would show up as extra or moved entries.
    const QVariantList stored{source("Telegram-бот", true), source("Навынос", false)};
    state._hydrate({{"sources", stored}, {"wifiName", "Cafe"}});
    EXPECT_EQ(state._collectAll().value("sources"), stored);
    EXPECT_EQ(state.wifiName, "Cafe");
    // Collecting what was filled gives the same map again.
    SettingsScreenState again;
    // _collectAll must produce a map that _hydrate accepts in full. If a field were written in one
    // type and read in another, it would fall back to its default on the second pass.
    again._hydrate(state._collectAll());
    EXPECT_EQ(again._collectAll(), state._collectAll());
}

// A percent of 0 has its own label and other values are written as the number with a percent sign,
// so 7 gives "7%" although it is not one of the fixed chips.
TEST(SettingsState, OpeningTakesTheCompanyAndTheFeeChip)
{
    const struct {
        qint64 percent;
        const char* label;
    } fees[] = {{0, "Не использовать"}, {10, "10%"}, {7, "7%"}};
    for (const auto& f : fees) {
        SettingsScreenState state;
        // The company map has no address, which must leave the field empty. rcNo is on by default,
        // so finding it off proves that _open also applied the stored settings.
        state._open({{"name", "Чайхана"}}, f.percent, {{"rcNo", false}});
        EXPECT_EQ(state._serviceFeeLabel, f.label);
        EXPECT_EQ(state.name, "Чайхана");
        EXPECT_EQ(state.address, "");
        EXPECT_FALSE(state.rcNo);
    }
}

// The query is trimmed and compared without regard to case, and it matches when it is part of a
// title or keyword. "чек" shows the security card through a keyword, since that card's title does
// not contain it. An empty query shows all seven cards.
TEST(SettingsSearch, TitlesAndKeywordsDecideTheCards)
{
    const struct {
        const char* query;
        QStringList shown;
    } cases[] = {
        {"", {"Компания", "Общие", "Администрирование", "Заказы", "Доставка", "Безопасность", "Чек"}},
        {"  НАЛОГ ", {"Администрирование", "Чек"}},
        {"смен", {"Общие", "Администрирование"}},
        {"wi", {"Чек"}},
        {"чек", {"Безопасность", "Чек"}},
        {"доставк", {"Заказы", "Доставка"}},
        {"ОБЩ", {"Общие"}},
        {"налоговая", {}},  // a keyword must hold the query, not the other way round
        {"xyz", {}},
    };
    for (const auto& c : cases) {
        SettingsScreenState state;
        state._query = QString::fromUtf8(c.query);
        QStringList shown;
        // Cards are gathered in the order of settingsSections(), so the comparison below checks
        // their order as well as their visibility.
        for (const SettingsSection& section : settingsSections())
            if (state._visible(section.searchTitle, section.keywords))
                shown.append(section.searchTitle);
        EXPECT_EQ(shown, c.shown) << c.query;
    }
    // The heading drawn on a card carries an emoji, while the title used for searching does not,
    // so the two are separate fields and are checked apart.
    QStringList titles;
    for (const SettingsSection& section : settingsSections())
        titles.append(section.cardTitle);
    EXPECT_EQ(titles, QStringList({"🏠 Компания", "🕐 Общие", "🗂 Администрирование", "🧾 Заказы", "🛵 Доставка",
                                   "🔒 Безопасность", "🧾 Чек"}));
}

// The chip list is the four fixed choices, with the current label added at the end only when it is
// not one of them. So 7 gives five chips, while "5%" and no fee give four without a duplicate.
TEST(SettingsFeeChips, AnOddPercentHasItsOwnChipUntilAnotherIsChosen)
{
    EXPECT_EQ(serviceFeeChips(serviceFeeLabel(7)), QStringList({"Не использовать", "5%", "10%", "15%", "7%"}));
    EXPECT_EQ(serviceFeeChips("5%"), QStringList({"Не использовать", "5%", "10%", "15%"}));
    EXPECT_EQ(serviceFeeChips(serviceFeeLabel(0)), QStringList({"Не использовать", "5%", "10%", "15%"}));
    const struct {
        const char* chip;
        qint64 percent;
    } cases[] = {{"Не использовать", 0}, {"5%", 5}, {"10%", 10}, {"15%", 15}, {"7%", 7}, {"abc%", 0}};
    // The way back from chip to percent: "7%" gives 7, and both the "do not use" label and a text
    // without a number give 0.
    for (const auto& c : cases)
        EXPECT_EQ(serviceFeePercentOf(QString::fromUtf8(c.chip)), c.percent) << c.chip;
}

// The argument is the number of sources already in the list. The four defaults are not counted, so
// the number in the name is the count minus 3: 4 gives №1 and 6 gives №3.
TEST(SettingsSources, TheNextSourceCountsFromTheFourDefaults)
{
    EXPECT_EQ(nextSourceName(4), "Агрегатор №1");
    EXPECT_EQ(nextSourceName(5), "Агрегатор №2");
    EXPECT_EQ(nextSourceName(6), "Агрегатор №3");
}

// --- The receipt preview ------------------------------------------------------------------------

using Kind = ReceiptPreviewLine::Kind;
// The date is passed in rather than read from the clock, which keeps the expected lines fixed. Its
// one-digit day and month also show the zero padding in "05.03.2027".
const QDate kToday(2027, 3, 5);

// The preview with default settings, and the base that the cases below edit by index: 0 title, 1
// rule, 2 receipt number and date, 3 and 4 items, 5 total, 6 closing text, 7 fortune. Adding or
// moving a line here shifts the indexes in those cases.
QList<ReceiptPreviewLine> baseLines(const QString& venue)
{
    return {{Kind::Title, venue},
            {Kind::Rule},
            {Kind::Row, "Чек №42", "05.03.2027"},
            {Kind::Row, "Плов чайханский ×1", "35 000"},
            {Kind::Row, "Чай чёрный ×2", "10 000"},
            {Kind::Total, "ИТОГО", "45 000"},
            {Kind::Closing, "Спасибо! Рахмат!"},
            {Kind::Note, "🥠 Вас ждёт удачная неделя!"}};
}

TEST(ReceiptPreviewLines, DefaultsShowTheVenueTodayTheItemsTheTotalTheTextAndTheFortune)
{
    SettingsScreenState state;
    state.name = "  Чайхана №1 ";
    // The venue name is printed as typed, with its outer spaces kept.
    EXPECT_EQ(receiptPreviewLines(state, kToday), baseLines("  Чайхана №1 "));
    EXPECT_EQ(receiptPreviewDate(QDate(2031, 12, 9)), "09.12.2031");  // this year, not a fixed one
}

TEST(ReceiptPreviewLines, SwitchesAndFieldsAddOrRemoveLines)
{
    // Each case pairs a change to the state with the matching edit to baseLines. Inserting at 5
    // puts a line between the items and the total, and inserting at 6 puts it between the total
    // and the closing text. The tax row shows 5 400, which is 12% of 45 000, and the total stays
    // at 45 000.
    const struct {
        const char* what;
        std::function<void(SettingsScreenState&)> change;
        std::function<void(QList<ReceiptPreviewLine>&)> expect;
    } cases[] = {
        {"rcNo off", [](SettingsScreenState& s) { s.rcNo = false; }, [](QList<ReceiptPreviewLine>& l) { l.removeAt(2); }},
        {"rcTaxes on", [](SettingsScreenState& s) { s.rcTaxes = true; },
         [](QList<ReceiptPreviewLine>& l) { l.insert(5, {Kind::Row, "НДС 12%", "5 400"}); }},
        {"rcComment on", [](SettingsScreenState& s) { s.rcComment = true; },
         [](QList<ReceiptPreviewLine>& l) { l.insert(5, {Kind::Note, "💬 Подать всё вместе"}); }},
        {"rcClient on", [](SettingsScreenState& s) { s.rcClient = true; },
         [](QList<ReceiptPreviewLine>& l) { l.insert(6, {Kind::Note, "Азиз Каримов · +998 90 123-45-67"}); }},
        {"Wi-Fi without name or password", [](SettingsScreenState& s) { s.rcWifi = true; },
         [](QList<ReceiptPreviewLine>& l) { l.insert(6, {Kind::Note, "📶 Wi-Fi: —"}); }},
        {"Wi-Fi with a password only",
         [](SettingsScreenState& s) {
             // An empty network name is replaced by a dash, and the password follows after a
             // separator only when there is one.
             s.rcWifi = true;
             s.wifiPass = "plov2026";
         },
         [](QList<ReceiptPreviewLine>& l) { l.insert(6, {Kind::Note, "📶 Wi-Fi: — · plov2026"}); }},
        {"Wi-Fi with both",
         [](SettingsScreenState& s) {
             s.rcWifi = true;
             s.wifiName = "Cafe";
             s.wifiPass = "plov2026";
         },
         [](QList<ReceiptPreviewLine>& l) { l.insert(6, {Kind::Note, "📶 Wi-Fi: Cafe · plov2026"}); }},
        {"Wi-Fi fields kept while the switch is off", [](SettingsScreenState& s) { s.wifiName = "Cafe"; },
         [](QList<ReceiptPreviewLine>&) {}},
        {"address with only the postal code",
         [](SettingsScreenState& s) {
             // The separators are fixed, so an empty city, street and phone leave just ",  · ".
             // The postal code switches nothing on and does not appear in the line.
             s.rcAddr = true;
             s.rcZip = "100000";
         },
         [](QList<ReceiptPreviewLine>& l) { l.insert(6, {Kind::Note, ",  · "}); }},
        {"address in full",
         [](SettingsScreenState& s) {
             s.rcAddr = true;
             s.rcCity = "Самарканд";
             s.rcStreet = "ул. Регистан, 5";
             s.rcPhone = "+998 66 233-00-00";
         },
         [](QList<ReceiptPreviewLine>& l) { l.insert(6, {Kind::Note, "Самарканд, ул. Регистан, 5 · +998 66 233-00-00"}); }},
        {"empty receipt text", [](SettingsScreenState& s) { s.rcText = ""; }, [](QList<ReceiptPreviewLine>& l) { l.removeAt(6); }},
        {"a blank receipt text keeps its line", [](SettingsScreenState& s) { s.rcText = " "; },
         [](QList<ReceiptPreviewLine>& l) { l[6].text = " "; }},
        {"fortune off", [](SettingsScreenState& s) { s.rcFortune = false; }, [](QList<ReceiptPreviewLine>& l) { l.removeLast(); }},
        {"language and auto print change nothing",
         [](SettingsScreenState& s) {
             // The receipt language is a stored choice that does not translate the preview, so the
             // base lines stay as they are.
             s.rcLang = "O'zbekcha";
             s.rcAuto = false;
         },
         [](QList<ReceiptPreviewLine>&) {}},
    };
    for (const auto& c : cases) {
        SettingsScreenState state;
        state.name = "Кафе";
        c.change(state);
        // The expected list is built anew for each case because the edit changes it in place.
        QList<ReceiptPreviewLine> expected = baseLines("Кафе");
        c.expect(expected);
        EXPECT_EQ(receiptPreviewLines(state, kToday), expected) << c.what;
    }
}

// --- The owner's password change ----------------------------------------------------------------

TEST(OwnerPasswordChange, FieldsAreCheckedBeforeTheAccountsAreAsked)
{
    // Each error belongs to one field. An empty new password with an empty repeat reports only the
    // new one, since the two are equal. The minimum of six counts characters, not bytes: "new12"
    // has five and is refused.
    const struct {
        const char* current;
        const char* fresh;
        const char* repeat;
        const char* currentError;
        const char* freshError;
        const char* repeatError;
    } cases[] = {
        {"old123", "new1234", "new1234", "", "", ""},
        {"", "new1234", "new1234", "Введите текущий пароль", "", ""},
        {"old123", "", "", "", "Введите новый пароль", ""},
        {"old123", "new12", "new12", "", "Не короче 6 символов", ""},
        {"old123", "пароль", "пароль", "", "", ""},  // six letters, twelve bytes
        {"old123", "new1234", "new1235", "", "", "Пароли не совпадают"},
    };
    for (const auto& c : cases) {
        const PasswordChangeErrors errors = checkPasswordChange(QString::fromUtf8(c.current), QString::fromUtf8(c.fresh),
                                                                QString::fromUtf8(c.repeat));
        // All three fields are compared in every case, so a message that also appears under a
        // second field fails the test.
        EXPECT_EQ(errors.current, QString::fromUtf8(c.currentError)) << c.current << c.fresh << c.repeat;
        EXPECT_EQ(errors.fresh, QString::fromUtf8(c.freshError)) << c.current << c.fresh << c.repeat;
        EXPECT_EQ(errors.repeat, QString::fromUtf8(c.repeatError)) << c.current << c.fresh << c.repeat;
    }
    // A refusal that comes back as an error code lands on the field it concerns: a wrong password
    // under the current one, a weak password under the new one with the same text as the local
    // check. An internal error belongs to no field and goes to the toast, and an empty error must
    // set nothing at all.
    EXPECT_EQ(passwordChangeRefusal(makeAuthError(autherror::kWrongPassword)).current, "Неверный текущий пароль");
    EXPECT_EQ(passwordChangeRefusal(makeAuthError(autherror::kWeakPassword)).fresh, "Не короче 6 символов");
    EXPECT_FALSE(passwordChangeRefusal(makeAuthError(autherror::kInternalError)).toast.isEmpty());
    EXPECT_FALSE(passwordChangeRefusal({}).any());
}

}  // namespace
