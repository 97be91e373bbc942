/*
 * Polls the store's data version, every 50 ms unless changed, and turns a move of it into at most
 * one callback, carrying on from the version and sequence seen last.
 */
#include "cloud/firestore/change_log_watcher.h"

namespace firestore {

ChangeLogWatcher::ChangeLogWatcher(LocalStore* store, ChangeHandler onChange, QObject* parent)
    : QObject(parent), store_(store), onChange_(std::move(onChange))
{
    lastSequence_ = store_->lastSequence().value;
    dataVersion_ = store_->dataVersion().value;
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &ChangeLogWatcher::check);
    timer_.start();
}

void ChangeLogWatcher::ownChangesLogged(qint64 sequenceBefore, qint64 sequenceAfter)
{
    // If another process logged 11 while lastSequence_ is 10, sequenceBefore is 11 and nothing
    // moves here, so check() still reports 11.
    if (sequenceBefore == lastSequence_)
        lastSequence_ = sequenceAfter;
}

void ChangeLogWatcher::check()
{
    const Result<qint64> version = store_->dataVersion();
    if (!version.ok() || version.value == dataVersion_)
        return;
    const Result<LocalStore::Changes> changes = store_->changesSince(lastSequence_);
    if (!changes.ok())
        return;  // the file is busy or failing: the next tick tries again
    // Both move only after a successful read, so a failed one is repeated from the same sequence.
    dataVersion_ = version.value;
    lastSequence_ = changes.value.lastSequence;
    if (!changes.value.complete)
        onChange_({}, true);
    else if (!changes.value.documentPaths.isEmpty())
        onChange_(changes.value.documentPaths, false);
}

}  // namespace firestore
