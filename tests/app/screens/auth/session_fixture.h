#pragma once

// A state over the real embedded store and the real local accounts in a temporary folder, with
// time limits that fire only when the test says so.

#include "app/state/app_state.h"
#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sessiontest {

// Time limits under the test's control: every wait stays pending until fire().
class ManualTimers : public QObject {
    Q_OBJECT
public:
    Sleeper sleeper()
    {
        return [this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            QPointer<ManualTimers> self(this);
            requested.push_back(duration);
            ++pending;
            co_await qCoro(this, &ManualTimers::fired);
            if (self)
                --pending;
        };
    }
    // Ends every wait now pending.
    void fire() { emit fired(); }
    bool waitForPending(int count = 1)
    {
        return testsupport::waitUntil([&] { return pending >= count; });
    }

    std::vector<std::chrono::milliseconds> requested;
    int pending = 0;

signals:
    void fired();
};

// The embedded store, except that document reads wait while `holding` is set, until release();
// it counts the live listeners, so a test sees whether a venue was bound twice.
class HeldStore : public QObject, public firestore::DocumentStore {
    Q_OBJECT
public:
    explicit HeldStore(firestore::DocumentStore* inner) : inner_(inner) {}

    QCoro::Task<firestore::Result<firestore::DocumentSnapshot>> getDocument(QString path) override
    {
        if (holding) {
            ++held;
            co_await qCoro(this, &HeldStore::released);
        }
        if (refused(refuseReadsUnder, path))
            co_return firestore::Result<firestore::DocumentSnapshot>{{}, unreachable()};
        co_return co_await inner_->getDocument(path);
    }
    QCoro::Task<firestore::Result<firestore::QuerySnapshot>> runQuery(firestore::QuerySpec query) override
    {
        return inner_->runQuery(std::move(query));
    }
    QCoro::Task<firestore::Error> commit(QList<firestore::Write> writes) override
    {
        for (const firestore::Write& write : writes)
            if (refused(refuseWritesUnder, write.path))
                co_return unreachable();
        for (const firestore::Write& write : writes)
            for (const QString& prefix : std::as_const(holdWritesUnder))
                if (write.path.startsWith(prefix)) {
                    ++held;
                    co_await qCoro(this, &HeldStore::released);
                    break;
                }
        co_return co_await inner_->commit(std::move(writes));
    }
    firestore::ListenerRegistration listenDocument(QString path, firestore::DocumentCallback callback) override
    {
        return counted(inner_->listenDocument(std::move(path), std::move(callback)));
    }
    firestore::ListenerRegistration listenQuery(firestore::QuerySpec query, firestore::QueryCallback callback) override
    {
        QPointer<HeldStore> self(this);
        auto marked = [self, callback = std::move(callback)](firestore::QuerySnapshot snapshot, const firestore::Error& error) {
            if (self && self->snapshotsFromCache)
                snapshot.metadata.fromCache = true;
            callback(snapshot, error);
        };
        return counted(inner_->listenQuery(std::move(query), std::move(marked)));
    }

    void release()
    {
        holding = false;
        holdWritesUnder.clear();
        emit released();
    }

    bool holding = false;
    int held = 0;
    // Reads and writes of documents under these path prefixes fail as if the server were away.
    QString refuseReadsUnder;
    QString refuseWritesUnder;
    // Writes under these prefixes wait until release(), as writes that need the server do offline.
    QStringList holdWritesUnder;
    // Query snapshots say they come from the local cache, as on a device not yet in touch with
    // the server.
    bool snapshotsFromCache = false;
    int liveListeners = 0;

signals:
    void released();

private:
    static bool refused(const QString& prefix, const QString& path)
    {
        return !prefix.isEmpty() && path.startsWith(prefix);
    }
    static firestore::Error unreachable()
    {
        return firestore::Error{firestore::ErrorCode::Unavailable, QStringLiteral("server unreachable")};
    }

    firestore::ListenerRegistration counted(firestore::ListenerRegistration inner)
    {
        ++liveListeners;
        auto shared = std::make_shared<firestore::ListenerRegistration>(std::move(inner));
        QPointer<HeldStore> self(this);
        return firestore::ListenerRegistration([self, shared] {
            shared->remove();
            if (self)
                --self->liveListeners;
        });
    }

    firestore::DocumentStore* inner_;
};

template <class T>
T run(QCoro::Task<T> task)
{
    std::optional<T> result = testsupport::runTask(std::move(task), 20000);
    EXPECT_TRUE(result.has_value()) << "the call did not complete";
    return result.value_or(T{});
}

inline void finish(QCoro::Task<void> task)
{
    auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    EXPECT_TRUE(testsupport::runTask(wrapped(std::move(task)), 20000).has_value()) << "the call did not complete";
}

class SessionFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        firestore::Error error;
        embedded = firestore::EmbeddedStore::open(dir.filePath(QStringLiteral("venue.sqlite")), &error);
        ASSERT_TRUE(embedded) << error.toString().toStdString();
        store = std::make_unique<HeldStore>(embedded.get());
        accounts = makeAccounts();
        state = makeState();
    }

    void TearDown() override
    {
        state.reset();
        testsupport::drainEvents();
    }

    std::unique_ptr<EmbeddedAuthBackend> makeAccounts()
    {
        return std::make_unique<EmbeddedAuthBackend>(EmbeddedAuthBackend::accountsFile(dir.path()),
                                                     EmbeddedAuthBackend::sessionFile(dir.path()));
    }

    // A state as the program makes one at start-up, over the same store (or `documents`), accounts
    // and preferences.
    std::unique_ptr<AppState> makeState(AuthBackend* auth = nullptr, firestore::DocumentStore* documents = nullptr)
    {
        PlatformServices services;
        services.documents = documents ? documents : store.get();
        services.auth = auth ? auth : accounts.get();
        auto made = std::make_unique<AppState>(services);
        made->repo().setFirstSnapshotTimeout(std::chrono::milliseconds(3000));
        made->setPreferencesFile(preferencesFile());
        SessionTimeLimits limits;
        limits.sleep = timers.sleeper();
        made->setSessionTimeLimits(limits);
        return made;
    }

    QString preferencesFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }

    firestore::Firestore db() const { return firestore::Firestore(embedded.get()); }

    QVariantMap read(const QString& path)
    {
        auto result = testsupport::runTask(db().document(path).get());
        if (!result || !result->ok() || !result->value.exists)
            return {};
        return result->value.data;
    }

    // Registers "Кофейня" for owner@cafe.uz with PIN 1234; the state is then bound.
    QString registerVenue(AppState& target)
    {
        const auto name = run(target.registerCafe(QStringLiteral("Кофейня"), QStringLiteral("owner@cafe.uz"),
                                                  QStringLiteral("Дилноза"), QStringLiteral("secret1"),
                                                  QStringLiteral("1234")));
        EXPECT_EQ(name, std::optional<QString>(QStringLiteral("Дилноза"))) << target.authError.value_or("").toStdString();
        return target.cafeId.value_or(QString());
    }

    QTemporaryDir dir;
    std::unique_ptr<firestore::EmbeddedStore> embedded;
    std::unique_ptr<HeldStore> store;
    std::unique_ptr<EmbeddedAuthBackend> accounts;
    ManualTimers timers;
    std::unique_ptr<AppState> state;
};

}  // namespace sessiontest
