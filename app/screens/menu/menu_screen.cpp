#include "app/screens/menu/menu_screen.h"

MenuScreen::MenuScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Меню"), QStringLiteral(""), parent), _app(app)
{
}
