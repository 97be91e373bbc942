#pragma once

// The checks of the owner's password change on the settings page, without any window: what the
// three fields must hold before the sign-in layer is asked, and where its refusal is shown.

#include "cloud/auth/auth_types.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// The message under each field; all empty when the change may be asked for. `toast` carries a
// failure that belongs to no field.
struct PasswordChangeErrors {
    QString current;
    QString fresh;
    QString repeat;
    QString toast;
    bool any() const { return !current.isEmpty() || !fresh.isEmpty() || !repeat.isEmpty() || !toast.isEmpty(); }
};

inline constexpr int kMinOwnerPasswordLength = 6;

// The current password typed, a new one of at least 6 characters, typed twice alike.
PasswordChangeErrors checkPasswordChange(const QString& current, const QString& fresh, const QString& repeat);
// Where the sign-in layer's refusal is told: a wrong current password under its field, a weak
// new one under the new field, anything else in a toast.
PasswordChangeErrors passwordChangeRefusal(const AuthError& error);

// Whether the account signed in on this register is the venue's owner (`cafeInfo` "ownerUid"):
// the settings page resets or changes the owner's password only, never a manager's.
bool ownerSignedIn(const std::optional<QString>& signedInUid, const QVariantMap& cafeInfo);
// What the password row says to anyone else.
QString ownerOnlyPasswordText();
