/*
 * Produces the values and texts the staff screen shows for registers, sessions and integration
 * tokens. The functions keep no data between calls: lists come from the caller, and
 * endOtherSessions() is the one that changes its list in place. newToken() joins the other token
 * helpers, combining a free id with the fixed prefix, a random part and the date.
 */
#include "app/screens/employees/staff_access_rules.h"

#include "app/screens/employees/staff_rules.h"

#include <QRandomGenerator>
#include <algorithm>

namespace staff {

namespace {

const QString kRegisterDomain = QStringLiteral("kassa.tolmaro.uz");

}  // namespace

RegisterCard thisRegister(const QString& signedInLogin)
{
    return {QStringLiteral("Касса №1"), QStringLiteral("Стандартная"),
            signedInLogin.isEmpty() ? QStringLiteral("—") : signedInLogin};
}

RegisterCard nextRegister(qsizetype count)
{
    // With one card in the list, count is 1 and the new card becomes "Касса №2" with a login that
    // starts with "kassa2".
    const QString n = QString::number(count + 1);
    return {QStringLiteral("Касса №") + n, QStringLiteral("Стандартная"),
            QStringLiteral("kassa") + n + QLatin1Char('@') + kRegisterDomain};
}

QString registerLogoutTitle()
{
    return QStringLiteral("Разлогинить терминал?");
}

QString registerLogoutMessage(const RegisterCard& card)
{
    return card.name + QStringLiteral(" выйдет из аккаунта — для входа понадобится логин и пароль кассы.");
}

QString registerLogoutResult()
{
    return QStringLiteral("Терминал не разлогинен: выйдите из аккаунта на самой кассе");
}

QString registerPasswordText(bool revealed)
{
    return revealed ? QStringLiteral("хранится только в виде хеша") : QStringLiteral("••••••••");
}

Session thisDeviceSession(const QString& userName, const QString& system)
{
    return {userName, QStringLiteral("Это устройство · ") + system, QStringLiteral("Tolmaro 1.0"), QStringLiteral("—"),
            QStringLiteral("сейчас")};
}

QString endOtherSessions(QList<Session>& sessions)
{
    // Relies on this device's session being the first row, since resize(1) drops the rows after
    // it. An empty list or a single row is left as it is.
    if (sessions.size() <= 1)
        return QStringLiteral("Других сессий нет — завершать нечего");
    // Only rows of this list are dropped: no other device is signed out from here.
    sessions.resize(1);
    return QStringLiteral("Другие сессии убраны из списка; выйдите на тех устройствах");
}

QString venueOwnerName(const QList<Employee>& employees, const QString& fallback)
{
    // The list order decides between several owners, and an owner with an empty name is passed
    // over.
    for (const Employee& e : employees)
        if (e.role == ownerRole() && !e.name.isEmpty())
            return e.name;
    return fallback;
}

QString randomTokenPart()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString part;
    // bounded() excludes its limit, so 36 characters give an index from 0 to 35.
    for (int i = 0; i < 12; ++i)
        part.append(alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))));
    return part;
}

QString tokenPrefix()
{
    return QStringLiteral("tlm_live_");
}

Token newToken(const QList<Token>& tokens, const QString& owner, const QDateTime& now)
{
    const QString base = QStringLiteral("tk") + QString::number(now.toMSecsSinceEpoch());
    QString id = base;
    // Tokens made in the same millisecond share the base id. The loop then tries the base, base-2,
    // base-3 and so on, and stops at the first id that is not in the list.
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(tokens.begin(), tokens.end(), [&id](const Token& t) { return t.id == id; });
        if (!taken)
            break;
        id = base + QLatin1Char('-') + QString::number(n);
    }
    return {id, QStringLiteral("Моя интеграция"), owner, tokenPrefix() + randomTokenPart(),
            now.date().toString(QStringLiteral("dd.MM.yyyy"))};
}

QString maskedToken()
{
    return QStringLiteral("••••••••••••");
}

}  // namespace staff
