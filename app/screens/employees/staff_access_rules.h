#pragma once

// The rules of the staff screen's registers, sessions and integration tokens, without windows.
// These lists live only while the screen is open; they show this register, its signed-in user and
// the venue's owner, and no sign-out or token reaches any other device.

#include "app/models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace staff {

struct RegisterCard {
    QString name;
    QString type;
    QString login;
};

// This register: "Касса №1", signed in as `signedInLogin` ("—" when nobody is).
RegisterCard thisRegister(const QString& signedInLogin);
// The card appended after `count` cards: "Касса №<count+1>", login "kassa<count+1>@" and the
// register domain.
RegisterCard nextRegister(qsizetype count);
QString registerLogoutTitle();
QString registerLogoutMessage(const RegisterCard& card);
// What "Выход" reports: no terminal is signed out from here.
QString registerLogoutResult();
// The password row of a register card: passwords are stored only as hashes.
QString registerPasswordText(bool revealed);

struct Session {
    QString user;
    QString device;
    QString app;
    QString ip;
    QString when;
};

Session thisDeviceSession(const QString& userName, const QString& system);
// "Завершить все сессии": keeps the first (this device's) session and says what happened.
QString endOtherSessions(QList<Session>& sessions);

struct Token {
    QString id;
    QString name;
    QString owner;
    QString value;
    QString date;
};

// The name of the venue's owner: the first employee with the owner role, else `fallback`.
QString venueOwnerName(const QList<Employee>& employees, const QString& fallback);
// 12 characters of a-z and 0-9 from the system's cryptographically secure source.
QString randomTokenPart();
QString tokenPrefix();
// A new token made at `now`; its id differs from every id of `tokens`.
Token newToken(const QList<Token>& tokens, const QString& owner, const QDateTime& now);
QString maskedToken();

}  // namespace staff
