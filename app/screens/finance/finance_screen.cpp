#include "app/screens/finance/finance_screen.h"

FinanceScreen::FinanceScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Финансы"), QStringLiteral("Ещё"), parent), _app(app)
{
}
