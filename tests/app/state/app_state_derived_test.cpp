// Defaults, derived values, the venue-settings copy and role permissions.
#include "app/state/app_state.h"
#include "test_records.h"

#include <gtest/gtest.h>

namespace {

// Sets just the two fields that the permission checks depend on; the rest keep their defaults.
Employee withRole(const QString& name, const QString& role)
{
    Employee e;
    e.name = name;
    e.role = role;
    return e;
}

}  // namespace

TEST(AppStateDerivedTest, CurrentUserAndPermissionsFollowTheRole)
{
    AppState state(PlatformServices{});
    EXPECT_EQ(state.currentUser().name, "Owner");
    for (const char* key : {"stats", "finance", "menu", "employees", "marketing", "settings", "anything"})
        EXPECT_TRUE(state.can(key)) << key;

    state.employees = {withRole("Cook", "Повар"), withRole("Waiter", "Официант")};
    EXPECT_EQ(state.currentUser().name, "Cook");  // no current employee: the first record
    EXPECT_TRUE(state.can("menu"));
    EXPECT_FALSE(state.can("finance"));

    struct RoleCase {
        const char* role;
        QStringList granted;
    };
    const QStringList pages{"stats", "finance", "menu", "employees", "marketing", "settings", "kassa", "sklad"};
    // Each role is checked against the full page list, so a page granted by mistake fails as
    // surely as one withheld. Role names must match exactly: "admin" and a lowercase "владелец"
    // are unknown and get "home" alone.
    for (const RoleCase& c : {RoleCase{"Управляющий", {"stats", "finance", "menu", "employees", "marketing", "settings", "kassa", "sklad"}},
                              RoleCase{"Администратор зала", {"stats", "kassa", "sklad"}},
                              RoleCase{"Официант", {"kassa"}},
                              RoleCase{"Повар", {"menu", "sklad"}},
                              RoleCase{"Маркетолог", {"stats", "marketing"}},
                              RoleCase{"admin", {}},
                              RoleCase{"владелец", {}}}) {
        // A chosen current employee takes precedence over the first record in the list.
        state.currentEmployee = withRole("X", c.role);
        EXPECT_TRUE(state.can("home")) << c.role;
        for (const QString& page : pages)
            EXPECT_EQ(state.can(page), c.granted.contains(page)) << c.role << " " << page.toStdString();
    }
}

TEST(AppStateDerivedTest, DerivedValues)
{
    AppState state(PlatformServices{});
    EXPECT_EQ(state.cashBoxBalance(), 0);
    state.accounts.first().balance = 1200;
    EXPECT_EQ(state.cashBoxBalance(), 1200);
    // The cash box is found by its name, not by its position or type, and its balance reads 0 when
    // no account has that name.
    state.accounts.first().name = "Kassa";  // a cash account under another name is not the cash box
    EXPECT_EQ(state.cashBoxBalance(), 0);

    // debtors() keeps only positive debts, largest first, which gives D and A. totalDebt() adds up
    // all the clients, so the -100 of C lowers 1200 to 1100.
    state.clients = {makeClient(1, "A", 300), makeClient(2, "B", 0), makeClient(3, "C", -100), makeClient(4, "D", 900)};
    const QList<Client> debtors = state.debtors();
    ASSERT_EQ(debtors.size(), 2);
    EXPECT_EQ(debtors.at(0).name, "D");
    EXPECT_EQ(state.totalDebt(), 1100);

    const Category& none = state.categoryById(5);
    EXPECT_EQ(none.name, "Без категории");
    // Any unknown id yields a reference to one shared fallback record, so callers get a usable
    // category without a null check.
    EXPECT_EQ(&none, &state.categoryById(6));

    EXPECT_EQ(state.newShiftId(), 1);
    Shift s1, s2, s3;
    s1.id = 1;
    s2.id = 2;
    s3.id = 3;
    state.closedShifts = {s2, s1};
    state.currentShift = s3;
    // The next id is one above the highest known, and the open shift counts too: the closed ones
    // alone would give 3, which is already taken.
    EXPECT_EQ(state.newShiftId(), 4);
    EXPECT_EQ(state.newClientId(), 5);
    EXPECT_EQ(state.newCategoryId(), 1);
    EXPECT_EQ(state.storageNames(), QStringList({"Основной склад"}));
    EXPECT_EQ(state.clientGroups.size(), 3);
    EXPECT_EQ(state.hourlyRevenue.size(), 24);
    EXPECT_EQ(state.charts.value("day").labels.first(), "9:00");
    // The days come back in week order starting with Monday, not in alphabetical order.
    EXPECT_EQ(state.weekdayRevenue.keys(), QStringList({"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}));
}

TEST(AppStateDerivedTest, ApplyCafeClearsAnEmptyAddressAndAMissingCode)
{
    AppState state(PlatformServices{});
    Cafe cafe;
    cafe.name = "Bahor";
    cafe.address = "Navoiy 5";
    cafe.code = "123456";
    cafe.serviceFeePct = 10;
    state.applyCafe(cafe);
    // The second venue differs in having no address and no code. Both must overwrite the earlier
    // values, or details of the former record would remain on show.
    cafe.address.clear();
    cafe.code.reset();
    cafe.cashShiftsEnabled = false;
    state.applyCafe(cafe);
    EXPECT_EQ(state.cafeInfo.value("address").toString(), "");  // never the address it had before
    EXPECT_EQ(state.cafeInfo.value("code").toString(), "");
    EXPECT_EQ(state.serviceFeePct, 10);
    EXPECT_FALSE(state.cashShiftsEnabled);
}

TEST(AppStateDerivedTest, EveryStateHasItsOwnDeviceId)
{
    AppState a(PlatformServices{});
    // Both states are built from the same default services, so the difference must come from the
    // state itself.
    AppState b(PlatformServices{});
    EXPECT_NE(a.deviceId, b.deviceId);
    EXPECT_TRUE(a.deviceId.contains('-'));
}
