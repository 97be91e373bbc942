/*
 * Checks how the auth service cleans its input, reports errors and announces the current user,
 * working against a real embedded backend whose files live in a temporary directory. The calls are
 * coroutines, so the tests drive them to completion through run() when a result is wanted and
 * finish() when there is none. Registering also signs the new user in, which is why many tests
 * sign out before the next step.
 */
#include "app/services/auth_service.h"
#include "cloud/auth/embedded_auth_backend.h"
#include "tests/support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A call that does not complete records a failure and yields a default T, so the test goes on with
// an empty result instead of reading an empty optional. T must therefore be default-constructible.
template <class T>
T run(QCoro::Task<T> task)
{
    std::optional<T> result = testsupport::runTask(std::move(task), 30000);
    EXPECT_TRUE(result.has_value()) << "the call did not complete";
    return result.value_or(T{});
}

// Gives a void task a value, so that finish() can tell completion from a timeout by has_value().
QCoro::Task<bool> completion(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

void finish(QCoro::Task<void> task)
{
    EXPECT_TRUE(testsupport::runTask(completion(std::move(task))).has_value()) << "the call did not complete";
}

// The login is trimmed, lower-cased and stripped of everything but Latin letters, digits, dot,
// underscore and hyphen, while the venue id keeps its case: " Cashier_2 " at "AbC123" gives
// "cashier_2@AbC123." plus the domain. The domain must not start with a dot, since the address
// already puts one before it.
TEST(EmployeeEmail, BuildsTheStaffAddressFromLoginAndVenue)
{
    const QString domain = AuthService::staffEmailDomain();
    struct Case {
        QString login;
        QString cafeId;
        QString expected;
    };
    const Case cases[] = {
        {" Cashier_2 ", "AbC123", "cashier_2@AbC123." + domain},
        {"Ivan Petrov", "v1", "ivanpetrov@v1." + domain},
        {"Кассир", "v1", "@v1." + domain},                  // nothing but Cyrillic: empty local part
        {"Анна.К-1", "v1", ".-1@v1." + domain},
        {"\tanna.b_c-d\n", "v1", "anna.b_c-d@v1." + domain},
        {"o'neil+bar@x", "v1", "oneilbarx@v1." + domain},
        {"", "v1", "@v1." + domain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        EXPECT_EQ(AuthService::employeeEmail(c.login, c.cafeId), c.expected);
    }
    EXPECT_EQ(AuthService::employeeEmail("CASHIER", "v1"), AuthService::employeeEmail("  cashier ", "v1"));
    EXPECT_NE(AuthService::employeeEmail("cashier", "v1"), AuthService::employeeEmail("cashier", "v2"));
    EXPECT_FALSE(domain.isEmpty());
    EXPECT_FALSE(domain.startsWith('.'));
}

// Member order matters: the directory is made before the backend that uses its paths, the backend
// before the service that gets its address, and destruction runs the other way.
class AuthServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    EmbeddedAuthBackend backend{EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path())};
    AuthService auth{&backend};
};

TEST_F(AuthServiceTest, TheOwnersEMailIsTrimmedAndThePasswordIsNot)
{
    const auto registered = run(auth.registerOwner("  owner@cafe.uz ", " pass word "));
    ASSERT_TRUE(registered.ok()) << registered.error.code.toStdString();
    EXPECT_EQ(registered.value.user->email, "owner@cafe.uz");
    EXPECT_EQ(auth.currentUser(), registered.value.user);

    finish(auth.signOut());
    EXPECT_FALSE(auth.currentUser());
    // The same password without its outer spaces is refused, which shows that registration kept
    // them.
    EXPECT_EQ(run(auth.signInOwner("owner@cafe.uz", "pass word")).error.code, "wrong-password");
    const auto signedIn = run(auth.signInOwner("\towner@cafe.uz  ", " pass word "));
    ASSERT_TRUE(signedIn.ok());
    EXPECT_EQ(signedIn.value.user, registered.value.user);
    EXPECT_TRUE(run(auth.sendPasswordReset("  owner@cafe.uz  ")).ok());
}

TEST_F(AuthServiceTest, ASecondRegistrationWithTheSameEMailFails)
{
    ASSERT_TRUE(run(auth.registerOwner("owner@cafe.uz", "secret1")).ok());
    finish(auth.signOut());
    // The address differs from the first in case and a leading space, yet counts as the same
    // account. Having signed out before, the test can also see that the failed attempt signs
    // nobody in.
    const auto again = run(auth.registerOwner(" Owner@cafe.uz", "secret2"));
    EXPECT_EQ(again.error.code, "email-already-in-use");
    EXPECT_FALSE(again.value.user);
    EXPECT_FALSE(auth.currentUser());
}

TEST_F(AuthServiceTest, StaffSignInUsesTheStaffAddress)
{
    // The staff account is made directly in the backend, so the sign-in below succeeds only if the
    // service builds the same address from the login and venue.
    ASSERT_TRUE(run(backend.createUserWithEmailAndPassword(AuthService::employeeEmail("cashier_2", "AbC123"), "secret1")).ok());
    finish(auth.signOut());
    const auto signedIn = run(auth.signInEmployee(" Cashier_2 ", "AbC123", "secret1"));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error.code.toStdString();
    // The backend reports the address in lower case, although employeeEmail() keeps the capitals
    // of "AbC123".
    EXPECT_EQ(signedIn.value.user->email, AuthService::employeeEmail("cashier_2", "AbC123").toLower());
    finish(auth.signOut());
    EXPECT_EQ(run(auth.signInEmployee("cashier_2", "OtherVenue", "secret1")).error.code, "user-not-found");
    // A login of Cyrillic letters only goes to the backend as it is and is refused there.
    EXPECT_EQ(run(auth.signInEmployee("Кассир", "AbC123", "secret1")).error.code, "invalid-email");
}

TEST_F(AuthServiceTest, TheStateStreamAndTheSignalFollowSignInAndSignOut)
{
    std::vector<std::optional<AuthUser>> streamed;
    AuthStateRegistration registration =
        auth.authStateChanges([&](const std::optional<AuthUser>& user) { streamed.push_back(user); });
    QSignalSpy signal(&auth, &AuthService::authStateChanged);
    // Both channels first report the current state, here no user. Waiting for that before
    // registering keeps the order fixed: entry 0 is empty, entry 1 the new user, entry 2 empty
    // again after sign-out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return streamed.size() == 1 && signal.size() == 1; }));
    EXPECT_FALSE(streamed[0]);

    const auto registered = run(auth.registerOwner("owner@cafe.uz", "secret1"));
    ASSERT_TRUE(registered.ok());
    finish(auth.signOut());
    ASSERT_EQ(streamed.size(), 3u);
    EXPECT_EQ(streamed[1], registered.value.user);
    EXPECT_FALSE(streamed[2]);
    ASSERT_EQ(signal.size(), 3);
    EXPECT_EQ(signal[1][0].value<std::optional<AuthUser>>(), registered.value.user);
}

// The real local backend, as if it had a mail server that sends or refuses every e-mail.
class BackendWithMail : public EmbeddedAuthBackend {
public:
    BackendWithMail(const QString& dir, bool refuses)
        : EmbeddedAuthBackend(EmbeddedAuthBackend::accountsFile(dir), EmbeddedAuthBackend::sessionFile(dir)), refuses_(refuses)
    {
    }
    bool sendsEmail() const override { return true; }
    // A default AuthError counts as success, so the refusing variant differs just in the error it
    // returns.
    QCoro::Task<AuthError> sendEmailVerification() override
    {
        if (refuses_)
            co_return AuthError{QStringLiteral("network-request-failed"), QStringLiteral("mail refused")};
        co_return AuthError{};
    }

private:
    bool refuses_;
};

// The account exists once it is made: the verification e-mail decides only what the owner is told.
TEST(AuthServiceRegistration, TheVerificationMailNeverFailsTheRegistration)
{
    struct Case {
        const char* name;
        std::optional<bool> mailRefused;  // none: the embedded backend, which sends no mail
        bool sent;
    };
    for (const Case& c : {Case{"mail sent", false, true}, Case{"mail refused", true, false},
                          Case{"no mail server", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::unique_ptr<EmbeddedAuthBackend> backend =
            c.mailRefused ? std::make_unique<BackendWithMail>(dir.path(), *c.mailRefused)
                          : std::make_unique<EmbeddedAuthBackend>(EmbeddedAuthBackend::accountsFile(dir.path()),
                                                                  EmbeddedAuthBackend::sessionFile(dir.path()));
        AuthService auth(backend.get());
        EXPECT_EQ(auth.sendsEmail(), c.mailRefused.has_value());
        const auto first = run(auth.registerOwner("owner@cafe.uz", "secret1"));
        ASSERT_TRUE(first.ok()) << first.error.code.toStdString();
        EXPECT_TRUE(first.value.user);
        EXPECT_EQ(auth.verificationSent(), c.sent);
        finish(auth.signOut());
        // The failed attempt must also clear verificationSent(), which was true after the first
        // registration in the "mail sent" case.
        EXPECT_EQ(run(auth.registerOwner("owner@cafe.uz", "secret1")).error.code, "email-already-in-use");
        EXPECT_FALSE(auth.verificationSent());
        // The account can be used even where its mail was refused or never sent.
        EXPECT_TRUE(run(auth.signInOwner("owner@cafe.uz", "secret1")).ok());
    }
}

// With a null backend, calls that return a result report "unavailable", and signing out still
// completes.
TEST(AuthServiceWithoutBackend, EveryCallFails)
{
    AuthService auth(nullptr);
    EXPECT_FALSE(auth.currentUser());
    EXPECT_EQ(run(auth.signInOwner("owner@cafe.uz", "secret1")).error.code, "unavailable");
    EXPECT_EQ(run(auth.registerOwner("owner@cafe.uz", "secret1")).error.code, "unavailable");
    EXPECT_EQ(run(auth.sendPasswordReset("owner@cafe.uz")).code, "unavailable");
    finish(auth.signOut());
}

}  // namespace
