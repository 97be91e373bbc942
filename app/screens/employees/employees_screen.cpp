#include "app/screens/employees/employees_screen.h"

EmployeesScreen::EmployeesScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Сотрудники"), QStringLiteral("Ещё"), parent) {}
