#include "app/screens/menu/menu_screen.h"

MenuScreen::MenuScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Меню"), QStringLiteral(""), parent) {}
