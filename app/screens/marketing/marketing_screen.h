#pragma once

// The marketing screen: clients, client groups, loyalty and promotions.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class MarketingScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit MarketingScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
