#pragma once

#include "cloud/auth/auth_types.h"

#include <QByteArray>

// Turns a failed Firebase Authentication REST reply into the client error codes: the server's
// message ("EMAIL_NOT_FOUND", "WEAK_PASSWORD : Password should be ...") picks the code, unknown
// messages become their lower-case, hyphenated form.
AuthError authErrorFromServerMessage(const QString& serverMessage);

// The error of a reply that came back with an HTTP error status and a JSON error body.
AuthError authErrorFromReplyBody(const QByteArray& body, int httpStatus);

// A request that got no HTTP answer at all (refused, unreachable, timed out).
AuthError networkAuthError(const QString& detail);
