#pragma once

#include "cloud/firestore/remote/remote_client.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <memory>

// How long a test waits for the emulator to deliver something; generous, because test programs
// share one emulator and run in parallel on a busy machine.
constexpr int kServerWaitMs = 15000;

// Base of the tests that talk to the Firestore emulator. Each test uses a project of its own
// (test programs run in parallel against one emulator) and starts from an empty database.
// Without FIRESTORE_EMULATOR_HOST the test is skipped.
class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override;

    firestore::remote::RemoteSettings settings() const;
    std::unique_ptr<firestore::remote::RemoteClient> newClient() const;

    // Runs the call on the event loop; fails the test when it does not finish.
    firestore::remote::CommitResult commitOk(firestore::remote::RemoteClient& client, QList<firestore::Write> writes);
    firestore::Error commitError(firestore::remote::RemoteClient& client, QList<firestore::Write> writes);
    firestore::remote::RemoteDocument get(firestore::remote::RemoteClient& client, const QString& path);
    QList<firestore::remote::RemoteDocument> query(firestore::remote::RemoteClient& client,
                                                   const firestore::QuerySpec& spec);

    QString host_;
    QString projectId_;
};
