#pragma once

// The staff screen: employees, positions, registers, venues, sessions, integrations.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class EmployeesScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit EmployeesScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
