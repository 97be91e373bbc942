/*
 * Maps server error texts to client codes while keeping the server's text as the message.
 * authErrorFromReplyBody() digs the message out of the JSON, settles empty ones and plain
 * sentences itself, and passes the rest to authErrorFromServerMessage(), which tries the table
 * before it derives a code.
 */
#include "cloud/auth/rest_auth_error.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Several server names may share one client code. Keys are matched exactly, case included, after
// the caller has cut off the detail.
const QHash<QString, QString>& serverCodes()
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("EMAIL_NOT_FOUND"), QString::fromLatin1(autherror::kUserNotFound)},
        {QStringLiteral("USER_NOT_FOUND"), QString::fromLatin1(autherror::kUserNotFound)},
        {QStringLiteral("INVALID_PASSWORD"), QString::fromLatin1(autherror::kWrongPassword)},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QString::fromLatin1(autherror::kInvalidCredential)},
        {QStringLiteral("INVALID_IDP_RESPONSE"), QString::fromLatin1(autherror::kInvalidCredential)},
        {QStringLiteral("INVALID_EMAIL"), QString::fromLatin1(autherror::kInvalidEmail)},
        {QStringLiteral("MISSING_EMAIL"), QString::fromLatin1(autherror::kInvalidEmail)},
        {QStringLiteral("MISSING_PASSWORD"), QString::fromLatin1(autherror::kMissingPassword)},
        {QStringLiteral("EMAIL_EXISTS"), QString::fromLatin1(autherror::kEmailAlreadyInUse)},
        {QStringLiteral("WEAK_PASSWORD"), QString::fromLatin1(autherror::kWeakPassword)},
        {QStringLiteral("USER_DISABLED"), QString::fromLatin1(autherror::kUserDisabled)},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QString::fromLatin1(autherror::kTooManyRequests)},
        {QStringLiteral("TOKEN_EXPIRED"), QString::fromLatin1(autherror::kUserTokenExpired)},
        {QStringLiteral("INVALID_REFRESH_TOKEN"), QString::fromLatin1(autherror::kInvalidUserToken)},
        {QStringLiteral("INVALID_ID_TOKEN"), QString::fromLatin1(autherror::kInvalidUserToken)},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), QStringLiteral("requires-recent-login")},
        {QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("PASSWORD_LOGIN_DISABLED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("INVALID_API_KEY"), QStringLiteral("invalid-api-key")},
        {QStringLiteral("API_KEY_INVALID"), QStringLiteral("invalid-api-key")},
    };
    return codes;
}

}  // namespace

AuthError authErrorFromServerMessage(const QString& serverMessage)
{
    // "WEAK_PASSWORD : Password should be at least 6 characters": the code, then a detail.
    const QString name = serverMessage.section(QStringLiteral(" : "), 0, 0).trimmed();
    const auto it = serverCodes().constFind(name);
    // The whole message is kept, detail included; only the lookup uses the shortened name.
    if (it != serverCodes().constEnd())
        return AuthError{*it, serverMessage};
    static const QRegularExpression separators(QStringLiteral("[_\\s]+"));
    // "SOME_NEW_CODE : detail" becomes "some-new-code", and a run of separators gives a single
    // hyphen.
    QString code = name.toLower().replace(separators, QStringLiteral("-"));
    // Happens when nothing stands before the " : ", since a code must not be empty.
    if (code.isEmpty())
        code = QString::fromLatin1(autherror::kInternalError);
    return AuthError{code, serverMessage};
}

AuthError authErrorFromReplyBody(const QByteArray& body, int httpStatus)
{
    // Each step yields an empty object when its part is missing or of another type, so a body that
    // is not JSON ends as an empty message.
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject();
    const QString message = error.value(QStringLiteral("message")).toString();
    // An HTML page sent with status 502 gives the internal error with "HTTP 502", the only detail
    // left.
    if (message.isEmpty())
        return makeAuthError(autherror::kInternalError, QStringLiteral("HTTP %1").arg(httpStatus));
    // Without this branch a sentence would be hyphenated into a code such as
    // "the-request-is-missing-a-valid-api-key.". The " : " test lets a code with a detail, which
    // also contains spaces, go on to the table.
    if (message.contains(QLatin1Char(' ')) && !message.contains(QStringLiteral(" : "))) {
        // A sentence rather than a code ("The request is missing a valid API key."): keep it as
        // the message and take the code from the reason the server gives.
        const QString reason = error.value(QStringLiteral("status")).toString();
        // Both signs are needed: PERMISSION_DENIED alone can have causes other than the key.
        if (reason == QStringLiteral("PERMISSION_DENIED") && message.contains(QStringLiteral("API key")))
            return AuthError{QStringLiteral("invalid-api-key"), message};
        return AuthError{QString::fromLatin1(autherror::kInternalError), message};
    }
    return authErrorFromServerMessage(message);
}

AuthError networkAuthError(const QString& detail)
{
    return makeAuthError(autherror::kNetworkRequestFailed, detail);
}
