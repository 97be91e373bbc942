/*
 * Runs the staff functions on local accounts and the embedded store, and checks who may call them
 * and what they leave behind. The caller is whoever is signed in on the shared auth object, so
 * tests change the caller by signing out and in there. A call touches two places, the accounts
 * file and the venue's employees collection, and the tests look at both: documents through db,
 * accounts by trying to sign in. Refusals are checked by their status and by the absence of
 * traces.
 */
#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/auth/staff_email.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "cloud/functions/embedded_functions.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Used both by the functions, which build the sign-in addresses, and by the tests, which sign in
// with them. The two must agree, or the accounts would not be found.
const QString kDomain = QStringLiteral("staff.test");

// Waits up to 30 seconds for a task. A task that does not finish fails the test but still yields a
// default T, so T needs a default constructor and the test goes on.
template <class T>
T run(QCoro::Task<T> task)
{
    std::optional<T> result = testsupport::runTask(std::move(task), 30000);
    EXPECT_TRUE(result.has_value()) << "the call did not complete";
    return result.value_or(T{});
}

// A signed-in owner of venue "c1", whose own employee record has id 1.
class EmbeddedFunctionsTest : public ::testing::Test {
protected:
    // The order matters: the store is opened before db and functions take its pointer, and the
    // account is created before its uid goes into the documents.
    void SetUp() override
    {
        firestore::Error error;
        store = firestore::EmbeddedStore::open(QDir(dir.path()).filePath(QStringLiteral("db.sqlite")), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
        db = firestore::Firestore(store.get());
        functions = std::make_unique<EmbeddedFunctions>(EmbeddedAuthBackend::accountsFile(dir.path()), &auth, store.get(), kDomain);
        // Creating the account signs it in, which is why currentUser() can be used from the next
        // line on.
        ASSERT_TRUE(run(auth.createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
        ASSERT_TRUE(run(db.document(QStringLiteral("cafes/c1")).set({{"name", "Кафе"}, {"ownerUid", auth.currentUser()->uid}})).ok());
        // The record's path ends in the account's uid, the same layout that createEmployee uses.
        // Its id of 1 is what makes the next employee number 2.
        ASSERT_TRUE(run(db.document("cafes/c1/employees/" + auth.currentUser()->uid)
                            .set({{"id", 1}, {"name", "Owner"}, {"role", "Владелец"}, {"uid", auth.currentUser()->uid}}))
                        .ok());
    }

    CallableResult call(const QString& name, const QVariantMap& data) { return run(functions->call(name, data)); }

    // A complete and valid request. The tests vary one field at a time, so a refusal can be put
    // down to that field.
    QVariantMap employeeData(const QString& login, const QString& password, const QString& cafeId = QStringLiteral("c1"))
    {
        return QVariantMap{
            {"cafeId", cafeId}, {"login", login}, {"password", password}, {"name", "Алия"}, {"role", "Кассир"},
            {"phone", "+998 90 000 00 00"}, {"pinSalt", "c2FsdA=="}, {"pinHash", "abcdef"},
        };
    }

    // Whether the staff account signs in with its address; the owner is signed in again afterwards.
    QString signInCode(const QString& login, const QString& password, const QString& cafeId = QStringLiteral("c1"))
    {
        // A second backend on the same accounts file, with a session file of its own: the sign-in
        // is tried without changing who is signed in on auth. The result is the error code, and an
        // empty one means that the sign-in worked.
        EmbeddedAuthBackend other(EmbeddedAuthBackend::accountsFile(dir.path()), QDir(dir.path()).filePath("other_session.json"));
        return run(other.signInWithEmailAndPassword(staffSignInEmail(login, cafeId, kDomain), password)).error.code;
    }

    // The order of the members counts. The directory comes first because auth takes its paths from
    // it when constructed, and functions comes last so that it is destroyed before the store and
    // the auth object it points to.
    QTemporaryDir dir;
    std::unique_ptr<firestore::EmbeddedStore> store;
    firestore::Firestore db;
    EmbeddedAuthBackend auth{EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path())};
    std::unique_ptr<EmbeddedFunctions> functions;
};

TEST_F(EmbeddedFunctionsTest, CreateEmployeeMakesTheAccountAndTheDocument)
{
    // The login has spaces and a capital on purpose. For the account it is trimmed and put in
    // lower case, so "cashier_2" signs in, while the document keeps " Cashier_2 " as typed.
    const CallableResult result = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral(" Cashier_2 "), QStringLiteral("secret22")));
    ASSERT_TRUE(result.ok()) << result.error.status.toStdString() << " " << result.error.message.toStdString();
    const QString uid = result.data.toMap().value("uid").toString();
    ASSERT_FALSE(uid.isEmpty());

    EXPECT_EQ(signInCode(QStringLiteral("cashier_2"), QStringLiteral("secret22")), "");
    EXPECT_EQ(signInCode(QStringLiteral("cashier_2"), QStringLiteral("wrong-one")), "wrong-password");

    const auto doc = run(db.document("cafes/c1/employees/" + uid).get());
    ASSERT_TRUE(doc.ok());
    ASSERT_TRUE(doc.value.exists);
    const firestore::Document& data = doc.value.data;
    // One above the owner's id of 1. The type is compared too: the number is stored as a 64-bit
    // integer.
    EXPECT_EQ(data.value("id"), QVariant(qint64(2)));
    EXPECT_EQ(data.value("uid").toString(), uid);
    EXPECT_EQ(data.value("name").toString(), "Алия");
    EXPECT_EQ(data.value("role").toString(), "Кассир");
    EXPECT_EQ(data.value("login").toString(), " Cashier_2 ");
    EXPECT_EQ(data.value("phone").toString(), "+998 90 000 00 00");
    // The empty pin, the active flag and the two zero counters are not in the request; the
    // function adds them.
    EXPECT_EQ(data.value("pin").toString(), "");
    EXPECT_EQ(data.value("pinSalt").toString(), "c2FsdA==");
    EXPECT_EQ(data.value("pinHash").toString(), "abcdef");
    EXPECT_EQ(data.value("active"), QVariant(true));
    EXPECT_EQ(data.value("revenue"), QVariant(qint64(0)));
    EXPECT_EQ(data.value("checks"), QVariant(qint64(0)));
    // The password belongs to the account and must not reach the document, which other staff
    // records sit beside.
    EXPECT_FALSE(data.contains("password"));
    // The caller stays who they were.
    EXPECT_EQ(auth.currentUser()->email, "owner@cafe.uz");
}

TEST_F(EmbeddedFunctionsTest, RefusedCreationsLeaveNothingBehind)
{
    // This first cashier takes the login that a case below asks for again in capitals.
    ASSERT_TRUE(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1"))).ok());

    struct Case {
        const char* what;
        QVariantMap data;
        const char* status;
    };
    // Starts from a valid request, so the number in place of the text is its single fault.
    QVariantMap numberLogin = employeeData(QStringLiteral("x"), QStringLiteral("secret1"));
    numberLogin["login"] = 5;
    // "CASHIER" clashes because logins are compared in lower case. A password of five characters
    // is refused, while the seven of "secret1" are accepted. The last case matters because the
    // venue id becomes part of a document path, where a slash would start another level.
    const Case cases[] = {
        {"login taken in this venue", employeeData(QStringLiteral("CASHIER"), QStringLiteral("secret1")), "ALREADY_EXISTS"},
        {"short password", employeeData(QStringLiteral("waiter"), QStringLiteral("12345")), "INVALID_ARGUMENT"},
        {"login of Cyrillic letters only", employeeData(QStringLiteral("Кассир"), QStringLiteral("secret1")), "INVALID_ARGUMENT"},
        {"empty login", employeeData(QStringLiteral("  "), QStringLiteral("secret1")), "INVALID_ARGUMENT"},
        {"login not a text", numberLogin, "INVALID_ARGUMENT"},
        {"unknown venue", employeeData(QStringLiteral("waiter"), QStringLiteral("secret1"), QStringLiteral("nope")), "NOT_FOUND"},
        {"venue id with a slash", employeeData(QStringLiteral("waiter"), QStringLiteral("secret1"), QStringLiteral("c1/x")), "INVALID_ARGUMENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(QStringLiteral("createEmployee"), c.data).error.status, c.status);
    }
    const auto employees = run(db.collection(QStringLiteral("cafes/c1/employees")).get());
    EXPECT_EQ(employees.value.documents.size(), 2);  // the owner and the first cashier
    // Both venues are checked because the refused requests for "waiter" named both. An account
    // left over from one of them would answer with another code than user-not-found.
    EXPECT_EQ(signInCode(QStringLiteral("waiter"), QStringLiteral("secret1")), "user-not-found");
    EXPECT_EQ(signInCode(QStringLiteral("waiter"), QStringLiteral("secret1"), QStringLiteral("nope")), "user-not-found");
}

TEST_F(EmbeddedFunctionsTest, TheSameLoginInTwoVenuesIsTwoAccounts)
{
    // The owner has no employee record in this venue; being its ownerUid is enough to add staff.
    ASSERT_TRUE(run(db.document(QStringLiteral("cafes/c2")).set({{"name", "Второе"}, {"ownerUid", auth.currentUser()->uid}})).ok());
    const auto first = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1")));
    // The passwords differ, so the sign-in below can succeed only with the account of the second
    // venue.
    const auto second = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret2"), QStringLiteral("c2")));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.data.toMap().value("uid"), second.data.toMap().value("uid"));
    EXPECT_EQ(signInCode(QStringLiteral("cashier"), QStringLiteral("secret2"), QStringLiteral("c2")), "");
    const auto doc = run(db.document("cafes/c2/employees/" + second.data.toMap().value("uid").toString()).get());
    // Ids are counted per venue: c2 had no employees yet, although c1 already has two.
    EXPECT_EQ(doc.value.data.value("id"), QVariant(qint64(1)));  // the first employee of that venue
}

TEST_F(EmbeddedFunctionsTest, DeleteEmployeeRemovesTheAccountAndTheDocument)
{
    const QString uid = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1")))
                            .data.toMap().value("uid").toString();
    ASSERT_FALSE(uid.isEmpty());

    const CallableResult removed = call(QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}, {"uid", uid}});
    ASSERT_TRUE(removed.ok()) << removed.error.message.toStdString();
    // Both halves must go: a record left behind would still list the employee, and an account left
    // behind could still sign in and block the login.
    EXPECT_FALSE(run(db.document("cafes/c1/employees/" + uid).get()).value.exists);
    EXPECT_EQ(signInCode(QStringLiteral("cashier"), QStringLiteral("secret1")), "user-not-found");
    // The login is free again.
    EXPECT_TRUE(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1"))).ok());

    // The uid is required, and since it becomes part of a path, one with a slash is refused before
    // anything is looked up.
    EXPECT_EQ(call(QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}}).error.status, "INVALID_ARGUMENT");
    EXPECT_EQ(call(QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}, {"uid", "../x"}}).error.status, "INVALID_ARGUMENT");
}

TEST_F(EmbeddedFunctionsTest, OnlyASignedInUserMayCall)
{
    // The functions read the current user from this same object, so signing out here leaves the
    // call without a caller.
    auth.signOut();
    EXPECT_EQ(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1"))).error.status,
              "UNAUTHENTICATED");
    EXPECT_EQ(signInCode(QStringLiteral("cashier"), QStringLiteral("secret1")), "user-not-found");
}

TEST_F(EmbeddedFunctionsTest, OnlyTheOwnerOrAManagerOfTheVenueMayAddOrRemoveStaff)
{
    // Done while the owner is still signed in, since the cashier could not add himself.
    const QString cashierUid = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1")))
                                   .data.toMap().value("uid").toString();
    ASSERT_FALSE(cashierUid.isEmpty());
    ASSERT_TRUE(run(db.document(QStringLiteral("cafes/c2")).set({{"name", "Чужое"}, {"ownerUid", "someone-else"}})).ok());

    // The cashier, signed in on this register, may not add staff or remove anyone.
    auth.signOut();
    ASSERT_TRUE(run(auth.signInWithEmailAndPassword(staffSignInEmail(QStringLiteral("cashier"), QStringLiteral("c1"), kDomain),
                                                    QStringLiteral("secret1")))
                    .ok());
    EXPECT_EQ(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("waiter"), QStringLiteral("secret1"))).error.status,
              "PERMISSION_DENIED");
    // The uid is the cashier's own. The right to remove staff is checked before the rule against
    // removing oneself, so this is PERMISSION_DENIED and not the FAILED_PRECONDITION that a
    // manager gets.
    EXPECT_EQ(call(QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}, {"uid", cashierUid}}).error.status, "PERMISSION_DENIED");
    EXPECT_EQ(signInCode(QStringLiteral("waiter"), QStringLiteral("secret1")), "user-not-found");

    // Promoted to manager, the same account may.
    ASSERT_TRUE(run(db.document("cafes/c1/employees/" + cashierUid).update({{"role", "Управляющий"}})).ok());
    // No new sign-in in between: the role is read from the employee record at the time of the
    // call. The login is still free because the refused attempt left no account.
    EXPECT_TRUE(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("waiter"), QStringLiteral("secret1"))).ok());

    // The owner of one venue has no say over another's staff.
    auth.signOut();
    ASSERT_TRUE(run(auth.signInWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    EXPECT_EQ(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("waiter"), QStringLiteral("secret1"), QStringLiteral("c2")))
                  .error.status,
              "PERMISSION_DENIED");
    // The uid is a real employee of c1, but the venue named in the request decides, and c2 belongs
    // to someone else. The next line checks that the record in c1 was not touched.
    EXPECT_EQ(call(QStringLiteral("deleteEmployee"), {{"cafeId", "c2"}, {"uid", cashierUid}}).error.status, "PERMISSION_DENIED");
    EXPECT_TRUE(run(db.document("cafes/c1/employees/" + cashierUid).get()).value.exists);
}

TEST_F(EmbeddedFunctionsTest, AManagerNeitherRemovesTheOwnerHimselfOrOutsidersNorMakesAnOwner)
{
    // Kept now, because after the manager signs in currentUser() is somebody else.
    const QString ownerUid = auth.currentUser()->uid;
    QVariantMap managerData = employeeData(QStringLiteral("manager"), QStringLiteral("secret1"));
    managerData["role"] = "Управляющий";
    const QString managerUid = call(QStringLiteral("createEmployee"), managerData).data.toMap().value("uid").toString();
    const QString cashierUid = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret1")))
                                   .data.toMap().value("uid").toString();
    ASSERT_FALSE(managerUid.isEmpty());
    ASSERT_FALSE(cashierUid.isEmpty());
    // Another venue of the same owner, with its own cashier; and a co-owner here.
    ASSERT_TRUE(run(db.document(QStringLiteral("cafes/c2")).set({{"name", "Второе"}, {"ownerUid", ownerUid}})).ok());
    // The same login as the cashier of c1 but another password, so the check at the end can tell
    // the two accounts apart.
    const QString outsiderUid = call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("cashier"), QStringLiteral("secret2"), QStringLiteral("c2")))
                                    .data.toMap().value("uid").toString();
    ASSERT_FALSE(outsiderUid.isEmpty());
    // A record without an account is enough here: the refusal rests on the role in the document,
    // as this uid is not the venue's ownerUid.
    ASSERT_TRUE(run(db.document(QStringLiteral("cafes/c1/employees/coowner")).set({{"id", 9}, {"role", "Владелец"}, {"uid", "coowner"}})).ok());

    auth.signOut();
    ASSERT_TRUE(run(auth.signInWithEmailAndPassword(staffSignInEmail(QStringLiteral("manager"), QStringLiteral("c1"), kDomain),
                                                    QStringLiteral("secret1")))
                    .ok());
    // The data is kept because it is used twice: refused for the manager, accepted for the owner
    // at the end.
    QVariantMap ownerData = employeeData(QStringLiteral("boss"), QStringLiteral("secret1"));
    ownerData["role"] = "Владелец";
    struct Case {
        const char* what;
        QString function;
        QVariantMap data;
        const char* status;
    };
    // The two outsider cases differ by the venue named. Under c1 the manager has rights but no
    // such employee exists, so NOT_FOUND; under c2 he has no rights, so PERMISSION_DENIED comes
    // first. Removing himself has a status of its own, since his role would otherwise allow it.
    const Case refused[] = {
        {"the venue's owner", "deleteEmployee", {{"cafeId", "c1"}, {"uid", ownerUid}}, "PERMISSION_DENIED"},
        {"an employee with the owner role", "deleteEmployee", {{"cafeId", "c1"}, {"uid", "coowner"}}, "PERMISSION_DENIED"},
        {"himself", "deleteEmployee", {{"cafeId", "c1"}, {"uid", managerUid}}, "FAILED_PRECONDITION"},
        {"another venue's employee named under this venue", "deleteEmployee", {{"cafeId", "c1"}, {"uid", outsiderUid}}, "NOT_FOUND"},
        {"another venue's employee under that venue", "deleteEmployee", {{"cafeId", "c2"}, {"uid", outsiderUid}}, "PERMISSION_DENIED"},
        {"a new owner", "createEmployee", ownerData, "PERMISSION_DENIED"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(c.function, c.data).error.status, c.status);
    }
    // Every account and record is still there.
    EXPECT_EQ(signInCode(QStringLiteral("cashier"), QStringLiteral("secret2"), QStringLiteral("c2")), "");
    EXPECT_EQ(signInCode(QStringLiteral("manager"), QStringLiteral("secret1")), "");
    // The owner, the manager, the cashier and the co-owner. The refused "boss" would have made
    // five.
    EXPECT_EQ(run(db.collection(QStringLiteral("cafes/c1/employees")).get()).value.documents.size(), 4);
    EXPECT_TRUE(run(db.document("cafes/c2/employees/" + outsiderUid).get()).value.exists);
    EXPECT_EQ(signInCode(QStringLiteral("boss"), QStringLiteral("secret1")), "user-not-found");
    // The owner's account is tried in a separate session, so the manager stays signed in on auth
    // for the calls that follow.
    EmbeddedAuthBackend ownerSession(EmbeddedAuthBackend::accountsFile(dir.path()), QDir(dir.path()).filePath("owner_session.json"));
    EXPECT_TRUE(run(ownerSession.signInWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());

    // What a manager may do still works: add a waiter and remove a cashier of the venue.
    EXPECT_TRUE(call(QStringLiteral("createEmployee"), employeeData(QStringLiteral("waiter"), QStringLiteral("secret1"))).ok());
    EXPECT_TRUE(call(QStringLiteral("deleteEmployee"), {{"cafeId", "c1"}, {"uid", cashierUid}}).ok());
    EXPECT_EQ(signInCode(QStringLiteral("cashier"), QStringLiteral("secret1")), "user-not-found");

    // The owner may make another owner.
    auth.signOut();
    // Back to the owner, so the same request as before now differs only in who makes it.
    ASSERT_TRUE(run(auth.signInWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    EXPECT_TRUE(call(QStringLiteral("createEmployee"), ownerData).ok());
}

TEST_F(EmbeddedFunctionsTest, UnknownFunctionsAndAMissingStoreFail)
{
    // Everything but the store is in order: the owner is signed in and the data is valid. The
    // failure can therefore come only from the null store.
    EmbeddedFunctions storeless(EmbeddedAuthBackend::accountsFile(dir.path()), &auth, nullptr, kDomain);
    const QVariantMap data = employeeData(QStringLiteral("cashier"), QStringLiteral("secret1"));
    EXPECT_EQ(run(storeless.call(QStringLiteral("createEmployee"), data)).error.status, "UNAVAILABLE");
    // An unknown name gets NOT_FOUND from the function layer itself, even with a signed-in owner
    // and a working store.
    EXPECT_EQ(call(QStringLiteral("resetEverything"), {}).error.status, "NOT_FOUND");
}

}  // namespace
