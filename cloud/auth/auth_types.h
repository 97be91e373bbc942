#pragma once

#include <QString>
#include <optional>

// The values that sign-in hands around: the signed-in user, the credential of a sign-in, and the
// error of a failed call with the code that the Firebase clients use ("wrong-password",
// "email-already-in-use", "network-request-failed", ...).

struct AuthUser {
    QString uid;
    QString email;
    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

struct UserCredential {
    std::optional<AuthUser> user;
};

struct AuthError {
    QString code;     // empty when the call succeeded
    QString message;  // the server's or the backend's text; never carries a password or token

    bool ok() const { return code.isEmpty(); }
};

template <class T>
struct AuthResult {
    T value{};
    AuthError error;
    bool ok() const { return error.ok(); }
};

// Codes of the errors the backends report, as the Firebase clients name them.
namespace autherror {
inline constexpr const char* kInvalidEmail = "invalid-email";
inline constexpr const char* kUserDisabled = "user-disabled";
inline constexpr const char* kUserNotFound = "user-not-found";
inline constexpr const char* kWrongPassword = "wrong-password";
inline constexpr const char* kInvalidCredential = "invalid-credential";
inline constexpr const char* kEmailAlreadyInUse = "email-already-in-use";
inline constexpr const char* kWeakPassword = "weak-password";
inline constexpr const char* kMissingPassword = "missing-password";
inline constexpr const char* kNetworkRequestFailed = "network-request-failed";
inline constexpr const char* kTooManyRequests = "too-many-requests";
inline constexpr const char* kUserTokenExpired = "user-token-expired";
inline constexpr const char* kInvalidUserToken = "invalid-user-token";
inline constexpr const char* kNoCurrentUser = "no-current-user";
inline constexpr const char* kInternalError = "internal-error";
inline constexpr const char* kOperationNotAllowed = "operation-not-allowed";
}  // namespace autherror

inline AuthError makeAuthError(const char* code, const QString& message = {})
{
    return AuthError{QString::fromLatin1(code), message};
}
