/*
 * Keeps a register's list of checks and the stored documents in step by comparing content texts.
 * flush sends a check when its text differs from the one remembered for its key, and merge lets a
 * document replace a local check only when those two texts agree. Both update the same memory, so
 * content that was just merged is not sent back. Writes run as coroutines that nobody waits for;
 * _watchSave undoes the memory when one fails. The sets of deleted and seen keys tell merge which
 * documents to ignore and which absences mean that a check is gone.
 */
#include "app/register/open_check_sync.h"

#include "app/register/open_check_codec.h"
#include "app/state/app_state.h"

#include <QDebug>
#include <QPointer>

namespace {

const QString kDocId = QStringLiteral("_docId");

}  // namespace

OpenCheckSync::OpenCheckSync(AppState& app, QObject* parent) : QObject(parent), _app(app)
{
}

// The order type and the guest count do not matter here: changing them on an otherwise empty check
// creates no document.
bool OpenCheckSync::persistWorthy(const CheckDoc& check)
{
    return !check.lines.isEmpty() || check.tableId || check.client || (check.comment && !check.comment->isEmpty());
}

bool OpenCheckSync::venueBound() const
{
    return _app.repo().isBound();
}

bool OpenCheckSync::isSynced(const CheckDoc& check) const
{
    // Without a key nothing was stored, which is in order only while there is nothing worth
    // storing.
    if (!check.key)
        return !persistWorthy(check);
    // flush remembers the text before its write finishes, so this is also true while a write is
    // still under way.
    const auto entry = _syncedJson.constFind(*check.key);
    return entry != _syncedJson.cend() && *entry == openCheckContentText(check);
}

void OpenCheckSync::flush(QList<CheckDoc>& checks)
{
    if (!venueBound())
        return;
    const QString cafeId = *_app.repo().cafeId();
    for (CheckDoc& check : checks) {
        if (!persistWorthy(check)) {
            // Only a key with a remembered text leads to a delete here.
            if (check.key && _syncedJson.contains(*check.key))
                deleteRemote(check);
            continue;
        }
        // The key is fixed before the first write, so later saves of this check go to the same
        // document.
        if (!check.key)
            check.key = _app.repo().db().openChecks(cafeId).doc().id();
        const QString key = *check.key;
        const QString text = openCheckContentText(check);
        if (_syncedJson.value(key) == text)
            continue;
        // The text is remembered before the write starts, so another flush in the meantime sees
        // equal content and skips the check. A check at revision 4 goes out as 5.
        check.rev += 1;
        _syncedJson.insert(key, text);
        // The key is in use again, so merge must stop ignoring its document.
        _deletedKeys.remove(key);
        QVariantMap data = openCheckToMap(check);
        data.insert(QStringLiteral("rev"), check.rev);
        data.insert(QStringLiteral("device"), _app.deviceId);
        _watchSave(_app.repo().saveOpenCheckRaw(key, data), key, text);
    }
}

// Key and text are taken by value because the coroutine outlives the flush call that started it.
// The QPointer covers the case where this object is destroyed before the write ends.
QCoro::Task<void> OpenCheckSync::_watchSave(QCoro::Task<firestore::Error> write, QString key, QString text)
{
    QPointer<OpenCheckSync> self(this);
    const firestore::Error error = co_await std::move(write);
    if (error.ok())
        co_return;
    qWarning().noquote() << "openCheck save failed: " + error.toString();
    // Unless a newer content went out meanwhile, the stored copy is not this check's content:
    // mark it unsynced so that the next save writes it again.
    if (self && self->_syncedJson.contains(key) && self->_syncedJson.value(key) == text)
        self->_syncedJson.insert(key, QString());
}

// Being static, this needs no living OpenCheckSync when the write ends.
QCoro::Task<void> OpenCheckSync::_logFailure(QCoro::Task<firestore::Error> write, QString prefix)
{
    const firestore::Error error = co_await std::move(write);
    if (!error.ok())
        qWarning().noquote() << prefix + error.toString();
}

void OpenCheckSync::deleteRemote(CheckDoc& check)
{
    if (!check.key)
        return;
    // The key is copied because check.key is reset before the delete is sent. If the check becomes
    // worth keeping again, flush gives it a new key.
    const QString key = *check.key;
    _syncedJson.remove(key);
    _deletedKeys.insert(key);
    check.key.reset();
    check.rev = 0;
    if (venueBound())
        _logFailure(_app.repo().deleteOpenCheck(key), QStringLiteral("openCheck delete failed: "));
}

// Stores the content plus sum and employee under a separate record. The open check's own document
// is not touched here; removing that is the job of deleteRemote.
void OpenCheckSync::saveVoided(const CheckDoc& check, qint64 due, std::optional<QString> employeeUid,
                               QString employeeName)
{
    if (!venueBound())
        return;
    QVariantMap data = openCheckToMap(check);
    data.insert(QStringLiteral("sum"), due);
    data.insert(QStringLiteral("employeeUid"), employeeUid ? QVariant(*employeeUid) : QVariant());
    data.insert(QStringLiteral("employeeName"), employeeName);
    data.insert(QStringLiteral("device"), _app.deviceId);
    _logFailure(_app.repo().saveVoidedCheck(data), QStringLiteral("voidedCheck save failed: "));
}

bool OpenCheckSync::merge(OpenCheckList& list)
{
    // Before the first load an empty set of documents would look as if the stored checks had all
    // disappeared.
    if (!_app.openChecksLoaded)
        return false;

    QSet<QString> documents;
    for (const QVariantMap& document : _app.openChecks)
        documents.insert(document.value(kDocId).toString());
    // Check ids start at 1: 0 stands for "no active check".
    const CheckId active = list.checks.isEmpty() ? 0 : list.checks[list.activeIndex].id();
    bool changed = false;

    // Checks whose documents are gone: paid, voided or emptied on another register.
    for (int i = int(list.checks.size()) - 1; i >= 0; --i) {
        // This refers into the list element, so the sets are updated before removeAt destroys it.
        // Walking backwards keeps the remaining positions valid.
        const std::optional<QString>& key = list.checks[i].key;
        if (!key || documents.contains(*key) || !_seenKeys.contains(*key))
            continue;
        _syncedJson.remove(*key);
        _deletedKeys.remove(*key);
        _seenKeys.remove(*key);
        list.checks.removeAt(i);
        changed = true;
    }

    for (const QVariantMap& document : _app.openChecks) {
        const QString key = document.value(kDocId).toString();
        _seenKeys.insert(key);
        if (_deletedKeys.contains(key))
            continue;  // a late copy of a check this register paid, voided or emptied
        CheckDoc* local = nullptr;
        for (CheckDoc& check : list.checks)
            if (check.key == key) {
                local = &check;
                break;
            }
        if (!local) {
            CheckDoc added = openCheckFromMap(document, _app, key);
            // The text is taken from the rebuilt check, not from the document, since current
            // catalogue prices or new line ids may make the two differ.
            _syncedJson.insert(key, openCheckContentText(added));
            // Keeps new numbers above those in use: with 5 as the next number, a merged check 7
            // moves it to 8.
            if (added.number >= list.nextCheckNumber)
                list.nextCheckNumber = added.number + 1;
            list.checks.append(added);
            changed = true;
            continue;
        }
        if (document.value(QStringLiteral("device")).toString() == _app.deviceId)
            continue;  // written by this run: the local check is as new or newer
        const QString before = openCheckContentText(*local);
        if (before != _syncedJson.value(key))
            continue;  // unsaved local changes win until they are written
        // applyOpenCheckMap leaves the revision alone, so the old one is still there to compare
        // before it is replaced.
        const qint64 rev = openCheckRev(document);
        applyOpenCheckMap(*local, document, _app);
        const QString after = openCheckContentText(*local);
        _syncedJson.insert(key, after);
        if (after != before || rev != local->rev)
            changed = true;
        local->rev = rev;
    }

    if (!changed)
        return false;

    // Empty checks without a document make room when there are others, except the active one.
    if (list.checks.size() >= 2) {
        // The active check is kept even when empty, so the one on screen does not vanish during a
        // merge.
        for (int i = int(list.checks.size()) - 1; i >= 0; --i) {
            const CheckDoc& check = list.checks[i];
            if (!check.key && !persistWorthy(check) && check.id() != active)
                list.checks.removeAt(i);
        }
    }
    if (list.checks.isEmpty()) {
        list.checks.append(CheckDoc(list.nextCheckNumber, _app.now()));
        list.nextCheckNumber += 1;
    }
    // Removals and additions may have shifted positions, so the active check is found again by id;
    // if it is gone, the first check becomes active.
    const int activeAt = list.indexOf(active);
    list.activeIndex = activeAt < 0 ? 0 : activeAt;
    list.clampActive();
    return true;
}
