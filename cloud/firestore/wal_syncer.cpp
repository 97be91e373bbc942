/*
 * Flushes the SQLite write-ahead log on a single worker thread and hands callers futures that
 * finish with the outcome. request() puts a promise in current_ and starts a flush, or in next_
 * while one is running. The worker's result is posted back to flushed(), which resolves current_
 * and starts again for next_. The lists and flushing_ have no lock, so request() must be called on
 * the object's own thread.
 */
#include "cloud/firestore/wal_syncer.h"

#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace firestore {

bool flushFileToDisk(const QString& fileName)
{
#ifdef _WIN32
    // FlushFileBuffers needs a handle with write access. The sharing flags let the open succeed
    // while SQLite holds the file open.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    const bool ok = FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
#else
    // fsync flushes the file's data whichever descriptor wrote it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;  // the WAL was folded into the database, which SQLite synced
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

WalSyncer::WalSyncer(QString databaseFile, QObject* parent) : QObject(parent), walFile_(databaseFile + QStringLiteral("-wal"))
{
    worker_.setMaxThreadCount(1);
}

WalSyncer::~WalSyncer()
{
    // A result posted by the last job is dropped with the object, so the remaining waiters are
    // settled here, after one more flush that also covers next_.
    worker_.waitForDone();
    const bool ok = (current_.isEmpty() && next_.isEmpty()) || flushFileToDisk(walFile_);
    resolve(current_, ok);
    resolve(next_, ok);
}

QFuture<bool> WalSyncer::request()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    // With requests A, B and C in a row, A starts a flush while B and C wait in next_ and share
    // the second.
    if (flushing_) {
        next_.append(std::move(promise));
    } else {
        current_.append(std::move(promise));
        startFlush();
    }
    return future;
}

void WalSyncer::startFlush()
{
    flushing_ = true;
    worker_.start([this, file = walFile_] {
        const bool ok = flushFileToDisk(file);
        // The destructor waits for this job, so the object is alive when the call is posted.
        QMetaObject::invokeMethod(this, [this, ok] { flushed(ok); }, Qt::QueuedConnection);
    });
}

void WalSyncer::flushed(bool ok)
{
    flushing_ = false;
    resolve(current_, ok);
    current_.swap(next_);
    if (!current_.isEmpty())
        startFlush();
}

void WalSyncer::resolve(Waiters& waiters, bool ok)
{
    for (const auto& promise : waiters) {
        promise->addResult(ok);
        promise->finish();
    }
    waiters.clear();
}

}  // namespace firestore
