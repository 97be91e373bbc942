/*
 * Checks how error texts of the Firebase Auth REST API turn into client codes, first from the bare
 * message, then from a whole reply body together with its HTTP status. The body tests cover a
 * known name, a plain sentence and a reply that is not JSON.
 */
#include "cloud/auth/rest_auth_error.h"

#include <gtest/gtest.h>

namespace {

TEST(RestAuthError, ServerMessagesMapToClientCodes)
{
    // An explanation after the name does not affect the code: "WEAK_PASSWORD : Password should
    // be..." gives weak-password, yet the message keeps the full text.
    const std::pair<const char*, const char*> cases[] = {
        {"EMAIL_NOT_FOUND", "user-not-found"},
        {"INVALID_PASSWORD", "wrong-password"},
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
        {"INVALID_EMAIL", "invalid-email"},
        {"MISSING_EMAIL", "invalid-email"},
        {"MISSING_PASSWORD", "missing-password"},
        {"EMAIL_EXISTS", "email-already-in-use"},
        {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
        {"USER_DISABLED", "user-disabled"},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled", "too-many-requests"},
        {"TOKEN_EXPIRED", "user-token-expired"},
        {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
        {"USER_NOT_FOUND", "user-not-found"},
        {"QUOTA_EXCEEDED", "quota-exceeded"},  // unknown: its own name, lower-case and hyphenated
        {"", "internal-error"},
    };
    for (const auto& [message, code] : cases) {
        SCOPED_TRACE(message);
        const AuthError error = authErrorFromServerMessage(QString::fromLatin1(message));
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.message, message);
    }
}

TEST(RestAuthError, ReplyBodiesAreRead)
{
    EXPECT_EQ(authErrorFromReplyBody(R"({"error":{"code":400,"message":"EMAIL_EXISTS"}})", 400).code,
              "email-already-in-use");
    // The message is a sentence, not an upper-case name, so turning it to lower case with hyphens
    // could not yield this code.
    const AuthError key = authErrorFromReplyBody(
        R"({"error":{"code":403,"message":"The request is missing a valid API key.","status":"PERMISSION_DENIED"}})", 403);
    EXPECT_EQ(key.code, "invalid-api-key");
    EXPECT_EQ(key.message, "The request is missing a valid API key.");
    // There is no message to take from HTML, so the status fills it.
    const AuthError broken = authErrorFromReplyBody("<html>Bad Gateway</html>", 502);
    EXPECT_EQ(broken.code, "internal-error");
    EXPECT_EQ(broken.message, "HTTP 502");
}

}  // namespace
