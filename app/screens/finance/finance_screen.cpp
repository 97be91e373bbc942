#include "app/screens/finance/finance_screen.h"

FinanceScreen::FinanceScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Финансы"), QStringLiteral("Ещё"), parent) {}
