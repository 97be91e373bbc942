// Which management pages a role may open.
#include "app/state/app_state.h"

#include <QHash>
#include <QSet>

namespace {

// Answers permission checks from one fixed table that maps a role name to the page keys it may
// open. AppState::can looks up the current user's role by exact spelling on every call, so a
// changed role counts from the next check.
const QHash<QString, QSet<QString>>& permissionsByRole()
{
    static const QHash<QString, QSet<QString>> table = {
        {QStringLiteral("Владелец"), {QStringLiteral("all")}},
        {QStringLiteral("Управляющий"),
         {QStringLiteral("home"), QStringLiteral("kassa"), QStringLiteral("halls"), QStringLiteral("stats"),
          QStringLiteral("finance"), QStringLiteral("marketing"), QStringLiteral("menu"), QStringLiteral("sklad"),
          QStringLiteral("employees"), QStringLiteral("settings"), QStringLiteral("apps")}},
        {QStringLiteral("Администратор зала"),
         {QStringLiteral("home"), QStringLiteral("kassa"), QStringLiteral("halls"), QStringLiteral("stats"),
          QStringLiteral("sklad")}},
        {QStringLiteral("Официант"), {QStringLiteral("home"), QStringLiteral("kassa"), QStringLiteral("halls")}},
        {QStringLiteral("Повар"), {QStringLiteral("home"), QStringLiteral("menu"), QStringLiteral("sklad")}},
        {QStringLiteral("Маркетолог"), {QStringLiteral("home"), QStringLiteral("stats"), QStringLiteral("marketing")}},
    };
    return table;
}

}  // namespace

bool AppState::can(const QString& permission) const
{
    static const QSet<QString> homeOnly{QStringLiteral("home")};
    const auto& table = permissionsByRole();
    const auto found = table.constFind(currentUser().role);
    // A role that is not in the table gets home and nothing else. The key "all" grants any
    // permission asked for, even one that no row lists. Both branches are const sets that live as
    // long as the program, so granted refers to one of them without copying it.
    const QSet<QString>& granted = found == table.constEnd() ? homeOnly : *found;
    return granted.contains(QStringLiteral("all")) || granted.contains(permission);
}
