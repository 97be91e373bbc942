/*
 * Builds a list of a product's variants and shows it as a form in the desktop or narrow layout. A
 * tap on a row closes the form and reports the variant's name; what happens with it is up to the
 * caller's callback.
 */
#include "app/screens/kassa/modification_choice.h"

#include "app/utils/format.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Lets clicks pass through the label to the row under it and returns the label, so it can be
// wrapped around a constructor call.
AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

void openModificationChoice(RegisterLayout layout, QWidget* context, const Product& product,
                            std::function<void(const QString& modification)> choose)
{
    const bool desktop = layout == RegisterLayout::Desktop;
    const QColor muted = AppTheme::color(AppTheme::muted);
    QWidget* body = formBody(layout, QStringLiteral("modification"));
    auto* column = formColumn(body);
    column->addWidget(passive(new AppLabel(QStringLiteral("Выберите вариант"), AppTheme::sans({.size = 13.5, .color = muted}), body)));
    auto* list = new QWidget(body);
    list->setObjectName(QStringLiteral("modificationList"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("#modificationList { border: 1px solid #E3E0D5; border-radius: 14px; background: #FFFFFF; }"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    bool first = true;
    // A product without variants gives an empty list, and the form then opens with no rows.
    for (const Modification& modification : product.modifications.value_or(QList<Modification>())) {
        // The narrow list draws a line between its rows.
        if (!first && !desktop)
            rows->addWidget(hairline(list));
        first = false;
        // Copied because the row's callback runs long after the loop's temporary list is gone.
        const QString name = modification.name;
        // The form is closed before the choice is reported, so a callback that opens something
        // else does not have it closed again. Each row holds its own copy of the callback.
        auto* row = new HoverBox({.hoverFill = AppTheme::color(0xFFF5F4EE), .radius = 12},
                                 [body, choose, name] {
                                     ModalRoute::closeFrom(body);
                                     choose(name);
                                 },
                                 list);
        row->setObjectName(QStringLiteral("modificationRow"));
        row->setAccessibleName(name);
        row->setMinimumHeight(desktop ? 48 : 50);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 0, 10, 0);
        line->addWidget(passive(new AppLabel(name, AppTheme::sans({.size = 14.5, .weight = 500}), row)), 1);
        // Rows show the product's price; the variant contributes only its name.
        line->addWidget(passive(new AppLabel(groupNum(product.price), AppTheme::sans({.size = 14, .weight = 600, .color = muted}), row)));
        auto* chevron = new IconLabel(Icons::chevronRight, 20, AppTheme::color(AppTheme::faint), row);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(chevron);
        rows->addWidget(row);
    }
    column->addWidget(list);
    showForm(layout, context, product.photo + QStringLiteral(" ") + product.name, body);
}
