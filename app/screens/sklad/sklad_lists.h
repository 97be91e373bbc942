#pragma once

// The stock page's lists of supplies, suppliers, write-offs and processings, the read-only
// supply detail and the supplier form that creates or edits a supplier.

#include <optional>
#include <QtGlobal>

class AppState;
class QWidget;

QWidget* suppliesTab(AppState& app);
QWidget* suppliersTab(AppState& app, QWidget* page);
QWidget* writeOffsTab(AppState& app);
QWidget* processingsTab(AppState& app);

// With an id it edits that supplier (only its name and phone are written), without one it adds
// a supplier.
void showSupplierForm(QWidget* context, AppState& app, std::optional<qint64> supplierId = std::nullopt);
