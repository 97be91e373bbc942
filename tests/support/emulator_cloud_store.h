#pragma once

// The cloud store of an application test on the Firestore emulator (FIRESTORE_EMULATOR_HOST),
// directly or through a relay that the test can cut, with short delays so that tests do not wait
// for reconnections.

#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "tests/support/tcp_forwarder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A project of this run alone: nothing left by an earlier run is in it.
inline QString freshEmulatorProject(const QString& prefix)
{
    return QStringLiteral("demo-%1-%2-%3")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
}

// A relay on a free loopback port in front of the emulator; nullptr when it cannot listen.
inline std::unique_ptr<TcpForwarder> relayToFirestoreEmulator()
{
    const QStringList emulator = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").split(QLatin1Char(':'));
    if (emulator.size() != 2)
        return nullptr;
    auto relay = std::make_unique<TcpForwarder>(emulator[0], quint16(emulator[1].toUInt()));
    if (!relay->listen())
        return nullptr;
    return relay;
}

// `host` overrides the emulator's address (a relay in front of it).
inline std::unique_ptr<firestore::CloudStore> openEmulatorCloudStore(const QString& cacheFile, const QString& projectId,
                                                                     const QString& host = {})
{
    firestore::remote::RemoteSettings settings = firestore::remote::RemoteSettings::fromEnvironment(projectId);
    if (!host.isEmpty())
        settings.host = host;
    settings.initialReconnectBackoffMs = 100;
    settings.maxReconnectBackoffMs = 300;
    settings.callTimeoutMs = 10000;
    firestore::CloudStore::Options options;
    options.retryInitialMs = 50;
    options.retryMaxMs = 300;
    options.connectCheckMs = 20;
    options.readConnectWaitMs = 3000;
    firestore::Error error;
    // The emulator lets the token "owner" do everything.
    auto opened = firestore::CloudStore::open(cacheFile, settings, [] { return QStringLiteral("owner"); }, options, &error);
    EXPECT_TRUE(opened) << error.toString().toStdString();
    return opened;
}

}  // namespace testsupport
