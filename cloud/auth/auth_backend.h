#pragma once

#include "cloud/auth/auth_types.h"

#include <functional>
#include <qcoro/qcorotask.h>
#include <utility>

// Sign-in by e-mail and password, as the host offers it to the application: the embedded local
// accounts or Firebase Authentication. Calls start and complete on the UI thread.

using AuthStateCallback = std::function<void(const std::optional<AuthUser>& user)>;

// Ends its auth-state listener when destroyed or when remove() is called; no callback of the
// listener runs afterwards, not even one already queued.
class AuthStateRegistration {
public:
    AuthStateRegistration() = default;
    explicit AuthStateRegistration(std::function<void()> remover) : remover_(std::move(remover)) {}
    AuthStateRegistration(AuthStateRegistration&& other) noexcept : remover_(std::exchange(other.remover_, nullptr)) {}
    AuthStateRegistration& operator=(AuthStateRegistration&& other) noexcept
    {
        if (this != &other) {
            remove();
            remover_ = std::exchange(other.remover_, nullptr);
        }
        return *this;
    }
    AuthStateRegistration(const AuthStateRegistration&) = delete;
    AuthStateRegistration& operator=(const AuthStateRegistration&) = delete;
    ~AuthStateRegistration() { remove(); }

    void remove()
    {
        if (auto r = std::exchange(remover_, nullptr))
            r();
    }

private:
    std::function<void()> remover_;
};

class AuthBackend {
public:
    static constexpr const char* kServiceName = "auth";
    virtual ~AuthBackend() = default;

    // The signed-in user at this moment; a user signed in before survives a restart.
    virtual std::optional<AuthUser> currentUser() const = 0;

    // The listener gets the current state soon after registration (never from inside this call),
    // then every change: a user after a sign-in, none after a sign-out.
    virtual AuthStateRegistration addAuthStateListener(AuthStateCallback callback) = 0;

    // Both sign the user in on success. The e-mail is used as given (callers trim it).
    virtual QCoro::Task<AuthResult<UserCredential>> signInWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<AuthResult<UserCredential>> createUserWithEmailAndPassword(QString email, QString password) = 0;

    // Whether the two calls below really send an e-mail (a register without a cloud project has
    // no mail server: there they complete and send nothing).
    virtual bool sendsEmail() const { return true; }
    // The address-verification e-mail for the current user, and the password-reset e-mail.
    virtual QCoro::Task<AuthError> sendEmailVerification() = 0;
    virtual QCoro::Task<AuthError> sendPasswordResetEmail(QString email) = 0;

    // Changes the signed-in user's password after checking the current one ("wrong-password",
    // "weak-password", "no-current-user" when refused). Only local accounts change it here; a
    // cloud account changes it through the password-reset e-mail.
    virtual QCoro::Task<AuthError> changePassword(QString currentPassword, QString newPassword)
    {
        Q_UNUSED(currentPassword);
        Q_UNUSED(newPassword);
        co_return makeAuthError(autherror::kOperationNotAllowed, QStringLiteral("change the password by e-mail"));
    }

    // Forgets the signed-in user on this device.
    virtual void signOut() = 0;

    // A valid ID token of the current user, refreshed when it is about to expire (or when asked).
    virtual QCoro::Task<AuthResult<QString>> getIdToken(bool forceRefresh = false) = 0;
};
