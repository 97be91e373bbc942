#pragma once

#include <QString>

namespace firestore {

// The status codes of the Cloud Firestore API (the gRPC codes).
enum class ErrorCode {
    Ok = 0,
    Cancelled = 1,
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    OutOfRange = 11,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    DataLoss = 15,
    Unauthenticated = 16,
};

struct Error {
    ErrorCode code = ErrorCode::Ok;
    QString message;

    bool ok() const { return code == ErrorCode::Ok; }
    QString toString() const;  // "[code-name] message", for logs and messages
};

template <class T>
struct Result {
    T value{};
    Error error;
    bool ok() const { return error.ok(); }
};

}  // namespace firestore
