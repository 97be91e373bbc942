#include "app/screens/employees/employees_screen.h"

EmployeesScreen::EmployeesScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Сотрудники"), QStringLiteral("Ещё"), parent), _app(app)
{
}
