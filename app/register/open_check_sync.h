#pragma once

// Keeps the open checks of one register and the venue's "openChecks" documents in step.
//
// Saving: each check worth keeping gets a document (a generated key) written whenever its content
// differs from what was last written or merged, stamped with a raised "rev" and this run's
// device id; a check no longer worth keeping loses its document. A write that fails leaves the
// check unsynced, so the next save writes it again.
//
// Merging: the documents that the live listener delivers come into the list. A check whose
// document disappeared (paid, voided or emptied on another register) leaves the list; a document
// of another register replaces the local copy only while that copy has no unsaved change; a
// document written by this run never replaces a local check, and one this register deleted is
// never brought back by a late snapshot. Writes are conditioned on the stored version they
// change; one the server refuses because another register wrote first (also one queued offline
// by an earlier run) is applied to the newer copy and written again, so no added line is lost.
//
// Writes are not awaited; everything runs on the UI thread. Nothing is written while no venue is
// bound.

#include "app/register/open_check_list.h"
#include "cloud/firestore/api/error.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;

class OpenCheckSync : public QObject {
public:
    explicit OpenCheckSync(AppState& app, QObject* parent = nullptr);

    // A check is worth keeping with a line, a table, a client or a non-empty comment.
    static bool persistWorthy(const CheckDoc& check);

    bool venueBound() const;

    // Writes every check whose content changed, deletes the documents of checks no longer worth
    // keeping. Nothing while unbound.
    void flush(QList<CheckDoc>& checks);

    // Deletes the check's document (when it has one) and remembers its key as deleted; the check
    // is left without key and revision.
    void deleteRemote(CheckDoc& check);

    // Brings the stored open checks of the state into the list. True when a check was removed,
    // added or changed; the active check stays active when it is still there.
    bool merge(OpenCheckList& list);

    // Records a check closed without payment in "voidedChecks" (not awaited).
    void saveVoided(const CheckDoc& check, qint64 due, std::optional<QString> employeeUid, QString employeeName);

    // Whether the check's current content is what was last written or merged.
    bool isSynced(const CheckDoc& check) const;

    // How a save's answer finds its check again, and has the stored copies merged again and the
    // checks redrawn (`changed`).
    void setCheckAccess(std::function<CheckDoc*(const QString& key)> find, std::function<void()> changed);

private:
    // The stored version a check's content was last taken from or confirmed at.
    struct StoredVersion {
        qint64 updateTimeMicros = 0;
        QVariantMap content;  // fields of openCheckToMap
    };

    void _write(CheckDoc& check, const QString& text);
    QCoro::Task<void> _watchSave(QCoro::Task<firestore::Error> write, QString key, QString text);
    // Another register wrote the check first: this register's change goes onto the newer check,
    // which is written again.
    QCoro::Task<void> _applyOnNewer(QString key);
    // One save of the check is answered (`stored`: the server took it).
    void _endSave(const QString& key, bool stored);
    void _noteStored(const QString& key, const QVariantMap& document, const CheckDoc& check);
    // An earlier run's write to this check is answered by the stored `document`: when the server
    // refused it, its change is applied to the document into `local` (added to the list when
    // null) and written again, and true comes back.
    bool _resolveEarlierRunWrite(OpenCheckList& list, CheckDoc* local, const QString& key, const QVariantMap& document);
    void _forgetEarlierRunWrite(const QString& key);
    // Applies `mine` (changed from `base`) onto the `newer` stored version into `check` and
    // writes it over that version.
    void _writeOverNewer(CheckDoc& check, const QString& key, const QVariantMap& base, const QVariantMap& mine,
                         const QVariantMap& newer, qint64 newerUpdateTimeMicros);
    static QCoro::Task<void> _logFailure(QCoro::Task<firestore::Error> write, QString prefix);

    AppState& _app;
    // Key → content text last written or merged; an empty text marks a write that failed.
    QHash<QString, QString> _syncedJson;
    // Keys whose documents this register deleted.
    QSet<QString> _deletedKeys;
    // Keys that some delivered snapshot held. Only a check whose document was seen can be taken
    // away by a snapshot without it; a document whose write has not been seen yet (or failed)
    // is not "gone".
    QSet<QString> _seenKeys;
    QHash<QString, StoredVersion> _stored;
    // Saves not answered yet, by key: a stored copy never replaces a check while its own save
    // may still be refused (and then goes onto that copy).
    QHash<QString, int> _savesInFlight;
    QSet<QString> _passedOverWhileSaving;  // keys whose stored copy waits for the save's answer
    // Writes an earlier run of this register left unanswered (queued offline before a restart),
    // by key, as the state keeps them: "device", "rev", "content".
    QHash<QString, QVariantMap> _earlierRunWrites;
    bool _earlierRunWritesRead = false;
    std::function<CheckDoc*(const QString& key)> _findCheck;
    std::function<void()> _checkChanged;
};
