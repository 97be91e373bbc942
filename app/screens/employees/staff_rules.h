#pragma once

// The rules of the staff screen's employees and positions, without windows: which PIN a sheet may
// store, the role choices and who may give or take the owner role, how a deletion goes, the PIN
// text of a row, and the job positions with their permission names.

#include "app/models.h"
#include "cloud/firestore/api/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace staff {

QString ownerRole();

// Whether two records stand for the same staff member: by sign-in uid when both have one,
// otherwise by record id when neither has one.
bool sameEmployee(const Employee& a, const Employee& b);

// --- PINs --------------------------------------------------------------------------------------

enum class PinCheck {
    Keep,     // an existing employee with a PIN, the field left empty: the PIN stays
    Valid,    // four digits no other employee uses
    Invalid,  // anything else
};

// The typed PIN of the employee sheet; `edited` is none for a new employee.
PinCheck checkPin(const QString& typed, const std::optional<Employee>& edited, const QList<Employee>& employees);

// What a row shows after "PIN": masked, or on reveal only whether a PIN is set (a PIN is never
// shown, not even a plain one kept from older records).
QString pinRowText(const Employee& employee, bool revealed);

// The record as the sheet saves it: profile fields, and the PIN either replaced by the typed one or
// kept; a kept plain PIN is hashed on the way. Login and the sales counters stay as they were.
Employee editedEmployee(Employee record, const QString& name, const QString& phone, const QString& role,
                        const QString& typedPin, PinCheck pin);

// --- Roles -------------------------------------------------------------------------------------

// The role choices of the sheet: the position names, the current role first when it is not among
// them; the owner role only for an owner (or when it already is the current role).
QStringList roleOptions(const QStringList& positionNames, const QString& currentRole, bool actorIsOwner);

// Why the role of `edited` (none: a new employee) may not become `newRole`, or none when it may.
std::optional<QString> roleChangeRefusal(const std::optional<Employee>& edited, const QString& newRole,
                                         const Employee& actor, const QList<Employee>& employees);

// --- Deletion ----------------------------------------------------------------------------------

enum class Deletion {
    RefuseOwner,    // "Нельзя удалить владельца"
    RefuseSelf,     // "Нельзя удалить себя"
    RemoveLocally,  // no venue bound, or a record without a sign-in account
    CallFunction,   // the staff function removes the account and the record
};

Deletion deletionOf(const Employee& employee, const Employee& actor, bool venueBound);

// --- Staff functions ---------------------------------------------------------------------------

// Why creating an employee with `role` failed, as the sheet tells it: the real reason (a login
// taken, no connection, no right), and the deployment notice only when no function answered.
QString createFailureText(const firestore::Error& error, const QString& role);
// Why deleting an employee failed, likewise.
QString deleteFailureText(const firestore::Error& error);

// --- Positions ---------------------------------------------------------------------------------

struct Position {
    QString name;
    QStringList perms;  // permission names in their fixed order, or the single fullAccess()
    bool fixed = false;
};

QString fullAccess();
// The eight permission names in their fixed order.
const QStringList& permissionNames();
QList<Position> defaultPositions();
QStringList positionNames(const QList<Position>& positions);

// One on/off per permission name; all off for a new position (none).
QList<bool> permissionToggles(const std::optional<Position>& position);
// The names switched on, in order; all eight read as fullAccess().
QStringList permsFromToggles(const QList<bool>& toggles);
// The second line of a position row.
QString permsLabel(const QStringList& perms);

// The rate types of the position sheet: key, label; and the unit after the rate.
struct RateType {
    QString key;
    QString label;
};
const QList<RateType>& rateTypes();
QString unitOf(const QString& rateKey);
// The error of the rate field for a rate type, or an empty text: a blank rate is fine, a fixed or
// hourly rate is an amount of sum ("1 500"), a share of sales a percent ("2,5").
QString rateFieldError(const QString& rateKey, const QString& text);

}  // namespace staff
