/*
 * Answers the staff screen's questions from plain records: whether a PIN may be stored, which
 * roles may be offered or given, how a deletion proceeds, and how permissions turn into switches
 * and back. sameEmployee() is the shared notion of identity behind the PIN, role and deletion
 * checks. permissionNames() fixes the order that permissionToggles() and permsFromToggles() both
 * rely on. The failure texts first ask commonFailureText() and pick their own wording only when it
 * returns nothing. Nothing is kept between calls except two constant lists.
 */
#include "app/screens/employees/staff_rules.h"

#include "app/screens/shared/number_field_checks.h"

namespace staff {

// Roles are matched by exact text, so this one string serves as the owner's role, the owner's
// position name and the value every owner check compares with.
QString ownerRole()
{
    return QStringLiteral("Владелец");
}

// An empty uid counts as no uid. When just one record has a uid the answer is false even if the
// ids are equal, so a record with a sign-in account is never matched to one without by id alone.
bool sameEmployee(const Employee& a, const Employee& b)
{
    const bool aHasUid = a.uid && !a.uid->isEmpty();
    const bool bHasUid = b.uid && !b.uid->isEmpty();
    if (aHasUid && bHasUid)
        return *a.uid == *b.uid;
    if (!aHasUid && !bHasUid)
        return a.id == b.id;
    return false;
}

namespace {

bool isFourDigits(const QString& text)
{
    if (text.size() != 4)
        return false;
    // Compares with '0' to '9' directly, so digits of other scripts are refused: "0042" passes,
    // four Arabic-Indic digits do not.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isOwner(const Employee& employee)
{
    return employee.role == ownerRole();
}

}  // namespace

PinCheck checkPin(const QString& typed, const std::optional<Employee>& edited, const QList<Employee>& employees)
{
    // Must come before the digit check, which would refuse an empty text. An empty field is
    // therefore Keep for an employee who has a PIN, and Invalid for a new employee or one without
    // a PIN.
    if (edited && typed.isEmpty() && edited->hasPin())
        return PinCheck::Keep;
    if (!isFourDigits(typed))
        return PinCheck::Invalid;
    for (const Employee& other : employees) {
        // The edited employee is skipped, so typing their current PIN again is Valid and not a
        // clash with themselves.
        if (edited && sameEmployee(other, *edited))
            continue;
        if (other.matchesPin(typed))
            return PinCheck::Invalid;
    }
    return PinCheck::Valid;
}

QString pinRowText(const Employee& employee, bool revealed)
{
    // The dots are the same with and without a PIN, so a masked row does not tell whether one is
    // set.
    if (!revealed)
        return QStringLiteral("••••");
    return employee.hasPin() ? QStringLiteral("задан · скрыт") : QStringLiteral("не задан");
}

// Works on its own copy of the record, so the caller's stays unchanged. With PinCheck::Invalid the
// profile fields are still replaced while the PIN is left alone, so callers have to act on the
// check themselves.
Employee editedEmployee(Employee record, const QString& name, const QString& phone, const QString& role,
                        const QString& typedPin, PinCheck pin)
{
    record.name = name;
    record.phone = phone;
    record.role = role;
    // True for a record that has a plain PIN and no hash, or an empty one. Only then does Keep
    // call setPin() with the old PIN; a record that already has a hash is left as it is.
    const bool plainOnly = !record.pin.isEmpty() && (!record.pinHash || record.pinHash->isEmpty());
    if (pin == PinCheck::Valid)
        record.setPin(typedPin);
    else if (pin == PinCheck::Keep && plainOnly)
        record.setPin(record.pin);
    return record;
}

QStringList roleOptions(const QStringList& positionNames, const QString& currentRole, bool actorIsOwner)
{
    QStringList options = positionNames;
    // Removal comes before the check below. An actor who is not an owner loses the owner choice
    // unless it is the employee's current role, which must stay selectable.
    if (!actorIsOwner && currentRole != ownerRole())
        options.removeAll(ownerRole());
    // Keeps the current role in the list even after its position was renamed or removed: names
    // "Официант", "Повар" with current role "Бариста" give "Бариста", "Официант", "Повар".
    if (!options.contains(currentRole))
        options.prepend(currentRole);
    return options;
}

// The checks narrow step by step: unchanged role, change not involving the owner role, actor
// without the right, owner role being given, and finally owner role being taken away. Later steps
// rely on the earlier ones having returned.
std::optional<QString> roleChangeRefusal(const std::optional<Employee>& edited, const QString& newRole,
                                         const Employee& actor, const QList<Employee>& employees)
{
    // A new employee has an empty old role, so creating an owner counts as touching the owner role
    // through newRole alone.
    const QString oldRole = edited ? edited->role : QString();
    if (edited && oldRole == newRole)
        return std::nullopt;
    const bool touchesOwner = oldRole == ownerRole() || newRole == ownerRole();
    if (!touchesOwner)
        return std::nullopt;
    if (!isOwner(actor))
        return QStringLiteral("Роль «Владелец» назначает и снимает только владелец");
    // Past this line the edited employee is an owner losing the role. That also means edited holds
    // a value, since without one oldRole is empty, so dereferencing it below is valid.
    if (oldRole != ownerRole())
        return std::nullopt;
    if (sameEmployee(*edited, actor))
        return QStringLiteral("Нельзя снять роль владельца с себя");
    // The count includes the employee being edited when the list holds them. One owner means this
    // is the last and the change is refused; with two, one remains and it is allowed.
    qsizetype owners = 0;
    for (const Employee& e : employees)
        owners += isOwner(e) ? 1 : 0;
    if (owners <= 1)
        return QStringLiteral("Нельзя снять последнего владельца");
    return std::nullopt;
}

// The order decides the reason given: an owner deleting their own record gets RefuseOwner, not
// RefuseSelf.
Deletion deletionOf(const Employee& employee, const Employee& actor, bool venueBound)
{
    if (isOwner(employee))
        return Deletion::RefuseOwner;
    if (sameEmployee(employee, actor))
        return Deletion::RefuseSelf;
    // The uid is tested for presence before it is read. Without a venue or a uid there is no
    // account for the staff function to remove, so only the local record goes.
    if (!venueBound || !employee.uid || employee.uid->isEmpty())
        return Deletion::RemoveLocally;
    return Deletion::CallFunction;
}

namespace {

// The reasons both calls share; empty for the others.
QString commonFailureText(const firestore::Error& error, const QString& notDone)
{
    using firestore::ErrorCode;
    switch (error.code) {
    case ErrorCode::Unavailable:
    case ErrorCode::DeadlineExceeded:
        return QStringLiteral("Нет связи с сервером — ") + notDone;
    case ErrorCode::Unauthenticated:
        return QStringLiteral("Сеанс входа истёк — войдите снова");
    // The empty text is the signal for the caller to go on to its own switch.
    default:
        return {};
    }
}

}  // namespace

QString createFailureText(const firestore::Error& error, const QString& role)
{
    using firestore::ErrorCode;
    const QString common = commonFailureText(error, QStringLiteral("сотрудник не создан"));
    if (!common.isEmpty())
        return common;
    switch (error.code) {
    case ErrorCode::AlreadyExists:
        return QStringLiteral("Логин уже занят");
    case ErrorCode::InvalidArgument:
        return QStringLiteral("Логин — латинские буквы и цифры, пароль — не короче 6 символов");
    case ErrorCode::PermissionDenied:
        // The role matters for this code only: a refused owner role gets the same sentence as
        // roleChangeRefusal(), other roles the general one.
        return role == ownerRole() ? QStringLiteral("Роль «Владелец» назначает и снимает только владелец")
                                   : QStringLiteral("Нет прав добавлять сотрудников");
    case ErrorCode::NotFound:
        return QStringLiteral("Заведение не найдено — сотрудник не создан");
    case ErrorCode::Unimplemented:
        return QStringLiteral("Не удалось создать сотрудника (требуется деплой Cloud Functions)");
    default:
        return QStringLiteral("Не удалось создать сотрудника: ошибка сервера");
    }
}

QString deleteFailureText(const firestore::Error& error)
{
    using firestore::ErrorCode;
    const QString common = commonFailureText(error, QStringLiteral("сотрудник не удалён"));
    if (!common.isEmpty())
        return common;
    switch (error.code) {
    case ErrorCode::PermissionDenied:
        return QStringLiteral("Нет прав удалить этого сотрудника");
    // The call's counterpart of RefuseSelf in deletionOf().
    case ErrorCode::FailedPrecondition:
        return QStringLiteral("Нельзя удалить себя");
    case ErrorCode::NotFound:
        return QStringLiteral("Сотрудник не найден в этом заведении");
    case ErrorCode::Unimplemented:
        return QStringLiteral("Не удалось удалить (требуется Cloud Functions)");
    default:
        return QStringLiteral("Не удалось удалить сотрудника: ошибка сервера");
    }
}

QString fullAccess()
{
    return QStringLiteral("Полный доступ");
}

const QStringList& permissionNames()
{
    // The position in this list is the toggle index, so a change of order moves every toggle and
    // the order of saved permissions. Built once, so the returned reference stays valid.
    static const QStringList names{QStringLiteral("Касса"),     QStringLiteral("Статистика"),
                                   QStringLiteral("Финансы"),   QStringLiteral("Меню"),
                                   QStringLiteral("Склад"),     QStringLiteral("Маркетинг"),
                                   QStringLiteral("Настройки"), QStringLiteral("Администрирование зала")};
    return names;
}

// Only the owner position is fixed. The second position also has full access but may be edited,
// and the last has no permissions, which permsLabel() words specially.
QList<Position> defaultPositions()
{
    return {
        {ownerRole(), {fullAccess()}, true},
        {QStringLiteral("Управляющий"), {fullAccess()}, false},
        {QStringLiteral("Администратор зала"), {QStringLiteral("Касса"), QStringLiteral("Администрирование зала")}, false},
        {QStringLiteral("Официант"), {QStringLiteral("Касса")}, false},
        {QStringLiteral("Маркетолог"), {QStringLiteral("Статистика"), QStringLiteral("Маркетинг")}, false},
        {QStringLiteral("Повар"), {}, false},
    };
}

QStringList positionNames(const QList<Position>& positions)
{
    QStringList names;
    for (const Position& p : positions)
        names.append(p.name);
    return names;
}

QList<bool> permissionToggles(const std::optional<Position>& position)
{
    QList<bool> toggles;
    // Full access is stored as one entry and spread over all eight switches here. A position with
    // just "Касса" gives the first switch on and seven off.
    const bool all = position && position->perms.contains(fullAccess());
    for (const QString& name : permissionNames())
        toggles.append(all || (position && position->perms.contains(name)));
    return toggles;
}

QStringList permsFromToggles(const QList<bool>& toggles)
{
    QStringList perms;
    const QStringList& names = permissionNames();
    // Stops at the shorter list, so missing toggles count as off and surplus ones are ignored.
    for (qsizetype i = 0; i < names.size() && i < toggles.size(); ++i)
        if (toggles[i])
            perms.append(names[i]);
    // The reverse of the spreading in permissionToggles(): eight on become the single full-access
    // entry, while seven on are stored as seven names.
    if (perms.size() == names.size())
        return {fullAccess()};
    return perms;
}

QString permsLabel(const QStringList& perms)
{
    return perms.isEmpty() ? QStringLiteral("Без доступа к админке") : perms.join(QStringLiteral(", "));
}

const QList<RateType>& rateTypes()
{
    static const QList<RateType> types{{QStringLiteral("fix"), QStringLiteral("Фикс")},
                                       {QStringLiteral("hour"), QStringLiteral("Почасовая")},
                                       {QStringLiteral("pct"), QStringLiteral("% от продаж")}};
    return types;
}

QString unitOf(const QString& rateKey)
{
    if (rateKey == QStringLiteral("fix"))
        return QStringLiteral("сум/мес");
    if (rateKey == QStringLiteral("hour"))
        return QStringLiteral("сум/час");
    // Any key other than "fix" and "hour" is treated as a percentage, and rateFieldError() falls
    // through the same way, so unit and check agree. A new rate type needs a branch in both.
    return QStringLiteral("% от продаж");
}

QString rateFieldError(const QString& rateKey, const QString& text)
{
    if (rateKey == QStringLiteral("fix") || rateKey == QStringLiteral("hour"))
        return checkAmountField(text, BlankField::Allowed).error;
    return checkSharePercentField(text, BlankField::Allowed);
}

}  // namespace staff
