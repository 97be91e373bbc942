/*
 * Helps auth tests record a backend's state changes, run its coroutine calls to the end and
 * inspect the files it writes.
 */
#pragma once

#include "cloud/auth/auth_backend.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace authtest {

// Everything an auth-state listener was told, in order.
struct StateLog {
    std::vector<std::optional<AuthUser>> states;
    AuthStateRegistration registration;

    void listen(AuthBackend& backend)
    {
        // The listener keeps this pointer, so the log must not be copied or moved while
        // registered.
        registration = backend.addAuthStateListener(
            [this](const std::optional<AuthUser>& user) { states.push_back(user); });
    }
    bool waitFor(size_t count) { return testsupport::waitUntil([&] { return states.size() >= count; }); }
};

template <class T>
T run(QCoro::Task<T> task)
{
    // A call that misses the limit fails the test but still yields T{}, so the test goes on.
    std::optional<T> result = testsupport::runTask(std::move(task), 30000);
    EXPECT_TRUE(result.has_value()) << "the call did not complete";
    return result.value_or(T{});
}

// The permission bits of a file, e.g. 0600.
inline int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type bits: 0100600 becomes 0600.
    return int(info.st_mode & 0777);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace authtest
