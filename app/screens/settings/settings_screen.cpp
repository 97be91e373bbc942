#include "app/screens/settings/settings_screen.h"

SettingsScreen::SettingsScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Настройки"), QStringLiteral("Ещё"), parent), _app(app)
{
}
