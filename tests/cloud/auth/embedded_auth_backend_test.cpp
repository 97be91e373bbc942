/*
 * Drives EmbeddedAuthBackend against real files in a temporary folder: sign-up, sign-in, refusals,
 * restarts, mail calls, password changes and state listeners. start() opens a backend on the
 * account and session paths of that folder, so a second start() within one test plays a restarted
 * program. Asynchronous calls go through run(), whose result is checked on the spot, while
 * StateLog gathers the states a listener receives. Where the stored data itself matters, a test
 * goes round the backend and opens the account file with LocalAccounts or plain SQLite.
 */
#include "cloud/auth/embedded_auth_backend.h"
#include "tests/cloud/auth/auth_test_support.h"

#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

using authtest::run;

namespace {

// googletest builds a new fixture object for each test, so each one starts in an empty folder with
// no account and no session.
class EmbeddedAuthTest : public ::testing::Test {
protected:
    // Opens whatever the folder already holds: nothing the first time, the files of the earlier
    // backend on a later call. The check is an EXPECT because the fatal ASSERT macros cannot be
    // used in a function that returns a value.
    std::unique_ptr<EmbeddedAuthBackend> start()
    {
        auto backend = std::make_unique<EmbeddedAuthBackend>(EmbeddedAuthBackend::accountsFile(dir.path()),
                                                             EmbeddedAuthBackend::sessionFile(dir.path()));
        EXPECT_TRUE(backend->isOpen()) << backend->openError().toStdString();
        return backend;
    }

    // Deletes the folder when it is destroyed. As a member it outlives the backends, which are
    // locals of the test bodies and have closed their files by then.
    QTemporaryDir dir;
};

TEST_F(EmbeddedAuthTest, SignUpSignsTheUserInAndTellsTheListeners)
{
    auto auth = start();
    authtest::StateLog log;
    log.listen(*auth);
    // The state at registration arrives by itself and is empty here. Waiting for it before signing
    // up fixes the order: the sign-up must then be states[1].
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_FALSE(log.states[0].has_value());

    const auto created = run(auth->createUserWithEmailAndPassword("Owner@Cafe.UZ", "secret1"));
    ASSERT_TRUE(created.ok()) << created.error.code.toStdString();
    ASSERT_TRUE(created.value.user);
    EXPECT_EQ(created.value.user->email, "owner@cafe.uz");  // stored lower-case, as Firebase does
    EXPECT_EQ(created.value.user->uid.size(), 28);
    EXPECT_EQ(auth->currentUser(), created.value.user);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.states[1], created.value.user);
}

TEST_F(EmbeddedAuthTest, SignInChecksThePassword)
{
    auto auth = start();
    const auto created = run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1"));
    ASSERT_TRUE(created.ok());
    // Sign-up leaves the user signed in, so without this step the check after the wrong password
    // could not show that a failed sign-in signs nobody in.
    auth->signOut();
    EXPECT_FALSE(auth->currentUser());

    const auto wrong = run(auth->signInWithEmailAndPassword("owner@cafe.uz", "secret2"));
    EXPECT_EQ(wrong.error.code, "wrong-password");
    EXPECT_FALSE(auth->currentUser());

    // Differs from the stored address only in case. The lookup must ignore that and reach the same
    // account, hence the comparison of the uid.
    const auto signedIn = run(auth->signInWithEmailAndPassword("OWNER@cafe.uz", "secret1"));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error.code.toStdString();
    EXPECT_EQ(signedIn.value.user->uid, created.value.user->uid);
    EXPECT_EQ(auth->currentUser(), created.value.user);
}

// One row of the table below: signUp chooses between creating an account and signing in, and what
// names the row in a failure report.
struct RefusedCase {
    const char* what;
    bool signUp;
    QString email;
    QString password;
    const char* code;
};

TEST_F(EmbeddedAuthTest, RefusalsCarryTheFirebaseCodes)
{
    auto auth = start();
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("taken@cafe.uz", "secret1")).ok());
    // Each row demands that nobody is signed in after its refusal, which holds only if the loop
    // starts signed out.
    auth->signOut();

    const RefusedCase cases[] = {
        {"taken e-mail", true, "taken@cafe.uz", "another1", "email-already-in-use"},
        {"taken e-mail in other case", true, "Taken@Cafe.uz", "another1", "email-already-in-use"},
        {"five characters", true, "new@cafe.uz", "12345", "weak-password"},
        {"five letters outside ASCII", true, "new@cafe.uz", "парол", "weak-password"},
        {"no password", true, "new@cafe.uz", "", "missing-password"},
        {"no at sign", true, "cafe.uz", "secret1", "invalid-email"},
        {"empty local part", true, "@abc.tolmaro.uz", "secret1", "invalid-email"},
        {"blank inside", true, "a b@cafe.uz", "secret1", "invalid-email"},
        {"empty e-mail", false, "", "secret1", "invalid-email"},
        {"unknown e-mail", false, "nobody@cafe.uz", "secret1", "user-not-found"},
        {"wrong password", false, "taken@cafe.uz", "secret2", "wrong-password"},
        {"password with spaces", false, "taken@cafe.uz", " secret1 ", "wrong-password"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = c.signUp ? run(auth->createUserWithEmailAndPassword(c.email, c.password))
                                     : run(auth->signInWithEmailAndPassword(c.email, c.password));
        EXPECT_EQ(result.error.code, c.code);
        EXPECT_FALSE(result.value.user);
        EXPECT_FALSE(auth->currentUser());
    }
}

TEST_F(EmbeddedAuthTest, SixCharactersAreEnough)
{
    // The accepted side of the limit tested in the table above: six digits, and six Cyrillic
    // letters. The second sign-up runs while the first user is still signed in, and must succeed
    // all the same.
    auto auth = start();
    EXPECT_TRUE(run(auth->createUserWithEmailAndPassword("six@cafe.uz", "123456")).ok());
    EXPECT_TRUE(run(auth->createUserWithEmailAndPassword("cyr@cafe.uz", "пароль")).ok());
}

TEST_F(EmbeddedAuthTest, TheUserSurvivesARestart)
{
    // Kept outside the block so that it can be compared after the backend that created it is gone.
    std::optional<AuthUser> user;
    {
        // The block ends this backend's life before the next one opens the same files, so what the
        // second one knows can only come from disk.
        auto auth = start();
        user = run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).value.user;
        ASSERT_TRUE(user);
    }
    auto again = start();
    EXPECT_EQ(again->currentUser(), user);
    authtest::StateLog log;
    log.listen(*again);
    ASSERT_TRUE(log.waitFor(1));
    // The listener's very first state must already carry the restored user; an empty state
    // followed by the user would fail here.
    EXPECT_EQ(log.states[0], user);
    const auto token = run(again->getIdToken());
    EXPECT_TRUE(token.ok());
    EXPECT_FALSE(token.value.isEmpty());
}

TEST_F(EmbeddedAuthTest, SignOutIsRememberedAcrossARestart)
{
    auto auth = start();
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    authtest::StateLog log;
    log.listen(*auth);
    ASSERT_TRUE(log.waitFor(1));
    auth->signOut();
    // No wait here: the signed-out state must be in the log by the time signOut() returns, unlike
    // the first state, which is queued.
    ASSERT_EQ(log.states.size(), 2u);
    EXPECT_FALSE(log.states[1].has_value());
    EXPECT_EQ(run(auth->getIdToken()).error.code, "no-current-user");
    // Signing out deletes the session file, so the next start finds nothing to restore.
    EXPECT_FALSE(QFile::exists(EmbeddedAuthBackend::sessionFile(dir.path())));

    auth.reset();
    EXPECT_FALSE(start()->currentUser());
}

TEST_F(EmbeddedAuthTest, ARemovedAccountIsNotRestored)
{
    QString uid;
    {
        auto auth = start();
        uid = run(auth->createUserWithEmailAndPassword("staff@cafe.uz", "secret1")).value.user->uid;
    }
    // The session file stays as sign-up left it while the account is deleted behind the backend's
    // back. The next start must therefore check the session against the accounts and not trust it
    // alone.
    LocalAccounts accounts;
    ASSERT_TRUE(accounts.open(EmbeddedAuthBackend::accountsFile(dir.path())));
    ASSERT_TRUE(accounts.remove(uid));
    EXPECT_FALSE(start()->currentUser());
}

TEST_F(EmbeddedAuthTest, SessionAndAccountFilesAreForTheUserOnlyAndHoldNoPassword)
{
    auto auth = start();
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "Very$ecret77")).ok());
    const QString session = EmbeddedAuthBackend::sessionFile(dir.path());
    const QString accounts = EmbeddedAuthBackend::accountsFile(dir.path());
    // 0600 is read and write for the owner and nothing for group and others.
    EXPECT_EQ(authtest::fileMode(session), 0600);
    EXPECT_EQ(authtest::fileMode(accounts), 0600);
    EXPECT_FALSE(authtest::fileBytes(session).contains("Very$ecret77"));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(accounts).constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize(), so the bytes are
    // copied first.
    const QByteArray hash(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // An encoded Argon2id hash begins with the name of its algorithm, which tells it from a bare
    // password or another kind of hash.
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.constData();
    EXPECT_FALSE(hash.contains("Very$ecret77"));
}

TEST_F(EmbeddedAuthTest, MailCallsCompleteWithoutAMailServer)
{
    auto auth = start();
    // Verification mail concerns the signed-in user and is refused without one; the reset calls
    // below name their address instead.
    EXPECT_EQ(run(auth->sendEmailVerification()).code, "no-current-user");
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    EXPECT_TRUE(run(auth->sendEmailVerification()).ok());
    EXPECT_TRUE(run(auth->sendPasswordResetEmail("owner@cafe.uz")).ok());
    // An unknown address gets the same answer as a known one, so a caller cannot tell from it
    // which addresses have accounts. A malformed address is still refused.
    EXPECT_TRUE(run(auth->sendPasswordResetEmail("unknown@cafe.uz")).ok());
    EXPECT_EQ(run(auth->sendPasswordResetEmail("not an address")).code, "invalid-email");
}

TEST_F(EmbeddedAuthTest, ThePasswordChangesOnlyWithTheCurrentOne)
{
    auto auth = start();
    EXPECT_EQ(run(auth->changePassword("secret1", "secret2")).code, "no-current-user");
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());

    // An empty field is reported as missing on either side, before it could count as a wrong
    // current password or a weak new one. "short" has five characters, one too few.
    const struct {
        const char* current;
        const char* fresh;
        const char* code;
    } refusals[] = {{"wrong11", "secret2", "wrong-password"},
                    {"", "secret2", "missing-password"},
                    {"secret1", "", "missing-password"},
                    {"secret1", "short", "weak-password"}};
    for (const auto& r : refusals)
        EXPECT_EQ(run(auth->changePassword(r.current, r.fresh)).code, r.code) << r.current << " → " << r.fresh;

    // Succeeds with the old password, which also shows that none of the refusals above changed it.
    ASSERT_TRUE(run(auth->changePassword("secret1", "Новый-пароль")).ok());
    EXPECT_TRUE(auth->currentUser());  // the session stays
    auth->signOut();
    EXPECT_EQ(run(auth->signInWithEmailAndPassword("owner@cafe.uz", "secret1")).error.code, "wrong-password");
    EXPECT_TRUE(run(auth->signInWithEmailAndPassword("owner@cafe.uz", "Новый-пароль")).ok());

    // The file keeps only the new salted hash.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(EmbeddedAuthBackend::accountsFile(dir.path()).toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &stmt, nullptr), SQLITE_OK);
    // One row is enough, as this test creates a single account.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const QByteArray hash(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    EXPECT_FALSE(hash.contains(QStringLiteral("Новый-пароль").toUtf8()));
}

TEST_F(EmbeddedAuthTest, ARemovedListenerHearsNothingMore)
{
    auto auth = start();
    authtest::StateLog log;
    log.listen(*auth);
    log.registration.remove();  // before even its first, queued, delivery
    ASSERT_TRUE(run(auth->createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).ok());
    // Lets queued deliveries run; an empty log would prove nothing while one could still be
    // pending.
    testsupport::drainEvents();
    EXPECT_TRUE(log.states.empty());
}

TEST_F(EmbeddedAuthTest, AnUnusableAccountFileFailsEveryCall)
{
    // A folder where the account file should be: SQLite cannot open it.
    QDir(dir.path()).mkpath(QStringLiteral("accounts.sqlite"));
    // Built by hand because start() expects the backend to open.
    EmbeddedAuthBackend auth(EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path()));
    EXPECT_FALSE(auth.isOpen());
    // Address and password are well formed in both calls, so the refusal comes from the account
    // file and not from the input checks.
    EXPECT_EQ(run(auth.signInWithEmailAndPassword("owner@cafe.uz", "secret1")).error.code, "internal-error");
    EXPECT_EQ(run(auth.createUserWithEmailAndPassword("owner@cafe.uz", "secret1")).error.code, "internal-error");
}

}  // namespace
