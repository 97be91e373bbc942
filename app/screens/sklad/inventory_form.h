#pragma once

// Stock counts: the list of inventories and the form that counts every ingredient, keeps the
// count as a draft or posts it (every counted stock becomes the count).

#include <QVariantMap>
#include <optional>

class AppState;
class QWidget;

QWidget* inventoriesTab(AppState& app, QWidget* page);

// Opens the form; given a draft it continues that draft: its storage and counts come back and
// saving replaces it instead of adding another record.
void showInventoryForm(QWidget* context, AppState& app, const std::optional<QVariantMap>& draft = std::nullopt);
