#pragma once

// The menu screen: categories, products, modifications, recipes and ingredients.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class MenuScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit MenuScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
