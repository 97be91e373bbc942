#include "app/screens/stats/stats_screen.h"

StatsScreen::StatsScreen(AppState& app, QWidget* parent)
    : FunctionsSheetPage(QStringLiteral("Статистика"), QStringLiteral("Ещё"), parent), _app(app)
{
}
