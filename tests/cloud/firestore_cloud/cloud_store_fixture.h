#pragma once

#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "cloud/firestore/remote/remote_client.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace firestore::testing {

// How long a test waits for the emulator; generous, test programs share it on a busy machine.
constexpr int kServerWaitMs = 15000;

// The emulator's admin token: every request is allowed.
inline QString ownerToken()
{
    return QStringLiteral("owner");
}

// Whether the Firestore emulator is there (FIRESTORE_EMULATOR_HOST).
inline bool haveEmulator()
{
    return !qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST");
}

// A project of the current test's own ("demo-" and the test's name) with no documents.
QString freshProjectForCurrentTest(QString* error);

remote::RemoteSettings emulatorSettings(const QString& projectId, const QString& host = {});
// Short delays, so that tests do not wait for reconnections.
CloudStore::Options fastOptions();

// Cloud stores on cache files in a temporary folder, against a fresh emulator project.
class CloudStoreTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A store with its cache in this test's folder; `host` overrides the emulator's address.
    std::unique_ptr<CloudStore> openStore(const QString& cacheName, const QString& host = {});
    std::unique_ptr<CloudStore> openStore(const QString& cacheName, const QString& host, CloudStore::Options options);
    std::unique_ptr<remote::RemoteClient> bareClient() const;
    QString cacheFile(const QString& cacheName) const { return dir_.filePath(cacheName + QStringLiteral(".db")); }

    // The document as the server has it now.
    std::optional<Document> serverDocument(const QString& path);
    void serverCommit(QList<Write> writes);

    QTemporaryDir dir_;
    QString host_;
    QString projectId_;
};

}  // namespace firestore::testing
