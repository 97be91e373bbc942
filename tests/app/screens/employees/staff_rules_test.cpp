// The staff screen's rules as tables: PINs, roles, deletion, positions, registers and tokens.
#include "app/screens/employees/staff_access_rules.h"
#include "app/screens/employees/staff_rules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace staff;

namespace {

// Without a uid the record stands for a person with no account, who is told apart by id alone. PIN
// and counters stay at their defaults.
Employee person(qint64 id, const QString& name, const QString& role, std::optional<QString> uid = std::nullopt)
{
    Employee e;
    e.id = id;
    e.name = name;
    e.role = role;
    e.uid = std::move(uid);
    return e;
}

// Takes the record by value, so the caller's copy is untouched. setPin stores the hash, which is
// how a current record looks.
Employee withPin(Employee e, const QString& pin)
{
    e.setPin(pin);
    return e;
}

// Writes the field directly and so goes around the hashing of setPin, giving a record that still
// holds its digits.
Employee withPlainPin(Employee e, const QString& pin)
{
    e.pin = pin;
    return e;
}

}  // namespace

// The table mixes people with a hashed PIN, a plain one and none, because a clash must be found in
// either form and an empty field is judged by whether there is a PIN to keep.
TEST(StaffPinRules, FourDigitsUniqueAmongOthersAndKeptOnEdit)
{
    const Employee owner = withPin(person(1, "Алия", "Владелец", "u1"), "1111");
    const Employee cashier = withPin(person(2, "Бек", "Официант", "u2"), "2222");
    const Employee legacy = withPlainPin(person(3, "Вера", "Повар", "u3"), "3333");
    const Employee noPin = person(4, "Гуля", "Официант", "u4");
    const QList<Employee> all{owner, cashier, legacy, noPin};
    const struct {
        QString typed;
        // Empty for a new employee. Otherwise this is the person being edited, whose own record is
        // left out of the clash check: "2222" is valid for Бек but invalid for someone new.
        std::optional<Employee> edited;
        PinCheck expected;
    } cases[] = {
        {"1234", std::nullopt, PinCheck::Valid},
        {"123", std::nullopt, PinCheck::Invalid},
        {"12345", std::nullopt, PinCheck::Invalid},
        {"12a4", std::nullopt, PinCheck::Invalid},
        {"１２３４", std::nullopt, PinCheck::Invalid},  // full-width digits are not 0-9
        {"", std::nullopt, PinCheck::Invalid},       // a new employee always gets a PIN
        {"2222", std::nullopt, PinCheck::Invalid},   // hashed PIN of another employee
        {"3333", std::nullopt, PinCheck::Invalid},   // plain PIN of another employee
        {"", cashier, PinCheck::Keep},
        {"", legacy, PinCheck::Keep},
        {"", noPin, PinCheck::Invalid},              // no PIN yet: one must be typed
        {"2222", cashier, PinCheck::Valid},          // one's own PIN is no clash
        {"1111", cashier, PinCheck::Invalid},
        {"5555", noPin, PinCheck::Valid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkPin(c.typed, c.edited, all), c.expected)
            << c.typed.toStdString() << " for " << (c.edited ? c.edited->name.toStdString() : "new");
}

// Neither person has a uid, so a comparison by uid alone would take them for the same one, and
// "1234" of the first would pass as the second's own PIN.
TEST(StaffPinRules, RecordsWithoutUidAreToldApartById)
{
    const QList<Employee> local{withPin(person(1, "А", "Официант"), "1234"), withPin(person(2, "Б", "Официант"), "5678")};
    EXPECT_EQ(checkPin("1234", local[1], local), PinCheck::Invalid);
    EXPECT_EQ(checkPin("5678", local[1], local), PinCheck::Valid);
}

TEST(StaffPinRules, SavedRecordHashesThePinAndNeverKeepsItPlain)
{
    const Employee legacy = withPlainPin(person(3, "Вера", "Повар", "u3"), "3333");
    // Keeping a plain PIN still changes how it is stored: the digits are hashed into the saved
    // record and the plain field is emptied, while "3333" goes on unlocking.
    const Employee kept = editedEmployee(legacy, "Вера", "+998", "Повар", "", PinCheck::Keep);
    EXPECT_TRUE(kept.pin.isEmpty());
    EXPECT_TRUE(kept.matchesPin("3333"));
    // A newly typed PIN takes the place of the old one, so "3333" must stop matching.
    const Employee replaced = editedEmployee(legacy, "Вера", "", "Повар", "4444", PinCheck::Valid);
    EXPECT_TRUE(replaced.pin.isEmpty());
    EXPECT_TRUE(replaced.matchesPin("4444"));
    EXPECT_FALSE(replaced.matchesPin("3333"));

    Employee hashed = withPin(person(2, "Бек", "Официант", "u2"), "2222");
    // Counters are not part of the form. They are set here to show that the edited record carries
    // them over instead of starting from zero.
    hashed.revenue = 900;
    hashed.checks = 7;
    const Employee same = editedEmployee(hashed, "Бек Н.", "", "Повар", "", PinCheck::Keep);
    EXPECT_EQ(same.pinHash, hashed.pinHash);  // a kept hashed PIN is not re-salted
    EXPECT_EQ(same.revenue, 900);
    EXPECT_EQ(same.checks, 7);
    EXPECT_EQ(same.name, "Бек Н.");
}

// The flag is the row's show toggle. Even when it is on, the text tells that a PIN is set and not
// what it is, for plain and hashed records alike.
TEST(StaffPinRules, RowShowsOnlyWhetherAPinIsSet)
{
    EXPECT_EQ(pinRowText(withPlainPin(person(1, "А", "Официант"), "1234"), false), "••••");
    EXPECT_EQ(pinRowText(withPlainPin(person(1, "А", "Официант"), "1234"), true), "задан · скрыт");
    EXPECT_EQ(pinRowText(withPin(person(1, "А", "Официант"), "1234"), true), "задан · скрыт");
    EXPECT_EQ(pinRowText(person(1, "А", "Официант"), true), "не задан");
}

TEST(StaffRoleRules, OptionsFollowPositionsAndTheOwnerRoleIsTheOwners)
{
    const QStringList names = positionNames(defaultPositions());
    EXPECT_EQ(names, QStringList({"Владелец", "Управляющий", "Администратор зала", "Официант", "Маркетолог", "Повар"}));
    // The last argument says whether the acting person is an owner. An owner is offered the full
    // list of positions; others get it without the owner role.
    EXPECT_EQ(roleOptions(names, "Официант", true), names);
    EXPECT_EQ(roleOptions(names, "Официант", false),
              QStringList({"Управляющий", "Администратор зала", "Официант", "Маркетолог", "Повар"}));
    // A non-owner who opens an owner's record still finds the current role in the list, so the box
    // can show it and save it unchanged.
    EXPECT_EQ(roleOptions(names, "Владелец", false).first(), "Владелец");
    EXPECT_EQ(roleOptions(names, "Кассир", true).first(), "Кассир");  // a role no position has any more
    // The role that no longer has a position is put in front of the six existing ones, which makes
    // seven.
    EXPECT_EQ(roleOptions(names, "Кассир", true).size(), names.size() + 1);
}

// Giving the owner role and taking it away both need an owner as the actor. Leaving the role as it
// is needs no right, so a manager may edit the other fields of an owner.
TEST(StaffRoleRules, WhoMayGiveOrTakeTheOwnerRole)
{
    const Employee owner = person(1, "Алия", "Владелец", "u1");
    const Employee owner2 = person(2, "Бобур", "Владелец", "u2");
    const Employee manager = person(3, "Вера", "Управляющий", "u3");
    const Employee waiter = person(4, "Гуля", "Официант", "u4");
    // A staff with a single owner. Бобур acts on this list without being in it, so that row tests
    // the rule about the last owner apart from the one about oneself.
    const QList<Employee> one{owner, manager, waiter};
    // With two owners the last-owner rule cannot apply, so a refusal here comes from who is
    // acting.
    const QList<Employee> two{owner, owner2, manager, waiter};
    const struct {
        std::optional<Employee> edited;
        QString newRole;
        Employee actor;
        QList<Employee> all;
        bool allowed;
    } cases[] = {
        {waiter, "Повар", manager, one, true},
        {waiter, "Владелец", manager, one, false},       // only an owner gives it
        {std::nullopt, "Владелец", manager, one, false},
        {std::nullopt, "Владелец", owner, one, true},
        {waiter, "Владелец", owner, one, true},
        {owner, "Управляющий", manager, two, false},     // only an owner takes it
        {owner2, "Управляющий", owner, two, true},
        {owner, "Управляющий", owner, two, false},       // not from oneself
        {owner, "Управляющий", owner2, one, false},      // not from the last owner
        {owner, "Владелец", manager, one, true},         // unchanged role
    };
    // roleChangeRefusal gives a reason or nothing, and nothing means allowed, hence the negation.
    for (const auto& c : cases)
        EXPECT_EQ(!roleChangeRefusal(c.edited, c.newRole, c.actor, c.all).has_value(), c.allowed)
            << (c.edited ? c.edited->name.toStdString() : "new") << " → " << c.newRole.toStdString() << " by "
            << c.actor.name.toStdString();
}

// The owner check comes before the one for oneself: an owner deleting their own record gets
// RefuseOwner, a manager in the same position gets RefuseSelf.
TEST(StaffDeletionRules, OwnerSelfLocalOrThroughTheFunction)
{
    const Employee owner = person(1, "Алия", "Владелец", "u1");
    const Employee manager = person(3, "Вера", "Управляющий", "u3");
    const Employee waiter = person(4, "Гуля", "Официант", "u4");
    // No uid, so there is no account for the function to remove, and the record is removed locally
    // even when bound is true.
    const Employee local = person(5, "Дина", "Официант");
    const struct {
        Employee target;
        Employee actor;
        // Decides the way for a person with a uid: Гуля goes through the function when it is true
        // and is removed locally when it is false.
        bool bound;
        Deletion expected;
    } cases[] = {
        {owner, owner, true, Deletion::RefuseOwner},  {owner, manager, true, Deletion::RefuseOwner},
        {manager, manager, true, Deletion::RefuseSelf}, {waiter, owner, true, Deletion::CallFunction},
        {waiter, owner, false, Deletion::RemoveLocally}, {local, owner, true, Deletion::RemoveLocally},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deletionOf(c.target, c.actor, c.bound), c.expected) << c.target.name.toStdString();
}

TEST(StaffFunctionFailures, TheRealReasonAndTheDeploymentNoticeOnlyWhenNoFunctionAnswered)
{
    using firestore::ErrorCode;
    // One error code may read differently for the two actions: FailedPrecondition is a plain
    // server error on creation but means deleting oneself on deletion.
    struct Case {
        ErrorCode code;
        const char* created;
        const char* deleted;
    };
    const Case cases[] = {
        {ErrorCode::AlreadyExists, "Логин уже занят", "Не удалось удалить сотрудника: ошибка сервера"},
        {ErrorCode::Unavailable, "Нет связи с сервером — сотрудник не создан", "Нет связи с сервером — сотрудник не удалён"},
        {ErrorCode::DeadlineExceeded, "Нет связи с сервером — сотрудник не создан", "Нет связи с сервером — сотрудник не удалён"},
        {ErrorCode::PermissionDenied, "Нет прав добавлять сотрудников", "Нет прав удалить этого сотрудника"},
        {ErrorCode::FailedPrecondition, "Не удалось создать сотрудника: ошибка сервера", "Нельзя удалить себя"},
        {ErrorCode::NotFound, "Заведение не найдено — сотрудник не создан", "Сотрудник не найден в этом заведении"},
        {ErrorCode::Unauthenticated, "Сеанс входа истёк — войдите снова", "Сеанс входа истёк — войдите снова"},
        {ErrorCode::Unimplemented, "Не удалось создать сотрудника (требуется деплой Cloud Functions)",
         "Не удалось удалить (требуется Cloud Functions)"},
        {ErrorCode::Internal, "Не удалось создать сотрудника: ошибка сервера", "Не удалось удалить сотрудника: ошибка сервера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // The server's own message is set to a text that appears in none of the expected strings,
        // so the wording has to come from the code.
        const firestore::Error error{c.code, QStringLiteral("server text")};
        EXPECT_EQ(createFailureText(error, QStringLiteral("Официант")), QString::fromUtf8(c.created));
        EXPECT_EQ(deleteFailureText(error), QString::fromUtf8(c.deleted));
    }
    // The same code as in the table, but for the owner role the refusal names the rule about
    // owners instead of a general lack of rights.
    EXPECT_EQ(createFailureText({ErrorCode::PermissionDenied, {}}, ownerRole()),
              QStringLiteral("Роль «Владелец» назначает и снимает только владелец"));
}

TEST(StaffPositionRules, PermissionTogglesAndLabels)
{
    const QList<Position> positions = defaultPositions();
    ASSERT_EQ(positions.size(), 6);
    EXPECT_TRUE(positions[0].fixed);
    EXPECT_EQ(permissionToggles(positions[1]), QList<bool>(8, true));  // "Полный доступ"
    // No position yet, as in the sheet for a new one: every toggle starts off.
    EXPECT_EQ(permissionToggles(std::nullopt), QList<bool>(8, false));
    const QList<bool> admin = permissionToggles(positions[2]);
    // Toggles go by place in a fixed order of eight. This position has the first and the last one
    // on.
    EXPECT_EQ(admin, QList<bool>({true, false, false, false, false, false, false, true}));

    QList<bool> allButOne(8, true);
    // Takes out the third permission, so the names must come out in the fixed order with just that
    // one missing.
    allButOne[2] = false;
    EXPECT_EQ(permsFromToggles(allButOne),
              QStringList({"Касса", "Статистика", "Меню", "Склад", "Маркетинг", "Настройки", "Администрирование зала"}));
    // The way back from toggles: all eight together collapse into the single full-access name,
    // which permissionToggles above expands again.
    EXPECT_EQ(permsFromToggles(QList<bool>(8, true)), QStringList{"Полный доступ"});
    EXPECT_EQ(permsFromToggles(QList<bool>(8, false)), QStringList());
    EXPECT_EQ(permsLabel({}), "Без доступа к админке");
    EXPECT_EQ(permsLabel({"Статистика", "Маркетинг"}), "Статистика, Маркетинг");
    EXPECT_EQ(unitOf("fix"), "сум/мес");
    EXPECT_EQ(unitOf("hour"), "сум/час");
    EXPECT_EQ(unitOf("pct"), "% от продаж");
    // A key that is not known is treated as a share of sales, so this function gives a unit for it
    // too.
    EXPECT_EQ(unitOf("other"), "% от продаж");

    // The rate is checked by its type: amounts of sum, or a share of sales with a decimal comma.
    const struct {
        const char* key;
        const char* text;
        // An empty text means that the rate is accepted. An empty rate is accepted as well, so the
        // field may be left blank.
        const char* error;
    } rates[] = {
        {"fix", "", ""},
        {"fix", "1 500 000", ""},
        {"hour", "25000", ""},
        {"fix", "-1", "Сумма не может быть отрицательной"},
        {"hour", "12,5", "Введите сумму цифрами, например 1 500"},
        {"fix", "inf", "Введите сумму цифрами, например 1 500"},
        {"pct", "2,5", ""},
        {"pct", "150", "Введите число от 0 до 100"},
        {"pct", "nan", "Введите число от 0 до 100"},
    };
    // The type decides what is valid: "12,5" is refused for an hourly sum while "2,5" passes as a
    // percentage. Texts such as "inf" and "nan" can be read as numbers by a parser, so they need
    // refusing in their own right.
    for (const auto& r : rates)
        EXPECT_EQ(rateFieldError(r.key, QString::fromUtf8(r.text)), QString::fromUtf8(r.error)) << r.key << " " << r.text;
}

TEST(StaffAccessRules, RegistersAreNumberedOnFromThisOne)
{
    QList<RegisterCard> cards{thisRegister("owner@cafe.uz")};
    EXPECT_EQ(cards[0].name, "Касса №1");
    EXPECT_EQ(cards[0].login, "owner@cafe.uz");
    // With no login known the card shows a dash instead of an empty place.
    EXPECT_EQ(thisRegister("").login, "—");
    // nextRegister gets the number of cards there are and names the one after: with one card it
    // makes №2, and the loop ends at №4.
    for (int i = 0; i < 3; ++i)
        cards.append(nextRegister(cards.size()));
    for (int n = 2; n <= 4; ++n) {
        EXPECT_EQ(cards[n - 1].name, "Касса №" + QString::number(n));
        // Only the part up to the @ is fixed by this check; it carries the register's number, so
        // the logins differ.
        EXPECT_TRUE(cards[n - 1].login.startsWith("kassa" + QString::number(n) + "@")) << cards[n - 1].login.toStdString();
        EXPECT_EQ(cards[n - 1].type, "Стандартная");
    }
    EXPECT_TRUE(registerLogoutMessage(cards[2]).startsWith("Касса №3 "));
    EXPECT_TRUE(registerLogoutResult().startsWith("Терминал не разлогинен"));
}

TEST(StaffAccessRules, EndingOtherSessionsSaysWhatHappened)
{
    QList<Session> one{thisDeviceSession("Алия", "Linux")};
    EXPECT_EQ(one[0].device, "Это устройство · Linux");
    EXPECT_EQ(endOtherSessions(one), "Других сессий нет — завершать нечего");
    EXPECT_EQ(one.size(), 1);
    // The list is changed in place and its first entry is kept, so this device's session has to
    // come first.
    QList<Session> three{one[0], thisDeviceSession("Бек", "Windows"), thisDeviceSession("Вера", "Linux")};
    // The answer must not claim that the other sessions were ended, although they do leave the
    // list.
    EXPECT_FALSE(endOtherSessions(three).contains("завершены"));
    ASSERT_EQ(three.size(), 1);
    EXPECT_EQ(three[0].user, "Алия");
}

TEST(StaffAccessRules, TokensArePrefixedRandomAndOwnedByTheOwner)
{
    // A fixed moment, passed to each call below, so the printed date is known and the time cannot
    // make one token differ from another.
    const QDateTime at(QDate(2026, 7, 5), QTime(10, 0));
    // The owner stands second on purpose of the check: the name has to be found by role and not by
    // place in the list.
    const QList<Employee> staff{person(2, "Бек", "Официант"), person(1, "Алия Каримова", "Владелец")};
    EXPECT_EQ(venueOwnerName(staff, "—"), "Алия Каримова");
    // With no owner in the list the given fallback is used.
    EXPECT_EQ(venueOwnerName({}, "Гость"), "Гость");

    // The prefix is escaped so that it is matched literally. After it come exactly twelve
    // lowercase letters or digits.
    const QRegularExpression format("^" + QRegularExpression::escape(tokenPrefix()) + "[a-z0-9]{12}$");
    EXPECT_TRUE(tokenPrefix().endsWith('_'));
    QList<Token> tokens;
    QSet<QString> values;
    for (int i = 0; i < 50; ++i) {
        // The tokens made so far are passed in, and since the time does not change, an id taken
        // from the time alone would repeat.
        const Token t = newToken(tokens, "Алия", at);  // the same millisecond every time
        EXPECT_TRUE(format.match(t.value).hasMatch()) << t.value.toStdString();
        EXPECT_EQ(t.date, "05.07.2026");
        EXPECT_EQ(t.owner, "Алия");
        // Compared with each earlier token before this one is appended, so a token is never
        // compared with itself.
        for (const Token& other : tokens)
            EXPECT_NE(t.id, other.id);
        // A set drops repeats, so its size at the end tells whether all fifty values were
        // different.
        values.insert(t.value);
        tokens.append(t);
    }
    EXPECT_EQ(values.size(), 50);  // 36^12 values: a repeat means the source is not random
}
