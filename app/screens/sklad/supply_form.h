#pragma once

// The supply form ("Новая поставка"). It needs an ingredient and a warehouse to receive into:
// without either it only tells what to add first. The form itself shows what a new supply starts
// with; entering and saving positions comes with the warehouse screens.

#include <QDate>
#include <QString>

class AppState;
class QWidget;

// What a new supply starts with.
struct SupplyFormDefaults {
    QString date;       // today as day.month ("05.03")
    QString supplier;   // the first supplier, or "Без поставщика"
    QString warehouse;  // the first warehouse
    QString ingredient; // the first ingredient, the one position
};
SupplyFormDefaults supplyFormDefaults(const AppState& app, const QDate& today);

// Shows a warning toast when there is no ingredient or no warehouse, otherwise opens the sheet.
// Returns at once.
void showSupplyForm(QWidget* context, AppState& app);
