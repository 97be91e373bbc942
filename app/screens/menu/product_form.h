#pragma once

// The product form and the tech-card form of the menu. showProductForm checks that the menu has
// what the form needs (a category; an ingredient for a tech card) and opens the matching sheet
// over `screen`; the success toast is shown on `screen`, validation toasts on the sheet.

#include <QtGlobal>
#include <optional>

class AppState;
class QWidget;

void showProductForm(QWidget* screen, AppState& app, std::optional<qint64> existingId = std::nullopt,
                     bool techCard = false);

// The tech-card sheet (a product of type "dish" with a recipe).
void showTechCardForm(QWidget* screen, AppState& app, std::optional<qint64> existingId);
