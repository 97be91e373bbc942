#pragma once

// The small editors of the menu page: an ingredient (with its opening stock booked as a goods
// receipt), a category (name and colour) and a workshop of the page's own list.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class AppState;
class QWidget;

// The colours a category can take; the first is a new category's.
const QList<qint64>& categoryPalette();

void showIngredientEditor(QWidget* screen, AppState& app, std::optional<qint64> existingId);
void showCategoryEditor(QWidget* screen, AppState& app, std::optional<qint64> existingId);
// Calls `add` with the trimmed name of a new workshop.
void showWorkshopEditor(QWidget* screen, std::function<void(const QString& name)> add);
