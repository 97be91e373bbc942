#pragma once

// The staff and client reports without a window: employees ranked by the revenue on their
// records, clients by what they have spent, and the texts of their rows.

#include "app/models.h"

#include <QList>
#include <QString>

namespace stats {

struct EmployeeRow {
    QString name;
    qint64 revenue = 0;
    qint64 checks = 0;
};
// Every employee, largest revenue first.
QList<EmployeeRow> employeeRows(const QList<Employee>& employees);
// The best employee's card stands first when the top revenue is above 0.
bool hasBestEmployee(const QList<EmployeeRow>& rows);
// The note under the card shows while every revenue is 0 (also without employees).
bool showsFirstSalesNote(const QList<EmployeeRow>& rows);
// "чек", "чека" or "чеков" for a number of checks.
QString checksWord(qint64 checks);
// "12 чеков · средний 25 000 сум".
QString employeeLine(const EmployeeRow& row);
// "ИП" for "Иван Петров", "АН" for "Анна", "?" for no name.
QString employeeInitials(const QString& name);

// Every client, largest total spent first.
QList<Client> clientRanking(const QList<Client>& clients);
// "Постоянные · +998 90 123 45 67" (the dot stays when a part is empty).
QString clientLine(const Client& client);

}  // namespace stats
