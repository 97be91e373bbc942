// The token bridge between the sign-in layer and the remote client, on the real local accounts.
#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/firestore/cloud_backend/id_token_cache.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace firestore::cloud {
namespace {

using testsupport::runTask;
using testsupport::waitUntil;

TEST(IdTokenCacheTest, FollowsSignInAndSignOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EmbeddedAuthBackend auth(EmbeddedAuthBackend::accountsFile(dir.path()), EmbeddedAuthBackend::sessionFile(dir.path()));
    ASSERT_TRUE(auth.isOpen()) << auth.openError().toStdString();
    auto cache = std::make_unique<IdTokenCache>(&auth);
    const std::function<QString()> provider = cache->provider();
    testsupport::drainEvents();
    EXPECT_TRUE(provider().isEmpty());  // signed out: calls go without a token

    ASSERT_TRUE(runTask(auth.createUserWithEmailAndPassword("owner@example.com", "secret-password")).value().ok());
    ASSERT_TRUE(waitUntil([&] { return !provider().isEmpty(); }));
    const QString expected = runTask(auth.getIdToken()).value().value;
    EXPECT_EQ(provider(), expected);

    auth.signOut();
    ASSERT_TRUE(waitUntil([&] { return provider().isEmpty(); }));

    // The provider outlives the cache harmlessly.
    ASSERT_TRUE(runTask(auth.signInWithEmailAndPassword("owner@example.com", "secret-password")).value().ok());
    ASSERT_TRUE(waitUntil([&] { return !provider().isEmpty(); }));
    cache.reset();
    EXPECT_TRUE(provider().isEmpty());
}

}  // namespace
}  // namespace firestore::cloud
