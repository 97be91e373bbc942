#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace firestore {

// Makes committed writes durable without holding up the UI thread. The database commits with
// synchronous=NORMAL (the write is in the WAL file, safe from a crash of the program and seen
// by every reader at once); this flushes the WAL file to the disk on a worker thread, so that it
// also survives a power loss. One flush covers every commit made before it started, so a burst
// of writes shares one.
class WalSyncer : public QObject {
public:
    explicit WalSyncer(QString databaseFile, QObject* parent = nullptr);
    ~WalSyncer() override;

    // Finishes (on this object's thread) with true when everything committed before this call
    // is on the disk, false when the flush failed.
    QFuture<bool> request();

private:
    using Waiters = QList<std::shared_ptr<QPromise<bool>>>;

    void startFlush();
    void flushed(bool ok);
    static void resolve(Waiters& waiters, bool ok);

    QString walFile_;
    QThreadPool worker_;
    bool flushing_ = false;
    Waiters current_;  // covered by the running flush
    Waiters next_;     // committed after it started: need another one
};

// Flushes a file's written data to the disk; a missing file has nothing to flush.
bool flushFileToDisk(const QString& fileName);

}  // namespace firestore
