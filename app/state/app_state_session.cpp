// AppState: session restore, the three ways in, registration of a new venue, password reset,
// sign-out, lock and the device switches.
#include "app/services/notification_service.h"
#include "app/state/app_state.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <qcoro/qcorotimer.h>

namespace {

// The strings here are keys in the stored preferences, so a renamed key loses what devices have
// already saved: restoreSession would read false for the sign-in flag and take the fresh wait, and
// both switches would read as true.
const QString kWasSignedIn = QStringLiteral("auth.wasSignedIn");
const QString kHourlyRent = QStringLiteral("kassa.hourlyRent");
const QString kAskGuests = QStringLiteral("kassa.askGuests");

// Shown when awaitWithin brings back nothing within its limit. kLoadFailed and kCreateFailed are
// for steps that did answer, but with an error, although restoreSession uses kLoadFailed for both
// cases.
const QString kServerSilent = QStringLiteral("Сервер не отвечает. Проверьте интернет и попробуйте снова.");
const QString kLoadFailed = QStringLiteral("Не удалось загрузить данные. Проверьте соединение.");
const QString kCreateFailed = QStringLiteral("Не удалось создать заведение. Проверьте соединение.");
const QString kNoCafe = QStringLiteral("Кафе не найдено или доступ отключён");
const QString kSignInFailed = QStringLiteral("Ошибка входа");
const QString kUnfinishedRegistration =
    QStringLiteral("Регистрация не завершена: заведение не создано. Зарегистрируйтесь ещё раз с тем же e-mail "
                   "и паролем — заведение будет создано.");
const QString kNoMailHere = QStringLiteral("Письмо не отправлено: эта касса работает без облачного проекта и писем "
                                           "не отправляет. Пароль владелец меняет в настройках.");

// What a binding of an attempt that is no longer the newest reports.
firestore::Error supersededError()
{
    // Cancelled is not ok, so a caller cannot mistake it for a finished binding. It is also the
    // answer when AppState itself was destroyed during a wait; callers therefore check self and
    // the attempt number before they show any error.
    return firestore::Error{firestore::ErrorCode::Cancelled, QStringLiteral("a newer sign-in took over")};
}

// The first signed-in user that the auth-state stream brings within the limit, or none.
QCoro::Task<std::optional<AuthUser>> firstSignedInUser(AuthService& auth, std::chrono::milliseconds limit,
                                                       Sleeper sleep)
{
    struct Wait {
        std::optional<AuthUser> user;
        SettleNotice notice;
    };
    // The wait state is shared because the callback may still be called after this coroutine is
    // done. The callback holds only a weak pointer, so a late call finds nothing to write to,
    // while the stream coroutine keeps its own strong copy as a parameter for as long as it waits
    // on the notice.
    auto wait = std::make_shared<Wait>();
    std::weak_ptr<Wait> weak = wait;
    AuthStateRegistration registration = auth.authStateChanges([weak](const std::optional<AuthUser>& user) {
        if (!user)
            return;
        // Only the first user counts; later ones neither replace it nor signal again.
        if (auto shared = weak.lock(); shared && !shared->user) {
            shared->user = user;
            emit shared->notice.settled();
        }
    });
    // The state is passed as a parameter, not captured: parameters are kept in the coroutine
    // frame, whereas captures live in the lambda object, which may be gone when the coroutine
    // resumes.
    auto stream = [](std::shared_ptr<Wait> shared) -> QCoro::Task<bool> {
        co_await qCoro(&shared->notice, &SettleNotice::settled);
        co_return true;
    };
    // The result of the wait is ignored on purpose. What matters is whether wait->user was filled,
    // which line of events ended the wait does not.
    co_await awaitWithin(stream(wait), limit, std::move(sleep));
    registration.remove();
    co_return wait->user;
}

}  // namespace

Sleeper timerSleeper()
{
    return [](std::chrono::milliseconds duration) -> QCoro::Task<void> { co_await QCoro::sleepFor(duration); };
}

// Opens the store anew for each use, so no QSettings object is held across a co_await. With no
// file set, the default QSettings is used, which takes its location from the application's
// organisation and name; otherwise the given file is read and written as INI.
std::unique_ptr<QSettings> AppState::_preferences() const
{
    if (_preferencesFile.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(_preferencesFile, QSettings::IniFormat);
}

namespace {

const QString kUnansweredCheckWrites = QStringLiteral("openChecks.unanswered");

}  // namespace

// Shared read-modify-write for the stored list of unanswered writes. The value is a two-level map,
// venue id to key to entry, so venues used on the same device do not see each other's entries.
// Without a repository or a venue id nothing is read or stored.
void AppState::_editUnansweredCheckWrites(const std::function<void(QVariantMap& venue)>& edit)
{
    const std::optional<QString> cafeId = _repo ? _repo->cafeId() : std::nullopt;
    if (!cafeId)
        return;
    const auto preferences = _preferences();
    QVariantMap writes = preferences->value(kUnansweredCheckWrites).toMap();
    QVariantMap venue = writes.value(*cafeId).toMap();
    const QVariantMap before = venue;
    edit(venue);
    // An edit that changes nothing, such as forgetting a key that is not there, skips the write to
    // disk.
    if (venue == before)
        return;
    // A venue whose last entry was removed is dropped altogether, so empty maps do not pile up.
    // For example, {A: {k1: e}} after forgetting k1 in venue A becomes {}, not {A: {}}.
    if (venue.isEmpty())
        writes.remove(*cafeId);
    else
        writes.insert(*cafeId, venue);
    preferences->setValue(kUnansweredCheckWrites, writes);
    // Written out at once rather than at QSettings' own pace, so the note survives if the program
    // ends right after.
    preferences->sync();
}

// A second note under the same key replaces the first, so the newest entry is the one kept.
void AppState::noteUnansweredCheckWrite(const QString& key, const QVariantMap& entry)
{
    _editUnansweredCheckWrites([&](QVariantMap& venue) { venue.insert(key, entry); });
}

void AppState::forgetUnansweredCheckWrite(const QString& key)
{
    _editUnansweredCheckWrites([&](QVariantMap& venue) { venue.remove(key); });
}

// Returns the entries of the current venue only; the result is empty when no venue is known.
QMap<QString, QVariantMap> AppState::unansweredCheckWrites() const
{
    QMap<QString, QVariantMap> out;
    const std::optional<QString> cafeId = _repo ? _repo->cafeId() : std::nullopt;
    if (!cafeId)
        return out;
    const QVariantMap venue = _preferences()->value(kUnansweredCheckWrites).toMap().value(*cafeId).toMap();
    for (auto it = venue.cbegin(); it != venue.cend(); ++it)
        out.insert(it.key(), it.value().toMap());
    return out;
}

// --- Restore and binding ---------------------------------------------------------------------

QCoro::Task<void> AppState::restoreSession()
{
    QPointer<AppState> self(this);
    // Each way in takes a new number from this counter, and work that resumes after a co_await
    // compares its number with the latest. The QPointer covers the other danger, that the object
    // was destroyed while the coroutine was suspended.
    const quint64 attempt = ++_signInAttempt;
    std::optional<AuthUser> user = auth().currentUser();
    if (!user) {
        const auto preferences = _preferences();
        // A store that cannot be read counts as never signed in, which selects the fresh limit.
        const bool wasSignedIn = preferences->status() == QSettings::NoError &&
                                 preferences->value(kWasSignedIn, false).toBool();
        const auto limit = wasSignedIn ? _sessionLimits.restoreWaitSignedIn : _sessionLimits.restoreWaitFresh;
        user = co_await firstSignedInUser(auth(), limit, _sessionLimits.sleep);
        if (!self)
            co_return;
        // The remembered session did not come back in time, so the flag is cleared and the next
        // start uses restoreWaitFresh instead of restoreWaitSignedIn.
        if (!user && wasSignedIn)
            co_await _setWasSignedIn(false);
    }
    if (user) {
        auto bound = co_await awaitWithin(_bindForAttempt(user->uid, user->email, attempt), _sessionLimits.step,
                                          _sessionLimits.sleep);
        if (!self)
            co_return;
        // An ok result does not prove that a venue was bound: a refused account also returns ok,
        // with its own message already in authError. That message must not be overwritten here,
        // nor may an outdated attempt report its failure over a newer one.
        if ((!bound || !bound->ok()) && _isNewestAttempt(attempt))
            authError = kLoadFailed;
    }
    // Reached with or without a user, after a failure and after being superseded, so the restoring
    // state ends in each of these cases.
    restoring = false;
    emit changed();
}

QCoro::Task<firestore::Error> AppState::_bootstrapForUid(QString uid, std::optional<QString> signInName)
{
    // Uses the current attempt number without raising it, so this binding does not displace a
    // sign-in under way, but a later sign-in displaces it.
    return _bindForAttempt(std::move(uid), std::move(signInName), _signInAttempt);
}

// Turns a signed-in account into an open venue: find its context, check that the venue exists, set
// the user, then bind the repository. After each wait it checks that the object lives and, before
// acting on shared state, that the attempt is still the newest. An ok result means the question
// was settled, not that a venue is open; an account without one is signed out and also yields ok,
// with the reason in authError.
QCoro::Task<firestore::Error> AppState::_bindForAttempt(QString uid, std::optional<QString> signInName,
                                                        quint64 attempt)
{
    QPointer<AppState> self(this);
    auto context = co_await repo().resolveContext(uid, signInName);
    if (!self)
        co_return supersededError();
    if (!context.ok())
        co_return context.error;
    if (!_isNewestAttempt(attempt))
        co_return supersededError();
    // An owner whose registration stopped before the venue existed is told how to finish it.
    bool unfinished = false;
    // Staff with a context skip this lookup, since only an owner can have an unfinished
    // registration. If the lookup fails, unfinished stays false: an owner with a context goes on
    // to bind, and an account without one gets kNoCafe.
    if (!context.value || context.value->isOwner) {
        auto withoutVenue = co_await repo().isOwnerWithoutVenue(uid);
        if (!self)
            co_return supersededError();
        if (!_isNewestAttempt(attempt))
            co_return supersededError();
        unfinished = withoutVenue.ok() && withoutVenue.value;
    }
    if (!context.value || unfinished) {
        authError = unfinished ? kUnfinishedRegistration : kNoCafe;
        // The account is signed out so that it does not stay signed in with no venue behind it.
        co_await auth().signOut();
        if (!self)
            co_return supersededError();
        emit changed();
        co_return firestore::Error{};
    }

    const UserContext found = *context.value;
    // The venue and employee are set before the data is loaded, so a failed binding has to take
    // them back through _unbind.
    cafeId = found.cafeId;
    currentEmployee = found.employee;
    // Set as soon as the account is known to have a venue. A failed load below does not clear it,
    // so the next start still allows the longer wait.
    co_await _setWasSignedIn(true);
    if (!self)
        co_return supersededError();

    const firestore::Error bound = co_await _bindVenue(found.cafeId, attempt);
    if (!self)
        co_return supersededError();
    if (!bound.ok()) {
        // The venue could not be read: no register opens on lists that never loaded.
        if (_isNewestAttempt(attempt))
            _unbind();
        co_return bound;
    }

    // Background work whose failures nobody sees.
    NotificationService::instance().subscribeForCafe(found.cafeId, found.isOwner);
    emit venueBound();

    if (currentEmployee) {
        currentEmployee->lastLogin = QStringLiteral("сейчас");
        if (currentEmployee->uid)
            repo().touchLastLogin(*currentEmployee->uid, shortDateTime(now()));
    }
    emit changed();
    co_return firestore::Error{};
}

QCoro::Task<firestore::Error> AppState::_bindVenue(QString venueId, quint64 attempt)
{
    // Three steps: wait for the turn, drop the previous binding, load the new one. The attempt
    // number is checked both before loading and after it, since a sign-out or a newer sign-in can
    // come during either wait.
    QPointer<AppState> self(this);
    // One binding at a time: a newer attempt waits for an older one still under way, then
    // replaces it, so the repository never runs two sets of listeners.
    while (_bindingInFlight) {
        // A loop, not a single check, because one signal can wake several waiters. Suppose attempt
        // 5 is loading while 6 and 7 wait: when 5 settles, 6 sees that 7 is newer and leaves, and
        // 7 loads. If a waiter resumes to find another load begun, it waits again.
        co_await qCoro(&_bindingSettled, &SettleNotice::settled);
        if (!self)
            co_return supersededError();
    }
    if (!_isNewestAttempt(attempt))
        co_return supersededError();
    if (repo().isBound())
        repo().dispose();

    // There is no co_await between the end of the loop and this line, so two attempts cannot both
    // pass the loop and start loading.
    _bindingInFlight = true;
    const firestore::Error bound = co_await repo().bootstrap(venueId);
    if (!self)
        co_return supersededError();
    // Cleared before the signal, because a waiter resumed by it tests this flag again. It is also
    // cleared before the error check, so a failed load does not leave later attempts waiting.
    _bindingInFlight = false;
    emit _bindingSettled.settled();
    if (!bound.ok())
        co_return bound;
    if (!_isNewestAttempt(attempt)) {
        // A retry or a sign-out came meanwhile: this late binding gives way.
        if (repo().isBound())
            repo().dispose();
        co_return supersededError();
    }
    co_return firestore::Error{};
}

// --- Ways in ---------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AppState::loginByEmail(QString email, QString password)
{
    // Empty input is refused before the attempt number is raised, so it does not cancel a sign-in
    // already under way.
    if (email.trimmed().isEmpty() || password.isEmpty()) {
        authError = QStringLiteral("Введите логин и пароль");
        emit changed();
        co_return std::nullopt;
    }
    QPointer<AppState> self(this);
    const quint64 attempt = ++_signInAttempt;
    authBusy = true;
    authError.reset();
    emit changed();

    qDebug().noquote() << "LOGIN-TRACE: signInOwner boshlandi (firebaseApps=" +
                              QString::number(_services.auth ? 1 : 0) + ")";
    auto signedIn = co_await awaitWithin(auth().signInOwner(email, password), _sessionLimits.step,
                                         _sessionLimits.sleep);
    // An outdated attempt returns without calling finish, so it does not change the busy state or
    // the message that later work has set.
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    // The name is returned only when there is no error and an employee is set. For an account
    // without a venue, finish gets no error, leaves the authError set by _bindForAttempt in place,
    // and still returns none if no employee is set.
    const auto finish = [this](std::optional<QString> error) -> std::optional<QString> {
        if (error)
            authError = error;
        authBusy = false;
        emit changed();
        if (error || !currentEmployee)
            return std::nullopt;
        return currentEmployee->name;
    };
    if (!signedIn)
        co_return finish(kServerSilent);
    if (!signedIn->ok())
        co_return finish(_mapAuthError(signedIn->error));
    const std::optional<AuthUser> user = signedIn->value.user;
    qDebug().noquote() << "LOGIN-TRACE: signInOwner tugadi uid=" + (user ? user->uid : QStringLiteral("null"));
    if (!user)
        co_return finish(kSignInFailed);

    // The sign-in and the binding each get the full step limit, so the two together may take up to
    // twice that long.
    auto bound = co_await awaitWithin(_bindForAttempt(user->uid, email, attempt), _sessionLimits.step,
                                      _sessionLimits.sleep);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!bound)
        co_return finish(kServerSilent);
    if (!bound->ok()) {
        qDebug().noquote() << "loginByEmail xato: " + bound->toString();
        co_return finish(kLoadFailed);
    }
    co_return finish(std::nullopt);
}

QCoro::Task<std::optional<QString>> AppState::loginByStaffCode(QString login, QString code, QString password)
{
    if (login.trimmed().isEmpty() || code.trimmed().isEmpty() || password.isEmpty()) {
        authError = QStringLiteral("Заполните логин, код заведения и пароль");
        emit changed();
        co_return std::nullopt;
    }
    QPointer<AppState> self(this);
    const quint64 attempt = _beginSignIn();
    const auto finish = [this](std::optional<QString> error) { return _finishSignIn(std::move(error)); };

    // The venue comes first because signInEmployee needs its id along with the login. The later
    // binding does not reuse this id; it resolves the venue again from the account's uid.
    auto venue = co_await repo().cafeIdByCode(code);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!venue.ok())
        co_return finish(kLoadFailed);
    if (!venue.value)
        co_return finish(QStringLiteral("Заведение с кодом ") + code + QStringLiteral(" не найдено"));

    auto signedIn = co_await awaitWithin(auth().signInEmployee(login, *venue.value, password), _sessionLimits.step,
                                         _sessionLimits.sleep);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!signedIn)
        co_return finish(kServerSilent);
    if (!signedIn->ok())
        co_return finish(_mapAuthError(signedIn->error));
    const std::optional<AuthUser> user = signedIn->value.user;
    if (!user)
        co_return finish(kSignInFailed);

    // For staff the typed login, not an e-mail, goes along as the sign-in name for resolveContext.
    auto bound = co_await awaitWithin(_bindForAttempt(user->uid, login, attempt), _sessionLimits.step,
                                      _sessionLimits.sleep);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!bound)
        co_return finish(kServerSilent);
    if (!bound->ok())
        co_return finish(kLoadFailed);
    co_return finish(std::nullopt);
}

// Runs in three steps that can each fail alone: create the account, create the venue records, bind
// to the venue. If it stops after the first, the account exists without a venue, and calling it
// again with the same e-mail and password picks up from there.
QCoro::Task<std::optional<QString>> AppState::registerCafe(QString cafeName, QString email, QString ownerName,
                                                           QString password, QString pin)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The names and the e-mail are tested trimmed, the password as typed, so spaces count towards
    // its length. Five characters are refused, six pass.
    if (cafeName.trimmed().isEmpty() || ownerName.trimmed().isEmpty() || email.trimmed().isEmpty() ||
        password.size() < 6) {
        authError = QStringLiteral("Заполните поля (пароль ≥ 6 символов)");
        emit changed();
        co_return std::nullopt;
    }
    // The PIN is matched as text, so leading zeros count: 0042 passes, 42 does not.
    if (!fourDigits.match(pin).hasMatch()) {
        authError = QStringLiteral("PIN — ровно 4 цифры");
        emit changed();
        co_return std::nullopt;
    }
    QPointer<AppState> self(this);
    const quint64 attempt = _beginSignIn();
    const auto finish = [this](std::optional<QString> error) { return _finishSignIn(std::move(error)); };

    auto created = co_await awaitWithin(auth().registerOwner(email, password), _sessionLimits.step,
                                        _sessionLimits.sleep);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!created)
        co_return finish(kServerSilent);
    QString uid;
    // Assigned on each registration that gets an answer, so a value from an earlier one does not
    // linger. It is false when an existing account is completed.
    verificationMailSent = created->ok() && auth().verificationSent();
    if (created->ok()) {
        if (!created->value.user)
            co_return finish(kCreateFailed);
        uid = created->value.user->uid;
    } else if (created->error.code == QLatin1String("email-already-in-use")) {
        // A registration that stopped after the account was made is completed with the same
        // e-mail and password; any other account keeps its address taken.
        auto unfinished = co_await awaitWithin(_ownerWithoutVenue(email, password), _sessionLimits.step,
                                               _sessionLimits.sleep);
        if (!self || !_isNewestAttempt(attempt))
            co_return std::nullopt;
        // The outer optional is empty when the time ran out, the inner one when the account is not
        // an unfinished registration. Both give the original error, that the address is taken.
        if (!unfinished || !*unfinished)
            co_return finish(_mapAuthError(created->error));
        uid = **unfinished;
    } else {
        co_return finish(_mapAuthError(created->error));
    }

    auto provisioned = co_await awaitWithin(repo().provisionOwnerAndCafe(cafeName, email, ownerName, pin, uid),
                                            _sessionLimits.step, _sessionLimits.sleep);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!provisioned)
        co_return finish(kServerSilent);
    if (!provisioned->ok())
        co_return finish(kCreateFailed);
    // _bindForAttempt sets cafeId again from the context it resolves for the uid.
    cafeId = provisioned->value;

    auto bound = co_await awaitWithin(_bindForAttempt(uid, email, attempt), _sessionLimits.step,
                                      _sessionLimits.sleep);
    if (!self || !_isNewestAttempt(attempt))
        co_return std::nullopt;
    if (!bound)
        co_return finish(kServerSilent);
    if (!bound->ok())
        co_return finish(kCreateFailed);
    co_return finish(std::nullopt);
}

// Signing in proves that the caller knows the password of the existing account. On success the
// account is left signed in, and registration continues under it.
QCoro::Task<std::optional<QString>> AppState::_ownerWithoutVenue(QString email, QString password)
{
    QPointer<AppState> self(this);
    const auto signedIn = co_await auth().signInOwner(email, password);
    if (!self)
        co_return std::nullopt;
    if (!signedIn.ok() || !signedIn.value.user)
        co_return std::nullopt;
    const QString uid = signedIn.value.user->uid;
    const auto withoutVenue = co_await repo().isOwnerWithoutVenue(uid);
    if (!self)
        co_return std::nullopt;
    if (withoutVenue.ok() && withoutVenue.value)
        co_return uid;
    // An account that has its venue, or whose state could not be read, must not stay signed in as
    // a side effect of a registration attempt.
    co_await auth().signOut();
    co_return std::nullopt;
}

// Switches the employee on a register whose venue is already known, using the loaded employee list
// and no request for the check. Inactive employees are skipped, and if two active ones share a
// PIN, the first in the list is taken.
std::optional<QString> AppState::loginByPin(const QString& pin)
{
    if (!cafeId) {
        authError = QStringLiteral("Сначала войдите по e-mail");
        return std::nullopt;
    }
    for (const Employee& employee : employees) {
        if (!employee.active || !employee.matchesPin(pin))
            continue;
        currentEmployee = employee;
        currentEmployee->lastLogin = QStringLiteral("сейчас");
        // The last login is sent only for an employee with a uid and while the repository is
        // bound; the sign-in by PIN succeeds either way.
        if (employee.uid && _bound())
            repo().touchLastLogin(*employee.uid, shortDateTime(now()));
        emit changed();
        return employee.name;
    }
    return std::nullopt;
}

// The result reads the other way round from the login methods: no value means the mail request
// succeeded, and a text is the problem to show. authError is not touched.
QCoro::Task<std::optional<QString>> AppState::resetPassword(QString email)
{
    if (email.trimmed().isEmpty())
        co_return QStringLiteral("Введите e-mail");
    if (!auth().sendsEmail())
        co_return kNoMailHere;
    const AuthError error = co_await auth().sendPasswordReset(email);
    if (error.ok())
        co_return std::nullopt;
    co_return _mapAuthError(error);
}

QString AppState::_mapAuthError(const AuthError& error)
{
    qDebug().noquote() << "AUTH-ERROR code=" + error.code + " message=" + error.message;
    const QString& code = error.code;
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("Неверный e-mail");
    if (code == QLatin1String("user-disabled"))
        return QStringLiteral("Учётная запись отключена");
    // An unknown login and a wrong password share one text, so the message does not tell which of
    // them was wrong.
    if (code == QLatin1String("user-not-found") || code == QLatin1String("wrong-password") ||
        code == QLatin1String("invalid-credential"))
        return QStringLiteral("Неверный логин или пароль");
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("E-mail уже зарегистрирован");
    if (code == QLatin1String("weak-password"))
        return QStringLiteral("Слишком простой пароль");
    if (code == QLatin1String("network-request-failed"))
        return QStringLiteral("Нет соединения с сетью");
    if (code == QLatin1String("internal-error") || code == QLatin1String("unknown-error"))
        return QStringLiteral("Неверный логин или пароль.\nЕсли данные точно верны — проверьте раскладку "
                              "клавиатуры и Caps Lock, либо войдите через веб-версию.");
    // Codes without a text of their own keep the code visible for support. A code "x" with an
    // empty message becomes "Ошибка авторизации [x]".
    const QString message = error.message.isEmpty() ? QStringLiteral("Ошибка авторизации") : error.message;
    return message + QStringLiteral(" [") + code + QStringLiteral("]");
}

// --- Leaving ---------------------------------------------------------------------------------

QCoro::Task<void> AppState::logout()
{
    QPointer<AppState> self(this);
    ++_signInAttempt;  // a binding still under way must not come back after the sign-out
    co_await NotificationService::instance().unsubscribeAll();
    if (!self)
        co_return;
    repo().dispose();
    co_await auth().signOut();
    if (!self)
        co_return;
    // The next start then does not spend the longer wait on a session that was ended on purpose.
    co_await _setWasSignedIn(false);
    if (!self)
        co_return;
    _unbind();
    emit changed();
}

// Clears the venue state in memory but neither signs the account out nor emits changed(); logout
// emits it afterwards. The isBound check lets it follow a dispose that has already been done.
void AppState::_unbind()
{
    if (repo().isBound())
        repo().dispose();
    currentEmployee.reset();
    cafeId.reset();
    // The next venue never shows this one's name, address or code.
    cafeInfo = _defaultCafeInfo();
}

// Only the employee is dropped. The venue, the repository binding and the account remain, which is
// what lets loginByPin work afterwards without a new sign-in.
void AppState::lock()
{
    currentEmployee.reset();
    sessionUnlocked = false;
    emit changed();
}

// --- Device switches -------------------------------------------------------------------------

QCoro::Task<void> AppState::loadKassaPrefs()
{
    const auto preferences = _preferences();
    // If the store cannot be read, the switches keep their present values and no change is
    // announced. When it can be read, a switch that was never saved counts as on.
    if (preferences->status() != QSettings::NoError)
        co_return;
    hourlyRentEnabled = preferences->value(kHourlyRent, true).toBool();
    askGuests = preferences->value(kAskGuests, true).toBool();
    emit changed();
}

QVariant AppState::devicePreference(const QString& key) const
{
    const auto preferences = _preferences();
    // An invalid QVariant stands both for a key that was never stored and for a store that cannot
    // be read.
    return preferences->status() == QSettings::NoError ? preferences->value(key) : QVariant();
}

void AppState::setDevicePreference(const QString& key, const QVariant& value)
{
    const auto preferences = _preferences();
    preferences->setValue(key, value);
    preferences->sync();
}

void AppState::setHourlyRentEnabled(bool value)
{
    hourlyRentEnabled = value;
    // The task is not awaited. _saveKassaPref has no suspension point and QCoro tasks start at
    // once, so the value is stored by the time the call returns.
    _saveKassaPref(kHourlyRent, value);
    _writeSwitchesToCafe();
    emit changed();
}

void AppState::setAskGuests(bool value)
{
    askGuests = value;
    _saveKassaPref(kAskGuests, value);
    _writeSwitchesToCafe();
    emit changed();
}

void AppState::_writeSwitchesToCafe()
{
    // Without a bound venue the switch is kept on this device only.
    if (!_bound())
        return;
    // Both switches go out together, whichever was changed, so the field must be updated before
    // this method is called.
    const QVariantMap kassa{{QStringLiteral("hourlyRent"), hourlyRentEnabled}, {QStringLiteral("askGuests"), askGuests}};
    repo().updateCafe({{QStringLiteral("kassa"), kassa}});
}

QCoro::Task<void> AppState::_setWasSignedIn(bool value)
{
    return _saveKassaPref(kWasSignedIn, value);
}

// The key is taken by value so that the coroutine frame owns it. The body does not wait for
// anything; it is a task so that callers can co_await it.
QCoro::Task<void> AppState::_saveKassaPref(QString key, bool value)
{
    // A preference that cannot be stored costs only a longer wait or a default next time.
    const auto preferences = _preferences();
    preferences->setValue(key, value);
    preferences->sync();
    co_return;
}

// The caller keeps the returned number and compares it after each wait. Input must be checked
// before this call, because raising the number makes an earlier attempt give way.
quint64 AppState::_beginSignIn()
{
    authBusy = true;
    authError.reset();
    emit changed();
    return ++_signInAttempt;
}

// Ends an attempt that is still the newest. Passing no error does not clear authError, so a reason
// left by _bindForAttempt stays visible, and the name is returned only if an employee is set.
std::optional<QString> AppState::_finishSignIn(std::optional<QString> error)
{
    if (error)
        authError = error;
    authBusy = false;
    emit changed();
    if (error || !currentEmployee)
        return std::nullopt;
    return currentEmployee->name;
}
