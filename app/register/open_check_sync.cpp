#include "app/register/open_check_sync.h"

#include "app/register/open_check_codec.h"
#include "app/register/open_check_merge.h"
#include "app/state/app_state.h"

#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>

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
            if (check.key && _syncedJson.contains(*check.key))
                deleteRemote(check);
            continue;
        }
        if (!check.key)
            check.key = _app.repo().db().openChecks(cafeId).doc().id();
        const QString key = *check.key;
        const QString text = openCheckContentText(check);
        if (_syncedJson.value(key) == text)
            continue;
        _write(check, text);
    }
}

void OpenCheckSync::setCheckAccess(std::function<CheckDoc*(const QString& key)> find, std::function<void()> changed)
{
    _findCheck = std::move(find);
    _checkChanged = std::move(changed);
}

void OpenCheckSync::_write(CheckDoc& check, const QString& text)
{
    const QString key = *check.key;
    check.rev += 1;
    _syncedJson.insert(key, text);
    _deletedKeys.remove(key);
    QVariantMap data = openCheckToMap(check);
    data.insert(QStringLiteral("rev"), check.rev);
    data.insert(QStringLiteral("device"), _app.deviceId);
    // On condition of the stored version the change was made to: a check another register wrote
    // meanwhile is never overwritten.
    std::optional<firestore::Timestamp> basedOn;
    if (const auto stored = _stored.constFind(key); stored != _stored.cend() && stored->updateTimeMicros > 0)
        basedOn = firestore::Timestamp{stored->updateTimeMicros};
    ++_savesInFlight[key];
    // Kept on the device until the server answers, so that a restart before that still knows
    // what this register added, should the server refuse the write.
    _app.noteUnansweredCheckWrite(key, {{QStringLiteral("device"), _app.deviceId},
                                        {QStringLiteral("rev"), check.rev},
                                        {QStringLiteral("content"), openCheckToMap(check)}});
    _watchSave(_app.repo().saveOpenCheckRaw(key, data, basedOn), key, text);
}

QCoro::Task<void> OpenCheckSync::_watchSave(QCoro::Task<firestore::Error> write, QString key, QString text)
{
    QPointer<OpenCheckSync> self(this);
    // What this write stores, for the change of the next write to be measured against.
    QVariantMap content;
    if (const CheckDoc* check = _findCheck ? _findCheck(key) : nullptr; check && openCheckContentText(*check) == text)
        content = openCheckToMap(*check);
    const firestore::Error error = co_await std::move(write);
    if (!self)
        co_return;
    if (error.code == firestore::ErrorCode::FailedPrecondition || error.code == firestore::ErrorCode::NotFound) {
        // The save stays in flight until its change is on the newer check: meanwhile no stored
        // copy replaces the check that holds it.
        _applyOnNewer(key);
        co_return;
    }
    if (error.ok() && !content.isEmpty())
        _stored[key].content = content;
    _endSave(key, error.ok());
    if (error.ok())
        co_return;
    qWarning().noquote() << "openCheck save failed: " + error.toString();
    // Unless a newer content went out meanwhile, the stored copy is not this check's content:
    // mark it unsynced so that the next save writes it again.
    if (self && self->_syncedJson.contains(key) && self->_syncedJson.value(key) == text)
        self->_syncedJson.insert(key, QString());
}

void OpenCheckSync::_endSave(const QString& key, bool stored)
{
    if (--_savesInFlight[key] > 0)
        return;
    _savesInFlight.remove(key);
    if (stored)
        _app.forgetUnansweredCheckWrite(key);
    // A copy another register stored meanwhile is merged now.
    if (_passedOverWhileSaving.remove(key) && _checkChanged)
        _checkChanged();
}

QCoro::Task<void> OpenCheckSync::_applyOnNewer(QString key)
{
    QPointer<OpenCheckSync> self(this);
    const auto answered = qScopeGuard([self, key] {
        if (self)
            self->_endSave(key, false);
    });
    auto read = _app.repo().readOpenCheck(key);
    const auto newer = co_await std::move(read);
    if (!self)
        co_return;
    CheckDoc* check = _findCheck ? _findCheck(key) : nullptr;
    if (!newer.ok() || !newer.value) {
        // Gone (paid or voided on another register), or unreadable: the next snapshot decides.
        qWarning().noquote() << "openCheck save failed: another register changed the check"
                             << (newer.ok() ? QString() : newer.error.toString());
        if (check)
            _syncedJson.insert(key, QString());
        co_return;
    }
    if (!check)
        co_return;
    _writeOverNewer(*check, key, _stored.value(key).content, openCheckToMap(*check), newer.value->data,
                    newer.value->updateTime.micros);
    if (_checkChanged)
        _checkChanged();
}

bool OpenCheckSync::_resolveEarlierRunWrite(OpenCheckList& list, CheckDoc* local, const QString& key,
                                            const QVariantMap& document)
{
    const QVariantMap earlier = _earlierRunWrites.value(key);
    _forgetEarlierRunWrite(key);
    const qint64 rev = openCheckRev(document);
    const qint64 earlierRev = earlier.value(QStringLiteral("rev")).toLongLong();
    // Stored as written, or written and changed since by another register (whose write raised
    // the revision above it): nothing to do.
    if (rev > earlierRev || document.value(QStringLiteral("device")).toString() == earlier.value(QStringLiteral("device")).toString())
        return false;
    // Refused, because another register wrote first: the earlier run's change goes onto the
    // newer check instead of vanishing with the refusal. The version that change was made to is
    // not known any more, so nothing either side holds is dropped.
    if (!local) {
        list.checks.append(openCheckFromMap(document, _app, key));
        local = &list.checks.last();
        if (local->number >= list.nextCheckNumber)
            list.nextCheckNumber = local->number + 1;
    }
    _writeOverNewer(*local, key, {}, earlier.value(QStringLiteral("content")).toMap(), document,
                    document.value(QStringLiteral("_updateTime")).toLongLong());
    return true;
}

void OpenCheckSync::_writeOverNewer(CheckDoc& check, const QString& key, const QVariantMap& base, const QVariantMap& mine,
                                    const QVariantMap& newer, qint64 newerUpdateTimeMicros)
{
    applyOpenCheckMap(check, mergeOpenCheck(base, mine, newer), _app);
    check.rev = std::max(check.rev, openCheckRev(newer));
    // The newer version as this register reads it is what the merged check is written over.
    _stored.insert(key, StoredVersion{newerUpdateTimeMicros, openCheckToMap(openCheckFromMap(newer, _app, key))});
    _write(check, openCheckContentText(check));
}

void OpenCheckSync::_forgetEarlierRunWrite(const QString& key)
{
    if (_earlierRunWrites.remove(key) && !_savesInFlight.contains(key))
        _app.forgetUnansweredCheckWrite(key);
}

void OpenCheckSync::_noteStored(const QString& key, const QVariantMap& document, const CheckDoc& check)
{
    if (document.value(QStringLiteral("_pending")).toBool())
        return;  // holds writes of this register the server has not answered
    _stored.insert(key, StoredVersion{document.value(QStringLiteral("_updateTime")).toLongLong(), openCheckToMap(check)});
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
    const QString key = *check.key;
    _syncedJson.remove(key);
    _stored.remove(key);
    _earlierRunWrites.remove(key);
    _app.forgetUnansweredCheckWrite(key);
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
        const std::optional<QString>& key = list.checks[i].key;
        if (!key || documents.contains(*key) || !_seenKeys.contains(*key))
            continue;
        _syncedJson.remove(*key);
        _stored.remove(*key);
        _forgetEarlierRunWrite(*key);
        _deletedKeys.remove(*key);
        _seenKeys.remove(*key);
        list.checks.removeAt(i);
        changed = true;
    }

    if (!_earlierRunWritesRead) {
        // What an earlier run of this register wrote and the server had not answered when it
        // ended: answered now, or on a later snapshot.
        _earlierRunWritesRead = true;
        const QMap<QString, QVariantMap> unanswered = _app.unansweredCheckWrites();
        for (auto it = unanswered.cbegin(); it != unanswered.cend(); ++it) {
            if (it->value(QStringLiteral("device")).toString() == _app.deviceId)
                continue;
            if (documents.contains(it.key()))
                _earlierRunWrites.insert(it.key(), *it);
            else
                _app.forgetUnansweredCheckWrite(it.key());  // the check is gone: paid or voided
        }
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
        const QString writer = document.value(QStringLiteral("device")).toString();
        const bool pending = document.value(QStringLiteral("_pending")).toBool();
        if (!pending && _earlierRunWrites.contains(key)) {
            if (_resolveEarlierRunWrite(list, local, key, document)) {
                changed = true;
                continue;
            }
            // It landed: the document is what it says.
        }
        if (!local) {
            CheckDoc added = openCheckFromMap(document, _app, key);
            _syncedJson.insert(key, openCheckContentText(added));
            _noteStored(key, document, added);
            if (added.number >= list.nextCheckNumber)
                list.nextCheckNumber = added.number + 1;
            list.checks.append(added);
            changed = true;
            continue;
        }
        if (writer == _app.deviceId) {
            // Written by this run: the local check is as new or newer. The latest write, once
            // stored, is the version the next one is conditioned on.
            if (openCheckRev(document) == local->rev && !pending)
                _stored[key].updateTimeMicros = document.value(QStringLiteral("_updateTime")).toLongLong();
            continue;
        }
        const QString before = openCheckContentText(*local);
        if (_savesInFlight.contains(key)) {
            _passedOverWhileSaving.insert(key);
            continue;  // the save may yet be refused, and then goes onto this copy
        }
        if (before != _syncedJson.value(key))
            continue;  // unsaved local changes win until they are written
        const qint64 rev = openCheckRev(document);
        applyOpenCheckMap(*local, document, _app);
        const QString after = openCheckContentText(*local);
        _syncedJson.insert(key, after);
        _noteStored(key, document, *local);
        if (after != before || rev != local->rev)
            changed = true;
        local->rev = rev;
    }

    if (!changed)
        return false;

    // Empty checks without a document make room when there are others, except the active one.
    if (list.checks.size() >= 2) {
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
    const int activeAt = list.indexOf(active);
    list.activeIndex = activeAt < 0 ? 0 : activeAt;
    list.clampActive();
    return true;
}
