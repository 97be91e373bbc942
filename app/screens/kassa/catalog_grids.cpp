#include "app/screens/kassa/catalog_grids.h"

#include "app/register/catalog_selection.h"
#include "app/screens/kassa/catalog_tile_grid.h"
#include "app/register/check_doc.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/ui.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The sizes of one layout's tiles.
struct TileLook {
    // Category tiles.
    int categoryWidth;
    qreal categoryAspect;
    HoverLook category;
    int categoryPadding;
    qreal emojiSize;
    qreal categoryName;
    // Product tiles.
    int productWidth;
    qreal productAspect;
    HoverLook product;
    QMargins productPadding;
    int productSpacing;
    int thumb;
    qreal productName;
    qreal price;
    int badgeInset;
    // Both grids.
    int gap;
    QMargins margins;
};

TileLook lookOf(RegisterLayout layout)
{
    if (layout == RegisterLayout::Desktop)
        return {.categoryWidth = 190, .categoryAspect = 1.15,
                .category = {.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                             .hoverBorder = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 16, .hoverShadow = true},
                .categoryPadding = 10, .emojiSize = 30, .categoryName = 14,
                .productWidth = 172, .productAspect = 0.82,
                .product = {.fill = Qt::white, .border = AppTheme::color(AppTheme::line), .hoverBorder = AppTheme::color(AppTheme::accent),
                            .borderWidth = 1, .hoverBorderWidth = 1.3, .radius = 16},
                .productPadding = QMargins(10, 12, 10, 10), .productSpacing = 6, .thumb = 54, .productName = 13.5, .price = 13,
                .badgeInset = 6, .gap = 10, .margins = QMargins(0, 2, 0, 18)};
    return {.categoryWidth = 170, .categoryAspect = 0.9,
            .category = {.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                         .borderWidth = 1, .radius = 14},
            .categoryPadding = 8, .emojiSize = 27, .categoryName = 13.5,
            .productWidth = 150, .productAspect = 0.76,
            .product = {.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                        .borderWidth = 1, .radius = 14},
            .productPadding = QMargins(8, 10, 8, 8), .productSpacing = 5, .thumb = 46, .productName = 13, .price = 12.5,
            .badgeInset = 5, .gap = 8, .margins = QMargins(0, 0, 0, 12)};
}

AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A product tile: the picture, the name and the price; the in-check badge sits in its top right.
class ProductTile : public HoverBox {
public:
    ProductTile(const TileLook& look, const Product& product, double inCheck, std::function<void()> onTap)
        : HoverBox(look.product, std::move(onTap)), _badgeInset(look.badgeInset)
    {
        setObjectName(QStringLiteral("productTile"));
        setAccessibleName(product.name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(look.productPadding);
        column->setSpacing(look.productSpacing);
        column->addStretch(1);
        auto* thumb = new ProductThumb(product.imagePath.value_or(QString()), product.photo, look.thumb, 12, this);
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(thumb, 0, Qt::AlignHCenter);
        column->addWidget(new ClampedLabel(product.name, AppTheme::sans({.size = look.productName, .weight = 600}), 2, this));
        auto* price = passive(new AppLabel(groupNum(product.price),
                                           AppTheme::sans({.size = look.price, .weight = 700, .color = AppTheme::color(AppTheme::muted)}), this));
        price->setObjectName(QStringLiteral("price"));
        price->setAlignment(Qt::AlignCenter);
        column->addWidget(price);
        column->addStretch(1);
        if (inCheck > 0) {
            _badge = new StatusBadge(QStringLiteral("×") + qty(inCheck), Qt::white, AppTheme::color(AppTheme::accent), this);
            _badge->setObjectName(QStringLiteral("inCheckBadge"));
            _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        HoverBox::resizeEvent(event);
        if (_badge) {
            _badge->resize(_badge->sizeHint());
            _badge->move(width() - _badge->width() - _badgeInset, _badgeInset);
            _badge->raise();
        }
    }

private:
    int _badgeInset;
    StatusBadge* _badge = nullptr;
};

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
    auto addTile = [&](const QString& emoji, const QString& name, qint64 id) {
        auto* tile = new HoverBox(look.category, [choose, id] { choose(id); }, page);
        tile->setObjectName(QStringLiteral("categoryTile"));
        tile->setAccessibleName(name);
        auto* column = new QVBoxLayout(tile);
        const int padding = look.categoryPadding;
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(6);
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
    if (hasUncategorised(app.categories, app.products))
        addTile(QStringLiteral("🗂️"), QStringLiteral("Прочее"), kOtherCategory);
    return page;
}

QWidget* productGrid(RegisterLayout layout, const AppState& app, const QList<Product>& products, const CheckDoc& check,
                     std::function<void(const Product& product)> add)
{
    if (products.isEmpty())
        return new EmptyState(QStringLiteral("🔍"), QStringLiteral("Ничего не найдено"),
                              QStringLiteral("Попробуйте изменить запрос"));
    const TileLook look = lookOf(layout);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("productGrid"));
    auto* grid = new CatalogTileGrid(page, look.productWidth, look.productAspect, look.gap);
    grid->setContentsMargins(look.margins);
    const AppState* state = &app;
    for (const Product& product : products) {
        const qint64 id = product.id;
        grid->addWidget(new ProductTile(look, product, inCheckQty(check, id), [state, id, add] {
            for (const Product& current : state->products)
                if (current.id == id) {
                    add(current);
                    return;
                }
        }));
    }
    return page;
}
