/*
 * Fills the register's catalogue area in two ways. Categories become a page of separate widgets,
 * built anew on each call, whereas products go to one ProductTileView that stays in the scroll
 * area and receives plain tile values. Both take their sizes from lookOf(), and showCatalogBody()
 * does the swap when the kind of content changes. Taps come back as ids: a category id goes to the
 * caller as it is, a product id is first looked up in the state.
 */
#include "app/screens/kassa/catalog_grids.h"

#include "app/register/catalog_selection.h"
#include "app/screens/kassa/catalog_tile_grid.h"
#include "app/screens/kassa/product_tile_view.h"
#include "app/register/check_doc.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/ui.h"

#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The sizes of one layout's tiles.
struct TileLook {
    // Category tiles.
    int categoryWidth;
    // Width divided by height: a desktop tile 190 wide is 190 / 1.15, about 165 high, while one of
    // 170 in the other layout is 170 / 0.9, about 189 high.
    qreal categoryAspect;
    HoverLook category;
    int categoryPadding;
    qreal emojiSize;
    qreal categoryName;
    ProductTileLook product;
    // Both grids.
    int gap;
    // categoryGrid() reads this gap and these margins; the product view gets its own copies inside
    // `product`. The values are equal in both layouts, so change them together or the two grids
    // stop lining up.
    QMargins margins;
};

// Desktop has its own set and any other layout gets the second one. Fields left out, such as the
// hover shadow there, keep the defaults of their type. Designated initialisers must follow the
// order of declaration.
TileLook lookOf(RegisterLayout layout)
{
    if (layout == RegisterLayout::Desktop)
        return {.categoryWidth = 190, .categoryAspect = 1.15,
                .category = {.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                             .hoverBorder = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 16, .hoverShadow = true},
                .categoryPadding = 10, .emojiSize = 30, .categoryName = 14,
                .product = {.maxWidth = 172, .aspect = 0.82,
                            .box = {.fill = Qt::white, .border = AppTheme::color(AppTheme::line), .hoverBorder = AppTheme::color(AppTheme::accent),
                                    .borderWidth = 1, .hoverBorderWidth = 1.3, .radius = 16},
                            .padding = QMargins(10, 12, 10, 10), .spacing = 6, .thumb = 54, .nameSize = 13.5, .priceSize = 13,
                            .badgeInset = 6, .gap = 10, .margins = QMargins(0, 2, 0, 18)},
                .gap = 10, .margins = QMargins(0, 2, 0, 18)};
    return {.categoryWidth = 170, .categoryAspect = 0.9,
            .category = {.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                         .borderWidth = 1, .radius = 14},
            .categoryPadding = 8, .emojiSize = 27, .categoryName = 13.5,
            .product = {.maxWidth = 150, .aspect = 0.76,
                        .box = {.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                                .borderWidth = 1, .radius = 14},
                        .padding = QMargins(8, 10, 8, 8), .spacing = 5, .thumb = 46, .nameSize = 13, .priceSize = 12.5,
                        .badgeInset = 5, .gap = 8, .margins = QMargins(0, 0, 0, 12)},
            .gap = 8, .margins = QMargins(0, 0, 0, 12)};
}

// Lets clicks and hover pass through the label to the tile beneath it, which handles the tap.
// Returns the label so that the call can wrap its creation.
AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

QWidget* categoryGrid(RegisterLayout layout, const AppState& app, std::function<void(qint64 categoryId)> choose)
{
    const QList<Category> visible = visibleCategories(app.categories);
    if (visible.isEmpty())
        return new EmptyState(QStringLiteral("🍽️"), QStringLiteral("Меню пусто"),
                              layout == RegisterLayout::Desktop
                                  ? QStringLiteral("Добавьте категории и блюда в мобильном приложении")
                                  : QStringLiteral("Добавьте категории и блюда во вкладке «Меню» внизу экрана"));
    const TileLook look = lookOf(layout);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("categoryGrid"));
    auto* grid = new CatalogTileGrid(page, look.categoryWidth, look.categoryAspect, look.gap);
    grid->setContentsMargins(look.margins);
    // Captures by reference because it is used only within this call. The tap callback outlives
    // the call and so copies `choose` and `id`.
    auto addTile = [&](const QString& emoji, const QString& name, qint64 id) {
        auto* tile = new HoverBox(look.category, [choose, id] { choose(id); }, page);
        tile->setObjectName(QStringLiteral("categoryTile"));
        tile->setAccessibleName(name);
        auto* column = new QVBoxLayout(tile);
        const int padding = look.categoryPadding;
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(6);
        // Together with the stretch after the name, this centres icon and name vertically at
        // whatever height the grid gives the tile.
        column->addStretch(1);
        auto* icon = passive(new AppLabel(emoji, AppTheme::sans({.size = look.emojiSize}), tile));
        icon->setFont(AppTheme::emojiFont(look.emojiSize));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addWidget(new ClampedLabel(name, AppTheme::sans({.size = look.categoryName, .weight = 600}), 2, tile));
        column->addStretch(1);
        grid->addWidget(tile);
    };
    for (const Category& category : visible)
        addTile(categoryEmoji(category.name), category.name, category.id);
    // Added after the loop, so this tile comes last.
    if (hasUncategorised(app.categories, app.products))
        addTile(QStringLiteral("🗂️"), QStringLiteral("Прочее"), kOtherCategory);
    return page;
}

QList<ProductTile> productTiles(const QList<Product>& products, const CheckDoc& check)
{
    // Sums the lines per product, since one product may stand on several: lines of 2 and 0.5 show
    // as 2.5. A product not in the check gets 0. The hash also spares a walk through all lines for
    // each tile.
    QHash<qint64, double> inCheck;
    for (const CheckLine& line : check.lines)
        inCheck[line.product.id] += line.qty;
    QList<ProductTile> tiles;
    tiles.reserve(products.size());
    for (const Product& product : products)
        tiles.append({.id = product.id, .name = product.name, .price = product.price,
                      .imagePath = product.imagePath.value_or(QString()), .emoji = product.photo,
                      .inCheck = inCheck.value(product.id)});
    return tiles;
}

void showCatalogBody(QScrollArea* scroll, QWidget* body)
{
    // takeWidget() hands the old body over before setWidget(), which would otherwise delete it on
    // the spot.
    if (QWidget* old = scroll->takeWidget()) {
        // The old tiles may be running the action that refreshed the catalogue.
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // setWidget() turns it on; the ground shows through
    // A widget put into a scroll area that is already visible stays hidden until shown explicitly.
    body->show();
}

void showProducts(QScrollArea* scroll, RegisterLayout layout, const AppState& app, const QList<Product>& products,
                  const CheckDoc& check, std::function<void(const Product& product)> add)
{
    if (products.isEmpty()) {
        // This replaces the product view, so the next list with products builds a new one.
        showCatalogBody(scroll, new EmptyState(QStringLiteral("🔍"), QStringLiteral("Ничего не найдено"),
                                               QStringLiteral("Попробуйте изменить запрос")));
        return;
    }
    // Null when the area is empty or shows something else, such as the category grid or a notice.
    // A view found here keeps the look and the `add` it was created with; the ones passed to this
    // call are then unused, so callers must pass an equivalent action each time.
    auto* view = qobject_cast<ProductTileView*>(scroll->widget());
    if (!view) {
        // The callback keeps this pointer for as long as the view lives, so the state must outlive
        // the view.
        const AppState* state = &app;
        view = new ProductTileView(lookOf(layout).product, [state, add = std::move(add)](qint64 id) {
            // The product as the state holds it now, not the copy the tile was drawn from.
            for (const Product& current : state->products)
                if (current.id == id) {
                    add(current);
                    // Leave at once: `add` may change the product list, and going on would then
                    // use an invalid iterator. An id the state no longer holds falls through the
                    // loop and the tap does nothing.
                    return;
                }
        });
        showCatalogBody(scroll, view);
    }
    if (view->setTiles(productTiles(products, check)))
        scroll->verticalScrollBar()->setValue(0);  // another list starts at its top
}
