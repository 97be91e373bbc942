#include "app/screens/marketing/marketing_screen.h"

MarketingScreen::MarketingScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Маркетинг"), QStringLiteral("Ещё"), parent), _app(app)
{
}
