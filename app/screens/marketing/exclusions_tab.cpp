/*
 * Builds the two exclusion lists, categories and products, with the same code for both; a flag
 * picks the list and the texts. The lists belong to the shared marketing state and are changed in
 * place through pointers, and context.redraw() must follow each change because the widgets are
 * built once from the lists' contents. Adding goes through a sheet that offers only names not yet
 * excluded, and removing happens right in the row. Entries are plain names, so two products with
 * the same name share one entry.
 */
#include "app/screens/marketing/exclusions_tab.h"

#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Takes the removal as a callback and knows nothing of the lists, so one row type serves both
// sections.
QWidget* nameRow(const QString& name, std::function<void()> onRemove)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 10, 8);
    layout->addWidget(new AppLabel(name, AppTheme::sans({.size = 14})), 1);
    auto* remove = new IconButton(Icons::close, std::move(onRemove));
    remove->setAccessibleName(QStringLiteral("✕ ") + name);
    layout->addWidget(remove);
    return row;
}

// Gathers the names of one kind, takes out those already excluded and offers the rest. The
// candidates are worked out once, on opening, and are not updated while the sheet is shown.
void openPickSheet(const MarketingContext& context, bool categories)
{
    QStringList names;
    if (categories)
        for (const Category& category : context.app.categories)
            names.append(category.name);
    else
        for (const Product& product : context.app.products)
            names.append(product.name);
    // Points into the marketing state itself and not into a copy, so the state has to outlive the
    // sheet and its handlers.
    QStringList* list = categories ? &context.state.exclCategories : &context.state.exclProducts;
    const QStringList candidates = exclusionCandidates(names, *list);

    auto* content = new ListCard;
    content->setObjectName(QStringLiteral("exclusionPick"));
    // With nothing left to add, the sheet still opens and shows this line; the loop below then
    // makes no rows.
    if (candidates.isEmpty()) {
        auto* none = new AppLabel(QStringLiteral("Всё уже добавлено"),
                                  AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 24, 0, 24);
        content->addRow(none);
    }
    // The handlers run after this function has returned, so they capture a context of their own
    // and not the caller's reference.
    MarketingContext ctx = context;
    for (const QString& name : candidates) {
        auto* row = new TextButton(name, {}, AppTheme::color(AppTheme::ink), content);
        row->setAccessibleName(name);
        row->setIconCode(Icons::add);
        row->setMinimumHeight(46);
        row->setOnTap([ctx, list, name, content] {
            // Names can repeat among the candidates, and a row can be tapped again before the
            // sheet is gone, so the check at the moment of the tap keeps each name in the list
            // once.
            if (!list->contains(name))
                list->append(name);
            ctx.redraw();
            ModalRoute::closeFrom(content);
            showToast(ctx.screen, QStringLiteral("Исключение добавлено"));
        });
        content->addRow(row);
    }
    showAppSheet(context.screen, categories ? QStringLiteral("Категория-исключение") : QStringLiteral("Товар-исключение"), content);
}

// Adds a caption, a box of excluded names and an add button. With an empty list the box is left
// out, so no empty card appears.
void addSection(QVBoxLayout* column, const MarketingContext& context, bool categories)
{
    QStringList* list = categories ? &context.state.exclCategories : &context.state.exclProducts;
    column->addWidget(formFieldCaption(categories ? QStringLiteral("Категории-исключения") : QStringLiteral("Товары-исключения")));
    if (!list->isEmpty()) {
        auto* box = new ListCard;
        box->setObjectName(categories ? QStringLiteral("excludedCategories") : QStringLiteral("excludedProducts"));
        auto redraw = context.redraw;
        for (const QString& name : *list)
            box->addRow(nameRow(name, [list, name, redraw] {
                // The name is captured as a copy, because a reference into the list would break as
                // soon as the list changes.
                list->removeAll(name);
                redraw();
            }));
        column->addWidget(box);
    }
    column->addSpacing(8);
    MarketingContext ctx = context;
    auto* add = new SecondaryButton(categories ? QStringLiteral("＋ Добавить категорию") : QStringLiteral("＋ Добавить товар"),
                                    [ctx, categories] { openPickSheet(ctx, categories); });
    add->setFullWidth(true);
    column->addWidget(add);
}

}  // namespace

// Compares names exactly, case included, and keeps repeats: Soup, Tea, Soup with Tea excluded
// gives Soup, Soup.
QStringList exclusionCandidates(const QStringList& names, const QStringList& excluded)
{
    QStringList out;
    for (const QString& name : names)
        if (!excluded.contains(name))
            out.append(name);
    return out;
}

void buildExclusionsTab(QVBoxLayout* column, const MarketingContext& context)
{
    auto* notice = new ListCard;
    auto* text = new AppLabel(QStringLiteral("На исключения не действуют скидки групп и оплата бонусами. Акции применяются как обычно."),
                              AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
    text->setWordWrap(true);
    text->setContentsMargins(14, 12, 14, 12);
    notice->addRow(text);
    column->addWidget(notice);
    column->addSpacing(10);
    addSection(column, context, true);
    column->addSpacing(10);
    addSection(column, context, false);
}
