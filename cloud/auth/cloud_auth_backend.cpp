/*
 * Signs users in over HTTP and keeps one session in memory, with its refresh token also on disk.
 * Each request goes through post(), which turns transport failures, HTTP errors and malformed
 * bodies into one Reply. A successful sign-in reaches startSession(), and a sign-out or a finally
 * refused refresh reaches endSession(); both raise generation_, by which a refresh waiting for its
 * answer notices that its session is gone. getIdToken() serves the token in memory or fetches a
 * new one through refreshIdToken().
 */
#include "cloud/auth/cloud_auth_backend.h"

#include "cloud/auth/rest_auth_error.h"

#include <QDir>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

namespace {

// An ID token this close to its expiry is refreshed before it is handed out, so that a call made
// with it does not fail on the way.
constexpr int kExpiryMarginSeconds = 5 * 60;

QString sessionFileName()
{
    return QStringLiteral("auth_session.json");
}

}  // namespace

CloudAuthBackend::Options CloudAuthBackend::optionsFor(const QString& apiKey, const QString& projectId,
                                                       const QString& dataDirectory)
{
    Options options;
    options.apiKey = apiKey;
    options.projectId = projectId;
    options.sessionFile = QDir(dataDirectory).filePath(sessionFileName());
    const QString emulator = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
    if (emulator.isEmpty()) {
        options.identityToolkitUrl = QUrl(QStringLiteral("https://identitytoolkit.googleapis.com/v1/"));
        options.secureTokenUrl = QUrl(QStringLiteral("https://securetoken.googleapis.com/v1/token"));
    } else {
        // The emulator serves both APIs under its own address, the API host as the first segment.
        options.identityToolkitUrl = QUrl(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/").arg(emulator));
        options.secureTokenUrl = QUrl(QStringLiteral("http://%1/securetoken.googleapis.com/v1/token").arg(emulator));
        if (options.apiKey.isEmpty())
            options.apiKey = QStringLiteral("fake-api-key");  // the emulator wants a key, any key
    }
    return options;
}

// sessionFile_ reads its path from options_, so options_ must stay declared before it.
CloudAuthBackend::CloudAuthBackend(Options options)
    : options_(std::move(options)), sessionFile_(options_.sessionFile)
{
    restoreSession();
}

CloudAuthBackend::~CloudAuthBackend() = default;

std::optional<AuthUser> CloudAuthBackend::currentUser() const
{
    if (!session_)
        return std::nullopt;
    return session_->user;
}

AuthStateRegistration CloudAuthBackend::addAuthStateListener(AuthStateCallback callback)
{
    return listeners_.add(std::move(callback), [this] { return currentUser(); });
}

QCoro::Task<AuthResult<UserCredential>> CloudAuthBackend::signInWithEmailAndPassword(QString email, QString password)
{
    const QString method = QStringLiteral("accounts:signInWithPassword");
    co_return co_await signInWith(method, email, password);
}

QCoro::Task<AuthResult<UserCredential>> CloudAuthBackend::createUserWithEmailAndPassword(QString email,
                                                                                         QString password)
{
    const QString method = QStringLiteral("accounts:signUp");
    co_return co_await signInWith(method, email, password);
}

// Shared by sign-in and sign-up, which differ only in the method name. A failed or incomplete
// reply returns before startSession(), so a user who was already signed in stays signed in.
QCoro::Task<AuthResult<UserCredential>> CloudAuthBackend::signInWith(QString method, QString email, QString password)
{
    QJsonObject request;
    request.insert(QStringLiteral("email"), email);
    request.insert(QStringLiteral("password"), password);
    request.insert(QStringLiteral("returnSecureToken"), true);
    const Reply reply = co_await callIdentityToolkit(method, request);
    if (!reply.error.ok())
        co_return AuthResult<UserCredential>{{}, reply.error};

    Session session;
    session.user.uid = reply.json.value(QStringLiteral("localId")).toString();
    session.user.email = reply.json.value(QStringLiteral("email")).toString(email);
    session.refreshToken = reply.json.value(QStringLiteral("refreshToken")).toString();
    session.idToken = reply.json.value(QStringLiteral("idToken")).toString();
    // The lifetime arrives as a string of seconds: "3600" received at 12:00 sets the expiry to
    // 13:00. A missing or unreadable value becomes 0, which makes the next getIdToken() refresh at
    // once.
    const qint64 expiresIn = reply.json.value(QStringLiteral("expiresIn")).toString().toLongLong();
    session.idTokenExpiry = options_.clock().addSecs(expiresIn);
    if (session.user.uid.isEmpty() || session.refreshToken.isEmpty() || session.idToken.isEmpty())
        co_return AuthResult<UserCredential>{
            {}, makeAuthError(autherror::kInternalError, QStringLiteral("incomplete sign-in reply"))};

    // Copied before the move empties session. The result cannot be read from session_ afterwards
    // either, because a listener called by startSession() may sign out.
    const AuthUser user = session.user;
    startSession(std::move(session));
    co_return AuthResult<UserCredential>{UserCredential{user}, {}};
}

QCoro::Task<AuthError> CloudAuthBackend::sendEmailVerification()
{
    // The request names the user only by the ID token, so a token is needed first; with nobody
    // signed in, its no-current-user error is returned and nothing is sent.
    const AuthResult<QString> token = co_await getIdToken(false);
    if (!token.ok())
        co_return token.error;
    QJsonObject request;
    request.insert(QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL"));
    request.insert(QStringLiteral("idToken"), token.value);
    const QString method = QStringLiteral("accounts:sendOobCode");
    const Reply reply = co_await callIdentityToolkit(method, request);
    co_return reply.error;
}

QCoro::Task<AuthError> CloudAuthBackend::sendPasswordResetEmail(QString email)
{
    QJsonObject request;
    request.insert(QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET"));
    request.insert(QStringLiteral("email"), email);
    const QString method = QStringLiteral("accounts:sendOobCode");
    const Reply reply = co_await callIdentityToolkit(method, request);
    co_return reply.error;
}

void CloudAuthBackend::signOut()
{
    endSession();
}

QCoro::Task<AuthResult<QString>> CloudAuthBackend::getIdToken(bool forceRefresh)
{
    if (!session_)
        co_return AuthResult<QString>{{}, makeAuthError(autherror::kNoCurrentUser, QStringLiteral("no signed-in user"))};
    // A session restored from disk has no ID token and is therefore never fresh. With a 300 second
    // margin, a token expiring at 13:00:00 is handed out until 12:54:59 and refreshed from
    // 12:55:00 on.
    const bool fresh = !session_->idToken.isEmpty()
        && options_.clock().secsTo(session_->idTokenExpiry) > kExpiryMarginSeconds;
    if (fresh && !forceRefresh)
        co_return AuthResult<QString>{session_->idToken, {}};
    co_return co_await refreshIdToken();
}

// Needs a session on entry, which getIdToken() checks. Trades the refresh token for a new ID token
// and updates the session in place, without raising generation_ or telling listeners, since the
// user stays the same.
QCoro::Task<AuthResult<QString>> CloudAuthBackend::refreshIdToken()
{
    // Remembered before the wait, during which the user may sign out or another may sign in.
    const quint64 generation = generation_;
    // Percent-encoding keeps characters such as "+", "&" or "=" in the token from being read as
    // form syntax.
    const QByteArray form = QByteArrayLiteral("grant_type=refresh_token&refresh_token=")
        + QUrl::toPercentEncoding(session_->refreshToken);
    QUrl url = options_.secureTokenUrl;
    url.setQuery(QUrlQuery{{QStringLiteral("key"), options_.apiKey}});
    const QByteArray contentType = QByteArrayLiteral("application/x-www-form-urlencoded");
    const Reply reply = co_await post(url, form, contentType);
    // Must come before the error handling below: a refusal of the old session's token would
    // otherwise end the session that replaced it.
    if (generation != generation_ || !session_)
        co_return AuthResult<QString>{
            {}, makeAuthError(autherror::kNoCurrentUser, QStringLiteral("the user changed during the refresh"))};
    if (!reply.error.ok()) {
        // The server no longer accepts this session: the user is signed out, as the SDKs do.
        static const QStringList finalCodes{
            QString::fromLatin1(autherror::kUserNotFound), QString::fromLatin1(autherror::kUserDisabled),
            QString::fromLatin1(autherror::kUserTokenExpired), QString::fromLatin1(autherror::kInvalidUserToken)};
        // Other errors, such as a network failure, keep the session, so a register that is offline
        // for a while does not lose its user.
        if (finalCodes.contains(reply.error.code))
            endSession();
        co_return AuthResult<QString>{{}, reply.error};
    }
    const QString idToken = reply.json.value(QStringLiteral("id_token")).toString();
    if (idToken.isEmpty())
        co_return AuthResult<QString>{
            {}, makeAuthError(autherror::kInternalError, QStringLiteral("incomplete token reply"))};
    session_->idToken = idToken;
    session_->idTokenExpiry =
        options_.clock().addSecs(reply.json.value(QStringLiteral("expires_in")).toString().toLongLong());
    const QString refreshToken = reply.json.value(QStringLiteral("refresh_token")).toString();
    // The file holds the refresh token but no ID token, so it is rewritten only when the server
    // sent a different refresh token. A reply without one keeps the old.
    if (!refreshToken.isEmpty() && refreshToken != session_->refreshToken) {
        session_->refreshToken = refreshToken;
        saveSession();
    }
    co_return AuthResult<QString>{idToken, {}};
}

QCoro::Task<CloudAuthBackend::Reply> CloudAuthBackend::callIdentityToolkit(QString method, QJsonObject request)
{
    // Appended as text: resolving "accounts:signUp" as a URL would read "accounts" as a scheme.
    QUrl url(options_.identityToolkitUrl.toString() + method);
    url.setQuery(QUrlQuery{{QStringLiteral("key"), options_.apiKey}});
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const QByteArray contentType = QByteArrayLiteral("application/json");
    co_return co_await post(url, body, contentType);
}

// Sends one POST and sorts the outcome: no HTTP status is a network error, 400 and above is an
// error reply, and anything else must be a JSON object. Callers need to check only Reply.error;
// json is filled only on success.
QCoro::Task<CloudAuthBackend::Reply> CloudAuthBackend::post(QUrl url, QByteArray body, QByteArray contentType)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(options_.requestTimeoutMs);
    QNetworkReply* reply = network_.post(request, body);
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    // Without an HTTP response the attribute is unset and converts to 0, as when the host cannot
    // be reached.
    if (status == 0)
        co_return Reply{{}, networkAuthError(reply->errorString())};
    if (status >= 400)
        co_return Reply{{}, authErrorFromReplyBody(data, status)};
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        co_return Reply{{}, makeAuthError(autherror::kInternalError, QStringLiteral("reply is not JSON"))};
    co_return Reply{doc.object(), {}};
}

// Replaces the session, saves it and only then notifies, so a listener that asks currentUser()
// already gets the new user. Signing in again as the same user renews the tokens and the file but
// tells no listener.
void CloudAuthBackend::startSession(Session session)
{
    // Must be computed before session is moved into session_. Both uid and email count, so a
    // changed address under the same uid is also reported.
    const bool userChanged = !session_ || session_->user != session.user;
    session_ = std::move(session);
    ++generation_;
    saveSession();
    if (userChanged)
        listeners_.notify(session_->user);
}

// Raises generation_ first, so that a refresh still under way drops its result. The file is
// removed even without a session, which also covers one that restoreSession() declined; listeners
// hear only of a real sign-out.
void CloudAuthBackend::endSession()
{
    ++generation_;
    sessionFile_.remove();
    if (!session_)
        return;
    session_.reset();
    listeners_.notify(std::nullopt);
}

// Needs a session, as session_ is read unchecked. The project id is stored for the comparison in
// restoreSession().
void CloudAuthBackend::saveSession() const
{
    sessionFile_.write(QJsonObject{
        {QStringLiteral("projectId"), options_.projectId},
        {QStringLiteral("uid"), session_->user.uid},
        {QStringLiteral("email"), session_->user.email},
        {QStringLiteral("refreshToken"), session_->refreshToken},
    });
}

// Runs from the constructor, before a listener can exist, so it notifies nobody. The user counts
// as signed in without asking the server; the first getIdToken() finds no ID token and refreshes,
// which is when a revoked session shows.
void CloudAuthBackend::restoreSession()
{
    const QJsonObject saved = sessionFile_.read();
    // A session of another project (a build with other options on this data folder) is not ours.
    if (saved.value(QStringLiteral("projectId")).toString() != options_.projectId)
        return;
    Session session;
    session.user.uid = saved.value(QStringLiteral("uid")).toString();
    session.user.email = saved.value(QStringLiteral("email")).toString();
    session.refreshToken = saved.value(QStringLiteral("refreshToken")).toString();
    if (session.user.uid.isEmpty() || session.refreshToken.isEmpty())
        return;
    session_ = std::move(session);
}
