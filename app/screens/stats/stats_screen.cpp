#include "app/screens/stats/stats_screen.h"

StatsScreen::StatsScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Статистика"), QStringLiteral(""), parent) {}
