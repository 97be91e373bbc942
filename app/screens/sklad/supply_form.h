#pragma once

// The supply form ("Новая поставка"): goods received from a supplier into a warehouse, at what
// unit prices, paid from which accounts; the unpaid rest becomes the supplier's debt. It needs an
// ingredient and a warehouse to receive into: without either it only tells what to add first.
// Positions, payments and the supplier are held by id, so a list replaced meanwhile by a
// snapshot cannot leave the form pointing at a stale record.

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
