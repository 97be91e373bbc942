#include "app/screens/settings/password_change_rules.h"

#include <QList>

namespace {

const QString kTooShort = QStringLiteral("Не короче %1 символов").arg(kMinOwnerPasswordLength);

}  // namespace

PasswordChangeErrors checkPasswordChange(const QString& current, const QString& fresh, const QString& repeat)
{
    PasswordChangeErrors errors;
    if (current.isEmpty())
        errors.current = QStringLiteral("Введите текущий пароль");
    // The length counts code points, not UTF-16 units: six emoji from outside the basic plane pass
    // as 6, although size() would give 12.
    if (fresh.isEmpty())
        errors.fresh = QStringLiteral("Введите новый пароль");
    else if (fresh.toUcs4().size() < kMinOwnerPasswordLength)
        errors.fresh = kTooShort;
    // Two empty new fields match, so a wholly empty form gets messages under the first two fields
    // only.
    if (repeat != fresh)
        errors.repeat = QStringLiteral("Пароли не совпадают");
    return errors;
}

PasswordChangeErrors passwordChangeRefusal(const AuthError& error)
{
    PasswordChangeErrors errors;
    if (error.ok())
        return errors;
    if (error.code == QLatin1String(autherror::kWrongPassword) || error.code == QLatin1String(autherror::kInvalidCredential))
        errors.current = QStringLiteral("Неверный текущий пароль");
    else if (error.code == QLatin1String(autherror::kWeakPassword) || error.code == QLatin1String(autherror::kMissingPassword))
        errors.fresh = kTooShort;
    else if (error.code == QLatin1String(autherror::kNoCurrentUser) || error.code == QLatin1String(autherror::kUserNotFound))
        errors.toast = QStringLiteral("Пароль не изменён: войдите заново по e-mail владельца");
    else
        errors.toast = QStringLiteral("Пароль не изменён: учётные записи кассы недоступны");
    return errors;
}

bool ownerSignedIn(const std::optional<QString>& signedInUid, const QVariantMap& cafeInfo)
{
    const QString owner = cafeInfo.value(QStringLiteral("ownerUid")).toString();
    return signedInUid && !signedInUid->isEmpty() && *signedInUid == owner;
}

QString ownerOnlyPasswordText()
{
    return QStringLiteral("Пароль меняет только владелец");
}
