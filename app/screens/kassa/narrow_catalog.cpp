/*
 * Shows the menu in the narrow layout: category tiles at the root, product tiles inside a category
 * or for a search, and a header above them. Taps and typing change the view state or the
 * controller, whose signals schedule a refresh from the event loop. The refresh replaces the grid
 * each time but the header only when its key changes, which keeps the search field alive while its
 * text filters the products. A product with variants first opens a sheet; the others go straight
 * to the active check.
 */
#include "app/screens/kassa/narrow_catalog.h"

#include "app/screens/kassa/catalog_selection.h"
#include "app/screens/kassa/catalog_tile_grid.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/narrow_controls.h"
#include "app/screens/kassa/narrow_view_state.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kMuted = AppTheme::color(AppTheme::muted);

// Lets clicks pass through the label to the tile or row under it, and returns it for use inside an
// addWidget() call.
AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A product tile: the picture, the name and the price; the in-check badge sits in its top right.
class NarrowProductTile : public HoverBox {
public:
    // The quantity is fixed when the tile is built. A change in the check reaches the badge
    // because the catalogue then builds new tiles.
    NarrowProductTile(const Product& product, double inCheck, std::function<void()> onTap)
        : HoverBox({.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE), .border = AppTheme::color(AppTheme::line),
                    .borderWidth = 1, .radius = 14},
                   std::move(onTap))
    {
        setObjectName(QStringLiteral("productTile"));
        setAccessibleName(product.name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 10, 8, 8);
        column->setSpacing(5);
        // The stretches at the top and the bottom keep the picture, name and price centred when
        // the tile is taller than they need.
        column->addStretch(1);
        auto* thumb = new ProductThumb(product.imagePath.value_or(QString()), product.photo, 46, 12, this);
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(thumb, 0, Qt::AlignHCenter);
        column->addWidget(new ClampedLabel(product.name, AppTheme::sans({.size = 13, .weight = 600}), 2, this));
        auto* price = passive(new AppLabel(groupNum(product.price), AppTheme::sans({.size = 12.5, .weight = 700, .color = kMuted}), this));
        price->setObjectName(QStringLiteral("price"));
        price->setAlignment(Qt::AlignCenter);
        column->addWidget(price);
        column->addStretch(1);
        // Only a product already in the check gets a badge. It is left out of the column layout,
        // so it can overlap the corner without pushing the picture down.
        if (inCheck > 0) {
            _badge = new StatusBadge(QStringLiteral("×") + qty(inCheck), Qt::white, AppTheme::color(AppTheme::accent), this);
            _badge->setObjectName(QStringLiteral("inCheckBadge"));
            _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    // Keeps the badge 5 pixels from the top and right edges. On a tile 150 wide, a badge of 30
    // starts at 150 - 30 - 5 = 115. It is raised so that the tile's other children do not cover
    // it.
    void resizeEvent(QResizeEvent* event) override
    {
        HoverBox::resizeEvent(event);
        if (_badge) {
            _badge->resize(_badge->sizeHint());
            _badge->move(width() - _badge->width() - 5, 5);
            _badge->raise();
        }
    }

private:
    // Stays null when the product is not in the check.
    StatusBadge* _badge = nullptr;
};

}  // namespace

// Sets up the column and the scroll area, which last, and fills them with a direct first refresh.
// The app state and the view state are held by reference and must outlive the catalogue.
NarrowCatalog::NarrowCatalog(AppState& app, KassaController& controller, NarrowViewState& view, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view)
{
    setObjectName(QStringLiteral("narrowCatalog"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 10, 12, 0);
    _column->setSpacing(10);
    _scroll = new QScrollArea(this);
    // The grid follows the width of the viewport, so the catalogue scrolls only vertically.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Without this, a click in the scroll area could take the keyboard focus away from the search
    // field.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _column->addWidget(_scroll, 1);
    connect(&app, &AppState::changed, this, &NarrowCatalog::scheduleRefresh);
    connect(&controller, &KassaController::changed, this, &NarrowCatalog::scheduleRefresh);
    connect(&view, &NarrowViewState::changed, this, &NarrowCatalog::scheduleRefresh);
    refresh();
}

void NarrowCatalog::scheduleRefresh()
{
    // Several changes before the event loop runs lead to one refresh. closeSearch(), for example,
    // changes the view state twice.
    if (_refreshPending)
        return;
    _refreshPending = true;
    // From the event loop: the tile whose tap changed something is still running.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

// Redraws the header if needed and the grid in any case, then reports it with refreshed().
void NarrowCatalog::refresh()
{
    // Cleared first, so a change that arrives during the refresh schedules a new one.
    _refreshPending = false;
    if (!_controller || _controller->isDisposed())
        return;
    // The header is drawn again only when what it shows changed, so the search field keeps its
    // focus and caret while the grid filters under it.
    const QString key = _view.searchOpen()
        ? QStringLiteral("search")
        : (_view.categoryId() ? QString::number(*_view.categoryId()) + QLatin1Char('|') + _app.categoryById(*_view.categoryId()).name
                              : QStringLiteral("root"));
    // For category 5 named "Супы" the key is "5|Супы", so renaming the category also redraws the
    // header. During a search the key is the plain word "search" whatever is typed, which is why a
    // keystroke does not replace the field.
    if (!_header || key != _headerKey) {
        if (_header) {
            _header->hide();
            _header->deleteLater();
        }
        _header = buildHeader();
        _headerKey = key;
        // Position 0 keeps the header above the scroll area. The old one is hidden already and
        // takes no room until it is deleted.
        _column->insertWidget(0, _header);
        _header->show();
    }
    // The search text is passed on even when the search field is closed, so closing the search has
    // to empty it.
    const CatalogChoice choice = chooseProducts(_app.categories, _app.products, _view.categoryId(), _view.search());
    QWidget* body = choice.showProducts ? buildProductGrid(choice.products) : buildCategoryGrid();
    // setWidget() deletes the former widget on the spot. Taking it out first leaves its deletion
    // to the event loop.
    if (QWidget* old = _scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    _scroll->setWidget(body);
    body->setAutoFillBackground(false);  // setWidget() turns it on; the ground shows through
    body->show();
    emit refreshed();
}

// Builds one of two headers: the search field with its cancel button, or the breadcrumb with the
// scanner, search and promotions buttons. What it shows must be reflected in the key in refresh(),
// otherwise a change would not appear.
QWidget* NarrowCatalog::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("catalogHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The callbacks below hold the view state through a guarded pointer and do nothing once it is
    // destroyed.
    QPointer<NarrowViewState> view(&_view);

    if (_view.searchOpen()) {
        auto* field = new QWidget(header);
        field->setObjectName(QStringLiteral("searchField"));
        field->setFixedHeight(46);
        field->setAttribute(Qt::WA_StyledBackground);
        field->setStyleSheet(QStringLiteral("#searchField { background: #FFFFFF; border: 2px solid #D97757; border-radius: 12px; }"));
        auto* fieldRow = new QHBoxLayout(field);
        fieldRow->setContentsMargins(12, 0, 10, 0);
        fieldRow->setSpacing(8);
        fieldRow->addWidget(new IconLabel(Icons::search, 20, AppTheme::color(AppTheme::faint), field));
        // The text is set before textChanged is connected, so restoring an earlier search does not
        // report it as a new one.
        auto* edit = new QLineEdit(_view.search(), field);
        edit->setObjectName(QStringLiteral("catalogSearch"));
        edit->setPlaceholderText(QStringLiteral("Поиск по меню…"));
        edit->setFrame(false);
        edit->setFont(AppTheme::sansFont(14));
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #141413; }"));
        // A keystroke goes into the view state, whose signal refreshes the grid. The field itself
        // is not written back to.
        connect(edit, &QLineEdit::textChanged, this, [view](const QString& text) {
            if (view)
                view->setSearch(text);
        });
        fieldRow->addWidget(edit, 1);
        row->addWidget(field, 1);
        auto* cancel = new TextButton(QStringLiteral("Отмена"), [this] { closeSearch(); }, AppTheme::color(AppTheme::accentText), header);
        cancel->setBold(true);
        row->addWidget(cancel);
        _searchEdit = edit;
        // The focus is set from the event loop, when the header has been inserted and shown. The
        // field is also the timer's context, so nothing runs if it is deleted before that.
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        return header;
    }
    // This header has no field, and the previous one is about to be deleted with the search
    // header.
    _searchEdit = nullptr;

    const std::optional<qint64> category = _view.categoryId();
    // The whole breadcrumb is one button that leads back to the root. At the root a tap sets the
    // empty category again.
    auto* crumbs = new HoverBox({.radius = 8}, [view] {
        if (view)
            view->setCategoryId(std::nullopt);
    }, header);
    crumbs->setObjectName(QStringLiteral("breadcrumb"));
    crumbs->setAccessibleName(QStringLiteral("Все товары"));
    crumbs->setMinimumHeight(36);
    auto* crumbRow = new QHBoxLayout(crumbs);
    crumbRow->setContentsMargins(2, 0, 2, 0);
    crumbRow->setSpacing(0);
    // Inside a category the root crumb has the accent colour of a link; at the root it is ordinary
    // ink, as there is nowhere to go back to.
    const TextStyle rootStyle = AppTheme::sans({.size = 15, .weight = 700,
                                                .color = AppTheme::color(category ? AppTheme::accentText : AppTheme::ink)});
    auto* root = passive(new AppLabel(QStringLiteral("Все товары"), rootStyle, crumbs));
    root->setObjectName(QStringLiteral("crumbRoot"));
    crumbRow->addWidget(root);
    // The category name takes the remaining width and is shortened when it does not fit, so the
    // buttons on the right keep their room.
    if (category) {
        auto* part = new ElidedLabel(QStringLiteral("  ›  ") + _app.categoryById(*category).name,
                                     AppTheme::sans({.size = 15, .weight = 700}), crumbs);
        part->setObjectName(QStringLiteral("crumb"));
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        crumbRow->addWidget(part, 1);
    } else {
        crumbRow->addStretch(1);
    }
    row->addWidget(crumbs, 1);
    row->addWidget(squareIconButton(Icons::qrCodeScanner, QStringLiteral("Штрих-код"), [this] { showScannerNotice(); }, header));
    row->addWidget(squareIconButton(Icons::search, QStringLiteral("Поиск"), [this] { openSearch(); }, header));
    auto* promotions = textBox(QStringLiteral("Акции"),
                               AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}),
                               {.fill = AppTheme::color(AppTheme::accentTint), .hoverFill = AppTheme::color(0xFFF0DCD2), .radius = 18},
                               [this] { showPromotions(); }, header);
    promotions->setObjectName(QStringLiteral("promotionsChip"));
    promotions->setFixedHeight(36);
    row->addWidget(promotions);
    return header;
}

// Builds the root view. When no category is visible, it returns a hint on how to fill the menu in
// place of the grid.
QWidget* NarrowCatalog::buildCategoryGrid()
{
    const QList<Category> visible = visibleCategories(_app.categories);
    if (visible.isEmpty())
        return new EmptyState(QStringLiteral("🍽️"), QStringLiteral("Меню пусто"),
                              QStringLiteral("Добавьте категории и блюда во вкладке «Меню» внизу экрана"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("categoryGrid"));
    auto* grid = new CatalogTileGrid(page, 170, 0.9, 8);
    // The margin at the bottom keeps the last row of tiles off the edge when scrolled to the end.
    grid->setContentsMargins(0, 0, 0, 12);
    QPointer<NarrowViewState> view(&_view);
    // The helper captures by reference because it is used only within this method. The tile's own
    // callback outlives it and therefore copies the guarded pointer and the id.
    auto addTile = [&](const QString& emoji, const QString& name, std::optional<qint64> id) {
        auto* tile = new HoverBox({.fill = Qt::white, .hoverFill = AppTheme::color(0xFFF5F4EE),
                                   .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 14},
                                  [view, id] {
                                      if (view)
                                          view->setCategoryId(id);
                                  },
                                  page);
        tile->setObjectName(QStringLiteral("categoryTile"));
        tile->setAccessibleName(name);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(6);
        column->addStretch(1);
        auto* icon = passive(new AppLabel(emoji, AppTheme::sans({.size = 27}), tile));
        icon->setFont(AppTheme::emojiFont(27));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addWidget(new ClampedLabel(name, AppTheme::sans({.size = 13.5, .weight = 600}), 2, tile));
        column->addStretch(1);
        grid->addWidget(tile);
    };
    for (const Category& category : visible)
        addTile(categoryEmoji(category.name), category.name, category.id);
    // The extra tile appears only when some products belong to no category. It stores
    // kOtherCategory where a real id would stand, so the header and chooseProducts() receive that
    // value as well.
    if (hasUncategorised(_app.categories, _app.products))
        addTile(QStringLiteral("🗂️"), QStringLiteral("Прочее"), kOtherCategory);
    return page;
}

// Builds one tile per product, in the order given. An empty list gives a notice that nothing was
// found.
QWidget* NarrowCatalog::buildProductGrid(const QList<Product>& products)
{
    if (products.isEmpty())
        return new EmptyState(QStringLiteral("🔍"), QStringLiteral("Ничего не найдено"),
                              QStringLiteral("Попробуйте изменить запрос"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("productGrid"));
    auto* grid = new CatalogTileGrid(page, 150, 0.76, 8);
    grid->setContentsMargins(0, 0, 0, 12);
    const CheckDoc& check = _controller->activeCheck();
    for (const Product& product : products) {
        // The callback keeps the id alone and looks the product up when tapped. If the product has
        // left the list by then, the loop finds nothing and the tap has no effect.
        const qint64 id = product.id;
        grid->addWidget(new NarrowProductTile(product, inCheckQty(check, id), [this, id] {
            // The tile's copy may be stale: take the product as the state holds it now.
            for (const Product& p : _app.products)
                if (p.id == id) {
                    addProduct(p);
                    return;
                }
        }));
    }
    return page;
}

// Decides between the two ways into the check. An empty list of variants counts as having none, so
// such a product is added directly.
void NarrowCatalog::addProduct(const Product& product)
{
    if (!_controller)
        return;
    if (product.modifications && !product.modifications->isEmpty()) {
        openModificationSheet(product);
        return;
    }
    _controller->addProduct(product);
}

// Asks for the variant in a sheet. The product reaches the check only through a tap on a row;
// closing the sheet another way adds nothing.
void NarrowCatalog::openModificationSheet(const Product& product)
{
    QWidget* body = narrowSheetBody(QStringLiteral("modificationSheet"));
    auto* column = sheetColumn(body);
    column->addWidget(new AppLabel(QStringLiteral("Выберите вариант"), AppTheme::sans({.size = 13.5, .color = kMuted}), body));
    auto* list = new QWidget(body);
    list->setObjectName(QStringLiteral("modificationList"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("#modificationList { border: 1px solid #E3E0D5; border-radius: 14px; background: #FFFFFF; }"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    // The rows live in the sheet, not in the catalogue, so they hold their own guarded pointer to
    // the controller.
    QPointer<KassaController> controller = _controller;
    bool first = true;
    for (const Modification& modification : product.modifications.value_or(QList<Modification>())) {
        // Separators stand between the rows only: four variants get three lines.
        if (!first) {
            auto* line = new QWidget(list);
            line->setFixedHeight(1);
            line->setAttribute(Qt::WA_StyledBackground);
            line->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
            rows->addWidget(line);
        }
        first = false;
        // The loop runs over a temporary list, so the callback needs its own copy of the name.
        const QString name = modification.name;
        // The product is captured by value, which lets the row work after a refresh has replaced
        // the tiles. The addition comes first and the sheet closes afterwards, also when the
        // controller is gone.
        auto* row = new HoverBox({.hoverFill = AppTheme::color(0xFFF5F4EE), .radius = 12},
                                 [controller, body, product, name] {
                                     if (controller)
                                         controller->addProduct(product, name);
                                     ModalRoute::closeFrom(body);
                                 },
                                 list);
        row->setObjectName(QStringLiteral("modificationRow"));
        row->setAccessibleName(name);
        row->setMinimumHeight(50);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 0, 10, 0);
        layout->addWidget(passive(new AppLabel(name, AppTheme::sans({.size = 14.5, .weight = 500}), row)), 1);
        // The price is that of the product and is the same in each row.
        layout->addWidget(passive(new AppLabel(groupNum(product.price), AppTheme::sans({.size = 14, .weight = 600, .color = kMuted}), row)));
        auto* chevron = new IconLabel(Icons::chevronRight, 20, AppTheme::color(AppTheme::faint), row);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(chevron);
        rows->addWidget(row);
    }
    column->addWidget(list);
    showNarrowSheet(this, product.photo + QStringLiteral(" ") + product.name, body);
}

// Only sets the flag; the refresh that follows sees the key change to "search" and builds the
// field.
void NarrowCatalog::openSearch()
{
    _view.setSearchOpen(true);
}

void NarrowCatalog::closeSearch()
{
    // The category stays; the search text goes, so the search opens empty next time.
    _view.setSearch(QString());
    // The text is already empty when the flag changes. Both changes fall into one refresh, which
    // brings back the breadcrumb and the grid of the kept category.
    _view.setSearchOpen(false);
}

void NarrowCatalog::showScannerNotice()
{
    showToast(this, QStringLiteral("Сканер штрих-кодов не подключён"), ToastStyle::neutral(Icons::info));
}

// The text is made from the promotions at the moment of the tap, so the header need not be redrawn
// when they change.
void NarrowCatalog::showPromotions()
{
    showToast(this, promotionsChipText(_app.promotions), ToastStyle::accent(Icons::localOffer));
}
