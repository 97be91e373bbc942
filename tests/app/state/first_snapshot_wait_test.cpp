// The joint wait for the first snapshots: a listener that never answers holds binding up only
// for the time limit; one that fails counts as answered.
#include "state_fixture.h"

#include <QElapsedTimer>

using testsupport::runTask;
using testsupport::waitUntil;

namespace {

// The real store, except that listeners on one collection never answer and those on another
// fail at once.
class SilencingStore : public firestore::DocumentStore {
public:
    SilencingStore(firestore::DocumentStore& inner, QString silent, QString failing)
        : _inner(inner), _silent(std::move(silent)), _failing(std::move(failing))
    {
    }

    QCoro::Task<firestore::Result<firestore::DocumentSnapshot>> getDocument(QString path) override
    {
        return _inner.getDocument(path);
    }
    QCoro::Task<firestore::Result<firestore::QuerySnapshot>> runQuery(firestore::QuerySpec query) override
    {
        return _inner.runQuery(query);
    }
    QCoro::Task<firestore::Error> commit(QList<firestore::Write> writes) override { return _inner.commit(writes); }
    firestore::ListenerRegistration listenDocument(QString path, firestore::DocumentCallback callback) override
    {
        return _inner.listenDocument(path, std::move(callback));
    }
    firestore::ListenerRegistration listenQuery(firestore::QuerySpec query, firestore::QueryCallback callback) override
    {
        if (query.collectionId == _silent)
            return firestore::ListenerRegistration([] {});
        if (query.collectionId == _failing) {
            auto alive = std::make_shared<bool>(true);
            QTimer::singleShot(0, [alive, callback] {
                if (*alive)
                    callback({}, firestore::Error{firestore::ErrorCode::PermissionDenied, QStringLiteral("denied")});
            });
            return firestore::ListenerRegistration([alive] { *alive = false; });
        }
        return _inner.listenQuery(query, std::move(callback));
    }

private:
    firestore::DocumentStore& _inner;
    QString _silent;
    QString _failing;
};

}  // namespace

using FirstSnapshotWaitTest = StateFixture;

TEST_F(FirstSnapshotWaitTest, ASilentListenerDelaysBindingOnlyUntilTheTimeLimit)
{
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/categories/1", {{"id", 1}, {"name", "C"}});
    put("cafes/cafeA/clients/1", {{"id", 1}, {"name", "K"}});
    SilencingStore silencing(*store, QStringLiteral("products"), QStringLiteral("clients"));
    auto silenced = makeState(&silencing);
    silenced->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(1000));
    int notifications = 0;
    QObject::connect(silenced.get(), &AppState::changed, [&] { ++notifications; });

    bool finished = false;
    // The coroutine's lambda must outlive the coroutine.
    auto bindAndMark = [&]() -> QCoro::Task<void> {
        co_await silenced->repo().bootstrap(QStringLiteral("cafeA"));
        finished = true;
    };
    auto binding = bindAndMark();
    // Every other listener has answered, yet binding still waits for the silent one.
    ASSERT_TRUE(waitUntil([&] { return silenced->categories.size() == 1; }));
    testsupport::drainEvents(10);
    EXPECT_FALSE(finished);
    ASSERT_TRUE(waitUntil([&] { return finished; }, 5000));
    EXPECT_TRUE(silenced->repo().isBound());
    EXPECT_TRUE(silenced->clients.isEmpty());  // the failed listener left its list as it was
    EXPECT_GT(notifications, 0);
}

TEST_F(FirstSnapshotWaitTest, AFailingListenerDoesNotDelayBinding)
{
    put("cafes/cafeA", {{"code", "123456"}});
    SilencingStore failingOnly(*store, QString(), QStringLiteral("clients"));
    auto state2 = makeState(&failingOnly);
    // A limit far beyond the test's own wait: binding must end because everyone answered.
    state2->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(60000));
    auto error = runTask(state2->repo().bootstrap(QStringLiteral("cafeA")), 5000);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->ok());
}
