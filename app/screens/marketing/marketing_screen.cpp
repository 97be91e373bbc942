#include "app/screens/marketing/marketing_screen.h"

MarketingScreen::MarketingScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Маркетинг"), QStringLiteral(""), parent) {}
