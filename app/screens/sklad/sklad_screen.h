#pragma once

// The warehouse screen: stock, supplies and suppliers, inventories, processing, waste, warehouses.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class SkladScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit SkladScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
