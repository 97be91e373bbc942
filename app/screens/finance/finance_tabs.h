#pragma once

// The bodies of the finance screen's tabs other than the transactions: each fills the screen's
// scrolling column from the state as it is now, and is built again after every change.

#include "app/models.h"
#include "app/screens/finance/finance_categories.h"

#include <functional>

class AppState;
class QObject;
class QVBoxLayout;
class QWidget;

namespace finance {

// "Счета": the total, one card per account and "＋ Добавить счёт".
void buildAccountsTab(AppState& app, QVBoxLayout* column);
// The sheet "Новый счёт" over `context`.
void openAccountSheet(AppState& app, QWidget* context);

// "Кассовые смены": the open shift and the newest closed ones, or why there are none.
void buildShiftsTab(AppState& app, QVBoxLayout* column);
// The detail sheet of a shift over `context`, with the cash box as it is now.
void openShiftDetail(AppState& app, const Shift& shift, QWidget* context);

// "P&L": the statement of this month and the month before.
void buildPnlTab(AppState& app, QVBoxLayout* column);

// "Категории": the categories with their switches; the board belongs to `owner` (the screen) and
// `changed` redraws the screen after a change of it.
void buildCategoriesTab(AppState& app, CategoryBoard& board, const QObject* owner, QVBoxLayout* column,
                        std::function<void()> changed);
// The sheet "Новая категория" over `context`; the board belongs to `owner` and is left alone once
// the owner is gone.
void openCategorySheet(CategoryBoard& board, const QObject* owner, QWidget* context, std::function<void()> changed);

// "Cash flow" and "Зарплата".
void buildCashFlowTab(AppState& app, QVBoxLayout* column);
void buildSalaryTab(AppState& app, QVBoxLayout* column);

}  // namespace finance
