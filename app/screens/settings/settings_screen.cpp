#include "app/screens/settings/settings_screen.h"

SettingsScreen::SettingsScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Настройки"), QStringLiteral("Ещё"), parent) {}
