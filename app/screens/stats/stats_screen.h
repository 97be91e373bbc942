#pragma once

// The statistics screen: sales, checks, payments, products and staff.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class StatsScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit StatsScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
