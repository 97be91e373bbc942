#include "app/screens/sklad/sklad_screen.h"

SkladScreen::SkladScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Склад"), QStringLiteral(""), parent), _app(app)
{
}
