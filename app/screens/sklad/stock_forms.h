#pragma once

// The stock page's small forms: write-off, processing, new item (ingredient or goods) and new
// warehouse. Each opens its sheet, or tells with a toast why it cannot start.

#include <functional>

class AppState;
class QWidget;
struct LocalGoods;

void showWriteOffForm(QWidget* context, AppState& app);
void showProcessingForm(QWidget* context, AppState& app);
// New goods also go onto the page's own goods list through `addGoods`.
void showNewItemForm(QWidget* context, AppState& app, bool goods, std::function<void(const LocalGoods&)> addGoods);
void showNewStorageForm(QWidget* context, AppState& app);
