#include "app/screens/sklad/sklad_screen.h"

SkladScreen::SkladScreen(QWidget* parent) : FunctionsSheetPage(QStringLiteral("Склад"), QStringLiteral(""), parent) {}
