#pragma once

// The venue settings screen.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class SettingsScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit SettingsScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
