/*
 * Turns an Error into one line of text, with a fixed name in place of the numeric code.
 */
#include "cloud/firestore/api/error.h"

namespace firestore {

namespace {

const char* codeName(ErrorCode code)
{
    // There is no default label, so compilers can warn when a new ErrorCode has no name here.
    switch (code) {
    case ErrorCode::Ok: return "ok";
    case ErrorCode::Cancelled: return "cancelled";
    case ErrorCode::Unknown: return "unknown";
    case ErrorCode::InvalidArgument: return "invalid-argument";
    case ErrorCode::DeadlineExceeded: return "deadline-exceeded";
    case ErrorCode::NotFound: return "not-found";
    case ErrorCode::AlreadyExists: return "already-exists";
    case ErrorCode::PermissionDenied: return "permission-denied";
    case ErrorCode::ResourceExhausted: return "resource-exhausted";
    case ErrorCode::FailedPrecondition: return "failed-precondition";
    case ErrorCode::Aborted: return "aborted";
    case ErrorCode::OutOfRange: return "out-of-range";
    case ErrorCode::Unimplemented: return "unimplemented";
    case ErrorCode::Internal: return "internal";
    case ErrorCode::Unavailable: return "unavailable";
    case ErrorCode::DataLoss: return "data-loss";
    case ErrorCode::Unauthenticated: return "unauthenticated";
    }
    // Reached only by a number cast to ErrorCode that matches no enumerator, such as 99.
    return "unknown";
}

}  // namespace

QString Error::toString() const
{
    // Both values go in with a single arg() call, so a "%1" inside the message stays as it is
    // instead of being filled in.
    return QStringLiteral("[%1] %2").arg(QLatin1String(codeName(code)), message);
}

}  // namespace firestore
