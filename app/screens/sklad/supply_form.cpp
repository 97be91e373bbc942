#include "app/screens/sklad/supply_form.h"

#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QWidget* line(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setAccessibleName(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new AppLabel(label, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)})), 1);
    auto* shown = new AppLabel(value, AppTheme::sans({.size = 14, .weight = 600}));
    shown->setObjectName(QStringLiteral("value"));
    layout->addWidget(shown);
    return row;
}

}  // namespace

SupplyFormDefaults supplyFormDefaults(const AppState& app, const QDate& today)
{
    SupplyFormDefaults defaults;
    defaults.date = QStringLiteral("%1.%2").arg(today.day(), 2, 10, QLatin1Char('0')).arg(today.month(), 2, 10, QLatin1Char('0'));
    defaults.supplier = app.suppliers.isEmpty() ? QStringLiteral("Без поставщика") : app.suppliers.first().name;
    defaults.warehouse = app.storages.isEmpty() ? QString() : app.storages.first().value(QStringLiteral("name")).toString();
    defaults.ingredient = app.ingredients.isEmpty() ? QString() : app.ingredients.first().name;
    return defaults;
}

void showSupplyForm(QWidget* context, AppState& app)
{
    if (app.ingredients.isEmpty()) {
        showToast(context, QStringLiteral("Сначала добавьте ингредиенты: Остатки → ＋ → Ингредиент"), ToastStyle::warning());
        return;
    }
    if (app.storages.isEmpty()) {
        showToast(context, QStringLiteral("Сначала добавьте склад"), ToastStyle::warning());
        return;
    }
    const SupplyFormDefaults defaults = supplyFormDefaults(app, app.now().date());
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("supplyForm"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line(QStringLiteral("Дата"), defaults.date));
    layout->addWidget(line(QStringLiteral("Поставщик"), defaults.supplier));
    layout->addWidget(line(QStringLiteral("Склад"), defaults.warehouse));
    layout->addWidget(line(QStringLiteral("Позиция"), defaults.ingredient));
    showAppSheet(context, QStringLiteral("Новая поставка"), body);
}
