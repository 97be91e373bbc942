#pragma once

// The finance screen: accounts, transactions, profit and loss, shift history.
// For now the page shows its title and a back control only.

#include "app/screens/kassa/functions/functions_sheet_pages.h"

class AppState;

class FinanceScreen : public FunctionsSheetPage {
    Q_OBJECT
public:
    explicit FinanceScreen(AppState& app, QWidget* parent = nullptr);

private:
    AppState& _app;
};
