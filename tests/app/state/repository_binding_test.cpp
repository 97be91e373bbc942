// Resolving the signed-in user, binding a venue, the live lists and unbinding, against the real
// embedded store.
#include "state_fixture.h"
#include "test_records.h"

#include "app/data/serializers.h"

using testsupport::runTask;
using testsupport::waitUntil;

namespace {

// Documents are seeded in the embedded store, and the repository is then asked who a user is, or
// told to bind a venue, follow it and let it go. The identity table calls resolveContext without
// binding anything. The binding tests put documents, call bind and compare the lists in the state,
// then write again to see the listeners carry the change over. Since snapshots arrive
// asynchronously, an expected change is awaited with waitUntil, while an expected absence is
// checked after settle. Where two venues are bound in turn, dispose comes between them so that
// nothing is carried over.
QVariantMap employeeDoc(qint64 id, const QString& name, const QString& uid, bool active,
                        const QString& role = QStringLiteral("Официант"))
{
    Employee e;
    e.id = id;
    e.name = name;
    e.uid = uid;
    e.active = active;
    e.role = role;
    QVariantMap map = employeeToMap(e);
    // Inserted explicitly, so the document holds the field whatever employeeToMap writes.
    map.insert(QStringLiteral("uid"), uid);
    return map;
}

}  // namespace

// One row describes the documents to seed, the email passed in and the expected identity. When
// found is false the later fields are placeholders and are not compared.
struct ResolveCase {
    const char* name;
    // A function rather than data, because the table is built before any fixture exists. It runs
    // inside the test with that test's own store.
    std::function<void(StateFixture&)> seed;
    std::optional<QString> email;
    bool found;
    bool isOwner;
    QString cafeId;
    qint64 employeeId;
    QString employeeName;
    QString role;
    std::optional<QString> login;
};

class ResolveContextTest : public StateFixture, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveContextTest, ResolvesTheUser)
{
    const ResolveCase& c = GetParam();
    c.seed(*this);
    auto result = runTask(state->repo().resolveContext(QStringLiteral("u1"), c.email));
    // Three layers are unwrapped in turn: the task finished, the call had no error, and a user was
    // found. An unknown user is a successful call with an empty value, not an error.
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->ok()) << result->error.toString().toStdString();
    ASSERT_EQ(result->value.has_value(), c.found);
    // There is no context to read beyond this point, and dereferencing the empty optional would be
    // undefined.
    if (!c.found)
        return;
    const UserContext& ctx = *result->value;
    EXPECT_EQ(ctx.isOwner, c.isOwner);
    EXPECT_EQ(ctx.cafeId, c.cafeId);
    EXPECT_EQ(ctx.employee.id, c.employeeId);
    EXPECT_EQ(ctx.employee.name, c.employeeName);
    EXPECT_EQ(ctx.employee.role, c.role);
    EXPECT_EQ(ctx.employee.uid, std::optional<QString>(QStringLiteral("u1")));
    EXPECT_EQ(ctx.employee.login, c.login);
}

// An owner's own employee record wins over the owner document. Without one, an employee with id 0
// is built: the name falls back to "Owner", and the login is the email argument, then the email in
// the document, then nothing. Inactive employees and owners without a venue resolve to no user at
// all.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveContextTest,
    ::testing::Values(
        ResolveCase{"owner_with_employee_record",
                    [](StateFixture& f) {
                        // The name here differs from the one in the employee record, so the
                        // expected "Ali Valiev" shows which document was used. The login also
                        // stays empty despite the email, as the record is taken as it is.
                        f.put("owners/u1", {{"cafeId", "cafeA"}, {"name", "Ali"}, {"email", "ali@x.uz"}});
                        f.put("cafes/cafeA/employees/u1", employeeDoc(7, "Ali Valiev", "u1", true, "Владелец"));
                    },
                    QStringLiteral("ali@x.uz"), true, true, "cafeA", 7, "Ali Valiev", "Владелец", std::nullopt},
        ResolveCase{"owner_without_record_gets_built_in_one",
                    [](StateFixture& f) { f.put("owners/u1", {{"cafeId", "cafeA"}, {"name", "Ali"}}); },
                    QStringLiteral("typed@x.uz"), true, true, "cafeA", 0, "Ali", "Владелец",
                    QStringLiteral("typed@x.uz")},
        ResolveCase{"owner_without_name_or_email_argument",
                    [](StateFixture& f) { f.put("owners/u1", {{"cafeId", "cafeA"}, {"email", "doc@x.uz"}}); },
                    std::nullopt, true, true, "cafeA", 0, "Owner", "Владелец", QStringLiteral("doc@x.uz")},
        ResolveCase{"owner_without_cafe_id_found_by_owner_uid",
                    [](StateFixture& f) {
                        f.put("owners/u1", {{"name", "Ali"}});
                        // The owner document names no venue, so the venue is found from its side,
                        // through the ownerUid field.
                        f.put("cafes/cafeB", {{"ownerUid", "u1"}, {"name", "B"}});
                    },
                    QStringLiteral("a@x.uz"), true, true, "cafeB", 0, "Ali", "Владелец", QStringLiteral("a@x.uz")},
        ResolveCase{"owner_without_any_venue",
                    [](StateFixture& f) { f.put("owners/u1", {{"name", "Ali"}}); }, std::nullopt, false, false, "",
                    0, "", "", std::nullopt},
        ResolveCase{"active_employee",
                    [](StateFixture& f) { f.put("cafes/cafeC/employees/u1", employeeDoc(3, "Vali", "u1", true)); },
                    QStringLiteral("vali"), true, false, "cafeC", 3, "Vali", "Официант", std::nullopt},
        ResolveCase{"inactive_employee",
                    [](StateFixture& f) { f.put("cafes/cafeC/employees/u1", employeeDoc(3, "Vali", "u1", false)); },
                    std::nullopt, false, false, "", 0, "", "", std::nullopt},
        ResolveCase{"unknown_user", [](StateFixture&) {}, std::nullopt, false, false, "", 0, "", "", std::nullopt},
        ResolveCase{"owner_wins_over_employee_elsewhere",
                    [](StateFixture& f) {
                        f.put("owners/u1", {{"cafeId", "cafeA"}, {"name", "Ali"}});
                        // An active employee record in another venue would resolve on its own, as
                        // an earlier row shows. Here the owner document takes precedence and leads
                        // to cafeA.
                        f.put("cafes/cafeC/employees/u1", employeeDoc(3, "Vali", "u1", true));
                    },
                    std::nullopt, true, true, "cafeA", 0, "Ali", "Владелец", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });


using BindingTest = StateFixture;

TEST_F(BindingTest, OwnerWithoutCafeIdGetsItWrittenBack)
{
    put("owners/u1", {{"name", "Ali"}, {"email", "a@x.uz"}});
    put("cafes/cafeB", {{"ownerUid", "u1"}});
    auto result = runTask(state->repo().resolveContext(QStringLiteral("u1"), std::nullopt));
    ASSERT_TRUE(result && result->ok() && result->value);
    // Read without settle: the write has already been made when resolveContext finishes. The name
    // checked next shows that the field was merged in and did not replace the document.
    EXPECT_EQ(read("owners/u1").value("cafeId").toString(), "cafeB");
    EXPECT_EQ(read("owners/u1").value("name").toString(), "Ali");
}

TEST_F(BindingTest, VenueWithoutCodeGetsASixDigitClaimedCode)
{
    // The name and the settings are there to show that writing the code later leaves the other
    // fields alone.
    put("cafes/cafeA", {{"name", "Kafe"}, {"uiSettings", QVariantMap{{"theme", "dark"}}}});
    bind("cafeA");
    // The claim completes after the binding, and the venue listener brings the code.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->cafeInfo.value("code").toString().isEmpty(); }));
    const QString code = state->cafeInfo.value("code").toString();
    // The remainder of a division by 900000 lies between 0 and 899999. Adding 100000 gives 100000
    // to 999999, so the code has six digits and no leading zero.
    ASSERT_EQ(code.size(), 6);
    // Built from microseconds, not from milliseconds times 1000.
    EXPECT_EQ(code, QString::number(micros % 900000 + 100000));
    EXPECT_GE(code.toInt(), 100000);
    // The claim is kept in two places: a document named after the code that points to the venue,
    // and the code field on the venue. Both have to agree.
    EXPECT_EQ(read("cafeCodes/" + code).value("cafeId").toString(), "cafeA");
    EXPECT_EQ(read("cafes/cafeA").value("code").toString(), code);
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Kafe");
    EXPECT_EQ(state->uiSettings.value("theme").toString(), "dark");
}

TEST_F(BindingTest, EightTakenCodesLeaveTheVenueWithoutCodeUntilTheNextBinding)
{
    put("cafes/cafeA", {{"name", "Kafe"}});
    QStringList taken;
    for (qint64 i = 0; i < 8; ++i) {
        // The same sequence the claim goes through: attempt i moves the starting moment by i ×
        // 7919. The eight offsets reach 7 × 7919 = 55433, well below 900000, so the candidates are
        // all different.
        const QString code = QString::number((micros + i * 7919) % 900000 + 100000);
        taken.append(code);
        put("cafeCodes/" + code, {{"cafeId", "other"}});
    }
    bind("cafeA");
    // The claim runs on after binding, so it needs time to go through its attempts before the
    // absence of a code means anything.
    settle();
    EXPECT_EQ(state->cafeInfo.value("code").toString(), "");
    EXPECT_FALSE(read("cafes/cafeA").contains("code"));
    for (const QString& code : taken)  // never taken over from the venue that holds it
        EXPECT_EQ(read("cafeCodes/" + code).value("cafeId").toString(), "other");

    state->repo().dispose();
    // Modulo 900000 this shifts the start by 100000, which is more than the 55433 covered by the
    // taken codes. The first new candidate therefore falls outside them.
    micros += 1000000;  // a new attempt starts from another moment
    bind("cafeA");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->cafeInfo.value("code").toString().isEmpty(); }));
    const QString code = state->cafeInfo.value("code").toString();
    ASSERT_EQ(code.size(), 6);
    EXPECT_FALSE(taken.contains(code));
    EXPECT_EQ(read("cafeCodes/" + code).value("cafeId").toString(), "cafeA");
}

// A venue without a spot or an address shows (and prints) none, never the previous venue's.
TEST_F(BindingTest, AVenueWithoutSpotOrAddressShowsNoneOfThePreviousVenue)
{
    put("cafes/cafeA", {{"name", "Первое"}, {"code", "111111"}, {"spot", "Центр"}, {"address", "ул. Навои, 1"}});
    // Neither spot nor address is present, so values left over from cafeA would show up below.
    put("cafes/cafeB", {{"name", "Второе"}, {"code", "222222"}});
    bind("cafeA");
    EXPECT_EQ(state->cafeInfo.value("address").toString(), "ул. Навои, 1");
    EXPECT_EQ(state->cafeInfo.value("spot").toString(), "Центр");
    state->repo().dispose();
    bind("cafeB");
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Второе");
    EXPECT_EQ(state->cafeInfo.value("address").toString(), "");
    EXPECT_EQ(state->cafeInfo.value("spot").toString(), "");
    // An address removed later is removed on the screen too.
    put("cafes/cafeB", {{"name", "Второе"}, {"code", "222222"}, {"address", "ул. Бабура, 5"}});
    ASSERT_TRUE(waitUntil([&] { return state->cafeInfo.value("address").toString() == "ул. Бабура, 5"; }));
    // The document is written again without the address, which removes the field from the store.
    put("cafes/cafeB", {{"name", "Второе"}, {"code", "222222"}});
    EXPECT_TRUE(waitUntil([&] { return state->cafeInfo.value("address").toString().isEmpty(); }));
}

TEST_F(BindingTest, MissingVenueStillStartsTheListsAndUiSettingsNotAMapIsEmpty)
{
    // The document cafes/cafeA itself is never created. A subcollection can exist without its
    // parent, so the lists must start even then.
    put("cafes/cafeA/categories/1", {{"id", 1}, {"name", "Ichimliklar"}});
    bind("cafeA");
    ASSERT_EQ(state->categories.size(), 1);
    // With no venue document to read, the built-in name stays in place.
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Моё заведение");

    put("cafes/cafeB", {{"name", "B"}, {"code", "123456"}, {"uiSettings", "not a map"}});
    state->repo().dispose();
    bind("cafeB");
    // A text where a map belongs gives empty settings instead of failing. The code checked next
    // comes from the same document, so one unusable field does not hold back the others.
    EXPECT_TRUE(state->uiSettings.isEmpty());
    EXPECT_EQ(state->cafeInfo.value("code").toString(), "123456");
}

TEST_F(BindingTest, VenueChangesReachTheSettings)
{
    put("cafes/cafeA", {{"name", "Kafe"}, {"code", "123456"}, {"serviceFeePct", 10}});
    bind("cafeA");
    EXPECT_EQ(state->serviceFeePct, 10);
    put("cafes/cafeA", {{"name", "Kafe 2"}, {"code", "123456"}, {"serviceFeePct", 15}});
    // Waiting for the fee is enough, since the name comes with the same snapshot.
    EXPECT_TRUE(waitUntil([&] { return state->serviceFeePct == 15; }));
    EXPECT_EQ(state->cafeInfo.value("name").toString(), "Kafe 2");
}

TEST_F(BindingTest, ListsCarryDocumentIdsAndLeaveOutServerTimes)
{
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/receipts/r1", {{"id", 1}, {"sum", 5000}, {"createdAt", clock}});
    put("cafes/cafeA/transactions/t1", {{"id", 1}, {"amount", 5000}});
    put("cafes/cafeA/openChecks/o1", {{"lines", QVariantList()}});
    put("cafes/cafeA/wastes/w1", {{"what", "x"}, {"createdAt", clock}});
    // Promotions are written in the order 2, 1 and inventories in the order 1, 2, each the reverse
    // of what is expected. A list that merely kept the order of writing would fail.
    put("cafes/cafeA/promotions/2", {{"id", 2}, {"name", "B"}, {"createdAt", clock}});
    put("cafes/cafeA/promotions/1", {{"id", 1}, {"name", "A"}, {"createdAt", clock}});
    put("cafes/cafeA/inventories/1", {{"id", 1}, {"createdAt", clock}});
    put("cafes/cafeA/inventories/2", {{"id", 2}, {"createdAt", clock}});
    put("cafes/cafeA/inventories/x", {{"noId", true}});  // not in the list ordered by id
    bind("cafeA");
    ASSERT_EQ(state->receipts.size(), 1);
    EXPECT_EQ(state->receipts.first().docId, std::optional<QString>("r1"));
    EXPECT_EQ(state->todayStats.value("revenue"), 5000);  // recomputed on the snapshot
    ASSERT_EQ(state->transactions.size(), 1);
    EXPECT_EQ(state->transactions.first().docId, std::optional<QString>("t1"));
    ASSERT_EQ(state->openChecks.size(), 1);
    // Open checks are kept as plain maps with no docId member, so the document id travels inside
    // the map under its own key.
    EXPECT_EQ(state->openChecks.first().value("_docId").toString(), "o1");
    EXPECT_TRUE(state->openChecksLoaded);
    ASSERT_EQ(state->wastes.size(), 1);
    EXPECT_FALSE(state->wastes.first().contains("createdAt"));
    ASSERT_EQ(state->promotions.size(), 2);
    EXPECT_EQ(state->promotions.at(0).value("name").toString(), "A");  // ascending by id
    EXPECT_FALSE(state->promotions.first().contains("createdAt"));
    ASSERT_EQ(state->inventories.size(), 2);
    EXPECT_EQ(state->inventories.at(0).value("id").toLongLong(), 2);  // descending by id
}

TEST_F(BindingTest, ADocumentThatCannotBeReadIsLeftOutWithoutEmptyingItsList)
{
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/products/1", {{"id", 1}, {"name", "Choy"}});
    put("cafes/cafeA/products/2", {{"id", 2}, {"name", QVariantList{1, 2}}});  // a list where a text belongs
    put("cafes/cafeA/products/3", {{"name", "no id"}});
    put("cafes/cafeA/products/4", {{"id", 4}, {"name", "Qahva"}});
    bind("cafeA");
    QStringList names;
    for (const Product& p : state->products)
        names.append(p.name);
    // Sorted because the test is about which products survive, not about their order.
    names.sort();
    EXPECT_EQ(names, QStringList({"Choy", "Qahva"}));

    // The two unusable documents are still stored, so the next snapshot meets them again and must
    // still deliver the third good product.
    put("cafes/cafeA/products/5", {{"id", 5}, {"name", "Sharbat"}});  // later snapshots too
    EXPECT_TRUE(waitUntil([&] { return state->products.size() == 3; }));
}

TEST_F(BindingTest, EmptyWarehousesKeepTheDefaultOne)
{
    put("cafes/cafeA", {{"code", "123456"}});
    bind("cafeA");
    // An empty snapshot does not clear the list, so there is always a warehouse to choose.
    ASSERT_EQ(state->storages.size(), 1);
    EXPECT_EQ(state->storages.first().value("name").toString(), "Основной склад");

    put("cafes/cafeA/storages/5", {{"id", 5}, {"name", "Bar"}, {"sum", 0}, {"createdAt", clock}});
    ASSERT_TRUE(waitUntil([&] { return state->storageNames() == QStringList({"Bar"}); }));
    EXPECT_TRUE(state->storages.first().contains("createdAt"));  // warehouses keep every key

    remove("cafes/cafeA/storages/5");
    // The deletion produces an empty snapshot, which is ignored just as at the start. No change is
    // expected, so there is no condition to wait for and settle is used instead.
    settle();
    EXPECT_EQ(state->storageNames(), QStringList({"Bar"}));  // the last one deleted elsewhere stays
}

TEST_F(BindingTest, TwoOpenShiftsTheHigherIdIsCurrentAndTheOtherIsNowhere)
{
    put("cafes/cafeA", {{"code", "123456"}});
    auto shiftDoc = [&](qint64 id, bool closed) {
        Shift s;
        s.id = id;
        s.openedAt = clock;
        // A shift counts as open as long as it has no closing time.
        if (closed)
            s.closedAt = clock;
        return shiftToMap(s);
    };
    put("cafes/cafeA/shifts/1", shiftDoc(1, true));
    put("cafes/cafeA/shifts/2", shiftDoc(2, false));
    put("cafes/cafeA/shifts/3", shiftDoc(3, false));
    put("cafes/cafeA/shifts/4", shiftDoc(4, true));
    bind("cafeA");
    ASSERT_TRUE(state->currentShift.has_value());
    EXPECT_EQ(state->currentShift->id, 3);
    // Shift 2 is open but not current, so it appears neither here nor in currentShift. The closed
    // ones are listed from the highest id down.
    ASSERT_EQ(state->closedShifts.size(), 2);
    EXPECT_EQ(state->closedShifts.at(0).id, 4);
    EXPECT_EQ(state->closedShifts.at(1).id, 1);
    // The next id is one above the highest stored id, closed shifts included: 4 + 1 = 5. Counting
    // from the current shift would give 4, which is taken.
    EXPECT_EQ(state->newShiftId(), 5);
}

TEST_F(BindingTest, EmployeesListenerRefreshesTheSignedInEmployee)
{
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/employees/u1", employeeDoc(1, "Old name", "u1", true));
    // The id is left unset and the name is about to change, so the uid is what ties this employee
    // to the stored record.
    Employee me;
    me.name = QStringLiteral("Old name");
    me.uid = QStringLiteral("u1");
    state->currentEmployee = me;
    bind("cafeA");
    EXPECT_TRUE(state->employeesLoaded);
    put("cafes/cafeA/employees/u1", employeeDoc(1, "New name", "u1", true));
    EXPECT_TRUE(waitUntil([&] { return state->currentEmployee->name == "New name"; }));
}

TEST_F(BindingTest, DisposeClearsEveryListOfTheVenueAndStopsWriting)
{
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/categories/1", {{"id", 1}, {"name", "C"}});
    put("cafes/cafeA/products/1", {{"id", 1}, {"name", "P"}});
    put("cafes/cafeA/ingredients/1", {{"id", 1}, {"name", "I"}});
    put("cafes/cafeA/clients/1", {{"id", 1}, {"name", "K"}});
    put("cafes/cafeA/accounts/9", {{"id", 9}, {"name", "Kassa"}});
    put("cafes/cafeA/receipts/r", {{"id", 1}, {"sum", 100}, {"createdAt", clock}});
    put("cafes/cafeA/storages/4", {{"id", 4}, {"name", "Bar"}});
    put("cafes/cafeA/employees/u1", employeeDoc(1, "E", "u1", true));
    put("cafes/cafeA/openChecks/o", {{"x", 1}});
    put("cafes/cafeA/promotions/1", {{"id", 1}});
    bind("cafeA");
    ASSERT_EQ(state->products.size(), 1);
    ASSERT_EQ(state->accounts.size(), 1);
    // Remembered because clearing the open checks has to raise the revision by one, which lets
    // whoever compares revisions notice the emptied list.
    const qint64 rev = state->openChecksRev;

    state->repo().dispose();
    EXPECT_FALSE(state->repo().isBound());
    EXPECT_TRUE(state->categories.isEmpty());
    EXPECT_TRUE(state->products.isEmpty());
    EXPECT_TRUE(state->ingredients.isEmpty());
    EXPECT_TRUE(state->clients.isEmpty());
    EXPECT_TRUE(state->receipts.isEmpty());
    EXPECT_TRUE(state->employees.isEmpty());
    EXPECT_TRUE(state->openChecks.isEmpty());
    EXPECT_TRUE(state->promotions.isEmpty());
    EXPECT_FALSE(state->employeesLoaded);
    EXPECT_FALSE(state->openChecksLoaded);
    EXPECT_EQ(state->openChecksRev, rev + 1);
    EXPECT_EQ(state->todayStats.value("revenue"), 0);
    // Accounts and warehouses return to their built-in defaults instead of becoming empty, unlike
    // the lists above.
    EXPECT_EQ(state->accounts, VenueRecords::defaultAccounts());
    EXPECT_EQ(state->storages, VenueRecords::defaultStorages());

    // Nothing reaches the old venue any more, and nothing comes from it.
    state->cafeId.reset();
    // Without a venue the category is still added in memory, but no document may be written for
    // it.
    state->addCategory(Category{2, QStringLiteral("After"), 0, false});
    // A write from elsewhere to the old venue. If a listener had survived dispose, it would
    // replace the list and bring in "Late".
    put("cafes/cafeA/categories/3", {{"id", 3}, {"name", "Late"}});
    settle();
    EXPECT_FALSE(exists("cafes/cafeA/categories/2"));
    ASSERT_EQ(state->categories.size(), 1);
    EXPECT_EQ(state->categories.first().name, "After");
}

TEST_F(BindingTest, CafeIdByCodeAcceptsOnlySixDigits)
{
    put("cafeCodes/123456", {{"cafeId", "cafeA"}});
    put("cafeCodes/654321", {{"other", "x"}});
    // A code that leads nowhere is a successful call with an empty value, so the inner check holds
    // for malformed input too.
    const auto lookup = [&](const QString& code) {
        auto result = runTask(state->repo().cafeIdByCode(code));
        EXPECT_TRUE(result && result->ok());
        return result ? result->value : std::nullopt;
    };
    EXPECT_EQ(lookup("123456"), std::optional<QString>("cafeA"));
    // Spaces and line breaks around the code are trimmed before its length is checked.
    EXPECT_EQ(lookup("  123456 \n"), std::optional<QString>("cafeA"));
    EXPECT_EQ(lookup("654321"), std::nullopt);  // no "cafeId" field
    EXPECT_EQ(lookup("111111"), std::nullopt);
    EXPECT_EQ(lookup("12345"), std::nullopt);
    EXPECT_EQ(lookup("1234567"), std::nullopt);
    // Six characters long, so a length check alone would let it through, and the slash would split
    // the document path.
    EXPECT_EQ(lookup("12/456"), std::nullopt);
    EXPECT_EQ(lookup(".."), std::nullopt);
    // QChar::isDigit accepts these as digits, so the check has to be limited to 0 to 9.
    EXPECT_EQ(lookup("١٢٣٤٥٦"), std::nullopt);  // digits of another script
}

TEST_F(BindingTest, TouchLastLoginWritesOnlyWhileBound)
{
    // Called before any venue is bound, when there is no employee document to address. The call
    // has to end quietly without writing.
    runTask(state->repo().touchLastLogin(QStringLiteral("u1"), QStringLiteral("15.05 14:30")));
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/employees/u1", employeeDoc(1, "E", "u1", true));
    bind("cafeA");
    auto error = runTask(state->repo().touchLastLogin(QStringLiteral("u1"), QStringLiteral("15.05 14:30")));
    ASSERT_TRUE(error && error->ok());
    const QVariantMap doc = read("cafes/cafeA/employees/u1");
    EXPECT_EQ(doc.value("lastLogin").toString(), "15.05 14:30");
    // The name survives, so the login time is merged into the record and does not replace it.
    EXPECT_EQ(doc.value("name").toString(), "E");
}

TEST_F(BindingTest, TwoRegistersOnOneDatabaseSeeEachOthersWrites)
{
    put("cafes/cafeA", {{"code", "123456"}});
    // A second store opened on the same database, standing for another register. Its writes do not
    // pass through the first store's listeners directly, so each side has to discover them.
    auto secondStore = openStore();
    ASSERT_TRUE(secondStore);
    // A short interval on both stores makes them look for outside changes often, which keeps the
    // waits below brief.
    secondStore->setExternalCheckInterval(10);
    store->setExternalCheckInterval(10);
    auto second = makeState(secondStore.get());
    bind("cafeA");
    bind("cafeA", second.get());

    state->addProduct(makeProduct(1, QStringLiteral("Somsa"), 8000));
    EXPECT_TRUE(waitUntil([&] { return second->products.size() == 1; }, 10000));
    EXPECT_EQ(second->products.first().name, "Somsa");

    // The opposite direction is tried as well, since each store does its own checking.
    second->addClient(makeClient(4, QStringLiteral("Dilnoza")));
    EXPECT_TRUE(waitUntil([&] { return state->clients.size() == 1; }, 10000));
    // The second state is released while the store it works on still exists.
    second.reset();
}
