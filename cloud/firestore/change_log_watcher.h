#pragma once

#include "cloud/firestore/local_store.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace firestore {

// Notices writes that other processes make to the same database file. On a short timer it asks
// SQLite for the file's data_version (one cheap pragma, no table read); only when that changed
// does it read the change log from the last sequence seen, and reports the changed document
// paths. When the log was already trimmed past that point it reports "everything".
class ChangeLogWatcher : public QObject {
public:
    using ChangeHandler = std::function<void(const QStringList& documentPaths, bool everything)>;

    ChangeLogWatcher(LocalStore* store, ChangeHandler onChange, QObject* parent = nullptr);

    void setInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    int interval() const { return timer_.interval(); }

    // Called by the owner inside its own write transaction, before and after its changes were
    // logged. When nothing of another process came in before, the own changes count as seen.
    void ownChangesLogged(qint64 sequenceBefore, qint64 sequenceAfter);

    // Looks for changes now (the timer calls it).
    void check();

private:
    LocalStore* store_;
    ChangeHandler onChange_;
    QTimer timer_;
    qint64 lastSequence_ = 0;
    qint64 dataVersion_ = 0;
};

}  // namespace firestore
