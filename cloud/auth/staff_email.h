#pragma once

#include <QRegularExpression>
#include <QString>

// The sign-in address of a staff account, built alike by the application (to sign staff in) and
// by the staff-account functions (to create the account): the login trimmed, lower-cased and
// stripped of everything but a-z, 0-9, ".", "_" and "-", then "@", the venue id as stored, ".",
// and the deployment's staff domain.
//
// The domain is the CMake cache variable TOLMARO_STAFF_EMAIL_DOMAIN, passed to the targets that
// build staff addresses as a compile definition of the same name.
#ifndef TOLMARO_STAFF_EMAIL_DOMAIN
#define TOLMARO_STAFF_EMAIL_DOMAIN "tolmaro.uz"
#endif

inline QString staffSignInEmail(const QString& login, const QString& cafeId, const QString& domain)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^a-z0-9._-]"));
    const QString local = login.trimmed().toLower().remove(notAllowed);
    return local + QLatin1Char('@') + cafeId + QLatin1Char('.') + domain;
}
