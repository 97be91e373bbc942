#pragma once

// The category order dialog of the functions sheet: one row per category with "↑" and "↓".
// A move swaps two categories in memory and notifies, so every list in category order follows at
// once; it is not stored and lasts until the categories next come from the database.

class AppState;
class QWidget;

void showSortDialog(QWidget* context, AppState& app);
