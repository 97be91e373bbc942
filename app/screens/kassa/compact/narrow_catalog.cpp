/*
 * Draws the menu as a header above one scroll area, which holds either category tiles or product
 * tiles. What is shown follows from the view state's category and search, the lists in AppState
 * and the controller's active check. Taps and typing don't alter these widgets directly: they
 * write to the view state or the controller, and the change those announce leads back to
 * refresh(). The tiles are drawn on every refresh, the header only when its key changes, which
 * lets the search field live on while the user types.
 */
#include "app/screens/kassa/compact/narrow_catalog.h"

#include "app/screens/kassa/catalog_grids.h"
#include "app/register/catalog_selection.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/modification_choice.h"
#include "app/screens/kassa/compact/narrow_controls.h"
#include "app/screens/kassa/compact/narrow_view_state.h"
#include "app/state/app_state.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a label inside a tappable box let the mouse through, so that a press on the text reaches
// the box. It returns the same pointer, so it can wrap a `new` expression.
AppLabel* passive(AppLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

NarrowCatalog::NarrowCatalog(AppState& app, KassaController& controller, NarrowViewState& view, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view)
{
    setObjectName(QStringLiteral("narrowCatalog"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 10, 12, 0);
    _column->setSpacing(10);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // By default a scroll area takes the keyboard focus on a click, which would pull it from the
    // search field.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _column->addWidget(_scroll, 1);
    // All three sources matter: AppState for categories, products and names, the controller for
    // the active check given to the product tiles, the view state for category and search. The
    // direct refresh() at the end gives the first drawing without waiting for a signal.
    _refresh.follow(&app, &AppState::changed);
    _refresh.follow(&controller, &KassaController::changed);
    _refresh.follow(&view, &NarrowViewState::changed);
    refresh();
}

void NarrowCatalog::refresh()
{
    // With the controller gone or disposed there is no active check to hand to the tiles, so the
    // last drawing stays and refreshed() is not emitted.
    if (!_controller || _controller->isDisposed())
        return;
    // The header is drawn again only when what it shows changed, so the search field keeps its
    // focus and caret while the grid filters under it.
    const QString key = _view.searchOpen()
        ? QStringLiteral("search")
        : (_view.categoryId() ? QString::number(*_view.categoryId()) + QLatin1Char('|') + _app.categoryById(*_view.categoryId()).name
                              : QStringLiteral("root"));
    // Category 7 named "Супы" gives the key "7|Супы", so renaming it redraws the breadcrumb. While
    // the search is open the key is plain "search" whatever the text, so typing never replaces the
    // field. Anything new that the header shows and that can change has to go into the key as
    // well.
    if (!_header || key != _headerKey) {
        if (_header) {
            // hide() takes the old header out of the layout at once, while deleteLater() keeps it
            // alive until the event loop runs, so a handler of one of its own buttons can still
            // finish.
            _header->hide();
            _header->deleteLater();
        }
        _header = buildHeader();
        _headerKey = key;
        // Position 0 keeps the header above the scroll area, which the constructor added first.
        _column->insertWidget(0, _header);
        _header->show();
    }
    const CatalogChoice choice = chooseProducts(_app.categories, _app.products, _view.categoryId(), _view.search());
    // The tile handler keeps a guarded pointer, because the view state belongs to the register
    // screen and not to this widget.
    QPointer<NarrowViewState> view(&_view);
    if (choice.showProducts)
        showProducts(_scroll, RegisterLayout::Narrow, _app, choice.products, _controller->activeCheck(),
                     [this](const Product& product) { addProduct(product); });
    else
        showCatalogBody(_scroll, categoryGrid(RegisterLayout::Narrow, _app, [view](qint64 id) {
                            if (view)
                                view->setCategoryId(id);
                        }));
    emit refreshed();
}

// Builds either the search header or the breadcrumb header and sets _searchEdit to match, so
// searchField() follows the header built last.
QWidget* NarrowCatalog::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("catalogHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPointer<NarrowViewState> view(&_view);

    if (_view.searchOpen()) {
        auto* field = new QWidget(header);
        field->setObjectName(QStringLiteral("searchField"));
        field->setFixedHeight(46);
        // Makes this plain container paint the style sheet's ground and border. The selector with
        // the object name keeps them off the line edit inside.
        field->setAttribute(Qt::WA_StyledBackground);
        field->setStyleSheet(QStringLiteral("#searchField { background: #FFFFFF; border: 2px solid #D97757; border-radius: 12px; }"));
        auto* fieldRow = new QHBoxLayout(field);
        fieldRow->setContentsMargins(12, 0, 10, 0);
        fieldRow->setSpacing(8);
        fieldRow->addWidget(new IconLabel(Icons::search, 20, AppTheme::color(AppTheme::faint), field));
        // The text goes in before textChanged is connected, so restoring a search does not write
        // it back to the view state.
        auto* edit = new QLineEdit(_view.search(), field);
        edit->setObjectName(QStringLiteral("catalogSearch"));
        edit->setPlaceholderText(QStringLiteral("Поиск по меню…"));
        edit->setFrame(false);
        edit->setFont(AppTheme::sansFont(14));
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #141413; }"));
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
        // At this point the header is not yet in the layout or shown, so the focus waits for the
        // event loop. With the field as context, the call is dropped if the field is deleted
        // first.
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        return header;
    }
    // Cleared by hand: the old field still exists until its deferred deletion, so the QPointer
    // would go on pointing to it.
    _searchEdit = nullptr;

    const std::optional<qint64> category = _view.categoryId();
    // The whole breadcrumb is one button that clears the category. "Все товары" has the accent
    // colour only while there is a category to leave.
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
    const TextStyle rootStyle = AppTheme::sans({.size = 15, .weight = 700,
                                                .color = AppTheme::color(category ? AppTheme::accentText : AppTheme::ink)});
    auto* root = passive(new AppLabel(QStringLiteral("Все товары"), rootStyle, crumbs));
    root->setObjectName(QStringLiteral("crumbRoot"));
    crumbRow->addWidget(root);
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

void NarrowCatalog::addProduct(const Product& product)
{
    if (!_controller)
        return;
    // A missing list of modifications and an empty one are treated alike: the product goes
    // straight into the check.
    if (product.modifications && !product.modifications->isEmpty()) {
        openModificationSheet(product);
        return;
    }
    _controller->addProduct(product);
}

void NarrowCatalog::openModificationSheet(const Product& product)
{
    // The choice arrives later, so the callback keeps a guarded controller and its own copy of the
    // product and depends neither on this widget nor on the tile.
    QPointer<KassaController> controller = _controller;
    openModificationChoice(RegisterLayout::Narrow, this, product, [controller, product](const QString& name) {
        if (controller)
            controller->addProduct(product, name);
    });
}

void NarrowCatalog::openSearch()
{
    _view.setSearchOpen(true);
}

void NarrowCatalog::closeSearch()
{
    // The category stays; the search text goes, so the search opens empty next time.
    _view.setSearch(QString());
    _view.setSearchOpen(false);
}

void NarrowCatalog::showScannerNotice()
{
    showToast(this, QStringLiteral("Сканер штрих-кодов не подключён"), ToastStyle::neutral(Icons::info));
}

void NarrowCatalog::showPromotions()
{
    showToast(this, promotionsChipText(_app.promotions, CatalogLayout::Narrow), ToastStyle::accent(Icons::localOffer));
}
