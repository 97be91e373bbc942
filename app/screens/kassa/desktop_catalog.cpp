/*
 * Shows the desktop catalogue as category tiles or product tiles and puts the chosen products into
 * the active check. The place in it is held by _categoryId and _search; refresh() draws crumbs and
 * tiles from these two and from AppState, and runs after each change of them or of the followed
 * objects. Products arrive by a tile, by the modification choice or by a barcode; the three paths
 * add through the controller first and then call flashLine(), which looks the new line up in the
 * check and announces it for a short time.
 */
#include "app/screens/kassa/desktop_catalog.h"

#include "app/screens/kassa/catalog_grids.h"
#include "app/register/catalog_selection.h"
#include "app/register/debounce_timer.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/modification_choice.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr Icons::Icon kScannerIcon = 0xf206;
constexpr Icons::Icon kTagIcon = 0xe54e;

const QColor kInk = AppTheme::color(AppTheme::ink);
const QColor kMuted = AppTheme::color(AppTheme::muted);

// Lets mouse events pass through to the widget below, so a click on the text of a chip counts as a
// click on the chip.
AppLabel* label(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* l = new AppLabel(text, style, parent);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}  // namespace

// The header and the scroll area must exist before the first refresh(), which uses _clearSearch,
// _crumbs and _scroll without testing them. The two change signals are connected directly, so each
// of them redraws at once and is not gathered with others.
DesktopCatalog::DesktopCatalog(AppState& state, KassaController& controller, QWidget* parent)
    : QWidget(parent), _state(state), _controller(controller),
      _flashTimer(std::make_unique<QtDebounceTimer>(kFlashMs))
{
    setObjectName(QStringLiteral("desktopCatalog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 0);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll, 1);

    connect(&state, &AppState::changed, this, [this] { refresh(); });
    connect(&controller, &KassaController::changed, this, [this] { refresh(); });
    refresh();
}

// Defined here, where debounce_timer.h is included: destroying the unique_ptr to the timer needs
// the complete type.
DesktopCatalog::~DesktopCatalog() = default;

// The query is asked at the moment of a scan, not stored as a value. While none is set,
// handleScannedCode() takes codes as if hall mode were off.
void DesktopCatalog::setHallModeQuery(std::function<bool()> inHallMode)
{
    _inHallMode = std::move(inHallMode);
}

// The timer must not be null, since flashLine() uses it unchecked. The previous timer is destroyed
// by the assignment.
void DesktopCatalog::setFlashTimer(std::unique_ptr<DebounceTimer> timer)
{
    _flashTimer = std::move(timer);
}

// --- Header --------------------------------------------------------------------------------------

QWidget* DesktopCatalog::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* crumbs = new QWidget(header);
    _crumbs = new QHBoxLayout(crumbs);
    _crumbs->setContentsMargins(0, 0, 0, 0);
    _crumbs->setSpacing(0);
    row->addWidget(crumbs, 1);

    // The search field: icon, text and a clear cross while it holds text.
    auto* field = new QWidget(header);
    field->setObjectName(QStringLiteral("searchField"));
    field->setFixedSize(240, 38);
    // The id selector confines the frame to the outer box; the icon, the line edit and the cross
    // inside don't inherit a border of their own.
    field->setStyleSheet(QStringLiteral("#searchField { background: #FFFFFF; border: 1px solid #D1CEC2; border-radius: 10px; }"));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(10, 0, 6, 0);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(new IconLabel(Icons::search, 18, AppTheme::color(AppTheme::faint), field));
    _searchEdit = new QLineEdit(field);
    _searchEdit->setObjectName(QStringLiteral("catalogSearch"));
    _searchEdit->setPlaceholderText(QStringLiteral("Поиск по меню…  (Ctrl+F)"));
    _searchEdit->setFrame(false);
    _searchEdit->setFont(AppTheme::sansFont(13));
    _searchEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #141413; }"));
    fieldRow->addWidget(_searchEdit, 1);
    auto* clear = textBox(QStringLiteral("×"), AppTheme::sans({.size = 15, .weight = 600, .color = kMuted}),
                          {.hoverFill = AppTheme::color(AppTheme::tile), .radius = 11}, [this] { setSearch(QString()); },
                          field);
    clear->setAccessibleName(QStringLiteral("Очистить поиск"));
    // Half of 22 is the radius of 11 given above, which makes the hover ground a circle.
    clear->setFixedSize(22, 22);
    clear->layout()->setContentsMargins(0, 0, 0, 0);
    clear->hide();
    _clearSearch = clear;
    fieldRow->addWidget(clear);
    // Typing and setText() both arrive here, so the field and _search stay equal without further
    // care. Code that blocks the field's signals has to set _search and refresh by itself, as
    // resetPosition() does.
    connect(_searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        _search = text;
        refresh();
    });
    row->addWidget(field);

    auto* barcode = new HoverBox({.fill = Qt::white, .hoverFill = AppTheme::color(AppTheme::tile),
                                  .border = AppTheme::color(AppTheme::border), .borderWidth = 1, .radius = 10},
                                 [this] { openBarcodeDialog(); }, header);
    barcode->setAccessibleName(QStringLiteral("Штрих-код"));
    barcode->setToolTip(QStringLiteral("Штрих-код"));
    barcode->setFixedSize(38, 38);
    auto* barcodeRow = new QHBoxLayout(barcode);
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    auto* scanner = new IconLabel(kScannerIcon, 20, kInk, barcode);
    scanner->setAttribute(Qt::WA_TransparentForMouseEvents);
    barcodeRow->addWidget(scanner, 0, Qt::AlignCenter);
    row->addWidget(barcode);

    auto* promotions = new HoverBox({.fill = AppTheme::color(AppTheme::accentTint),
                                     .hoverFill = AppTheme::color(0xFFF0DCD2), .radius = 19},
                                    [this] { showPromotions(); }, header);
    promotions->setAccessibleName(QStringLiteral("Акции"));
    promotions->setFixedHeight(38);
    auto* promoRow = new QHBoxLayout(promotions);
    promoRow->setContentsMargins(12, 0, 14, 0);
    promoRow->setSpacing(6);
    auto* tag = new IconLabel(kTagIcon, 16, AppTheme::color(AppTheme::accentText), promotions);
    tag->setAttribute(Qt::WA_TransparentForMouseEvents);
    promoRow->addWidget(tag);
    promoRow->addWidget(label(QStringLiteral("Акции"),
                              AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}),
                              promotions));
    row->addWidget(promotions);
    return header;
}

void DesktopCatalog::rebuildCrumbs()
{
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The widget is deleted later because a click on the root crumb leads here through
    // resetPosition() while that crumb is still handling it. The closing stretch is an item
    // without a widget.
    while (QLayoutItem* item = _crumbs->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* owner = _crumbs->parentWidget();
    const QString query = catalogQuery(_search);
    // Judged by the query that catalogQuery returns, whereas the clear cross goes by the raw
    // _search. Text that yields an empty query therefore leaves the root crumb plain while the
    // cross is shown.
    const bool atRoot = !_categoryId && query.isEmpty();
    const TextStyle crumbStyle = AppTheme::sans({.size = 15, .weight = 700});
    if (atRoot) {
        auto* root = label(QStringLiteral("Все товары"), crumbStyle, owner);
        root->setObjectName(QStringLiteral("crumbRoot"));
        _crumbs->addWidget(root);
        root->show();
    } else {
        TextStyle linkStyle = crumbStyle;
        linkStyle.color = AppTheme::color(AppTheme::accentText);
        auto* root = textBox(QStringLiteral("Все товары"), linkStyle, {}, [this] { resetPosition(); }, owner);
        root->setObjectName(QStringLiteral("crumbRoot"));
        root->layout()->setContentsMargins(0, 0, 0, 0);
        // The text sits in a child label that is looked up by its object name. It is recoloured on
        // hover because the box was given an empty look, and it is also the context of the
        // connection, which ends with it.
        auto* rootLabel = root->findChild<AppLabel*>(QStringLiteral("label"));
        connect(root, &HoverBox::hoverChanged, rootLabel, [rootLabel, linkStyle](bool hovered) {
            TextStyle style = linkStyle;
            style.color = AppTheme::color(hovered ? AppTheme::accent : AppTheme::accentText);
            rootLabel->setTextStyle(style);
        });
        _crumbs->addWidget(root);
        root->show();
    }
    // The category comes before the search. With a category named «Напитки» and the query «чай»
    // the row reads: Все товары › Напитки › поиск «чай».
    QStringList trail;
    if (_categoryId)
        trail.append(_state.categoryById(*_categoryId).name);
    if (!query.isEmpty())
        trail.append(QStringLiteral("поиск «") + query + QStringLiteral("»"));
    for (const QString& part : trail) {
        auto* crumb = label(QStringLiteral("  ›  ") + part, crumbStyle, owner);
        crumb->setObjectName(QStringLiteral("crumb"));
        // As wide as its text, so each crumb follows the one before; narrower when the row is short.
        crumb->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        crumb->setMinimumWidth(40);
        // A long category name or query is cut to 360 px and ends in an ellipsis.
        crumb->setText(crumb->fontMetrics().elidedText(crumb->text(), Qt::ElideRight, 360));
        _crumbs->addWidget(crumb);
        crumb->show();
    }
    // Takes up the spare width, so the crumbs stay together at the left.
    _crumbs->addStretch(1);
}

// --- Body ----------------------------------------------------------------------------------------

void DesktopCatalog::refresh()
{
    // The one place where state becomes widgets: whatever changes _categoryId or _search has to
    // end up here, or the crumbs and tiles show the old place.
    _clearSearch->setVisible(!_search.isEmpty());
    rebuildCrumbs();
    // chooseProducts weighs category and search together and decides which kind of tiles appears;
    // this method only draws the answer.
    const CatalogChoice choice = chooseProducts(_state.categories, _state.products, _categoryId, _search);
    if (choice.showProducts)
        showProducts(_scroll, RegisterLayout::Desktop, _state, choice.products, _controller.activeCheck(),
                     [this](const Product& product) { addProduct(product); });
    else
        showCatalogBody(_scroll, categoryGrid(RegisterLayout::Desktop, _state, [this](qint64 id) { selectCategory(id); }));
}

// --- Actions -------------------------------------------------------------------------------------

void DesktopCatalog::selectCategory(std::optional<qint64> categoryId)
{
    // The search text is left as it is. An empty optional leads back to the top level.
    _categoryId = categoryId;
    refresh();
}

// QLineEdit emits textChanged only when its text really differs. If the field already holds the
// text but _search does not, no signal would come, so the second branch stores it and refreshes
// itself.
void DesktopCatalog::setSearch(const QString& text)
{
    if (_searchEdit->text() != text)
        _searchEdit->setText(text);  // refreshes through textChanged
    else if (_search != text) {
        _search = text;
        refresh();
    }
}

void DesktopCatalog::resetPosition()
{
    _categoryId.reset();
    _search.clear();
    // With signals on, clear() would refresh through textChanged and the call below would draw
    // everything a second time. Blocked, category and search are dropped together in a single
    // redraw.
    _searchEdit->blockSignals(true);
    _searchEdit->clear();
    _searchEdit->blockSignals(false);
    refresh();
}

void DesktopCatalog::focusSearch()
{
    // Given the shortcut reason, QLineEdit selects the text it holds, so typing replaces the
    // previous search.
    _searchEdit->setFocus(Qt::ShortcutFocusReason);
}

void DesktopCatalog::showPromotions()
{
    showToast(this, promotionsChipText(_state.promotions), ToastStyle::accent(kTagIcon));
}

// A product with modifications is not added here: the choice dialog opens, and nothing enters the
// check until a name is picked. For the others the flash comes after the add, because it searches
// the check for the line.
void DesktopCatalog::addProduct(const Product& product)
{
    if (product.modifications && !product.modifications->isEmpty()) {
        openModificationDialog(product);
        return;
    }
    _controller.addProduct(product);
    flashLine(product.id, std::nullopt);
}

void DesktopCatalog::openModificationDialog(const Product& product)
{
    // The choice is made later, when the catalogue may be gone, so the callback holds a QPointer
    // and its own copy of the product.
    QPointer<DesktopCatalog> self(this);
    openModificationChoice(RegisterLayout::Desktop, this, product, [self, product](const QString& name) {
        if (!self)
            return;
        self->_controller.addProduct(product, name);
        self->flashLine(product.id, name);
    });
}

void DesktopCatalog::openBarcodeDialog()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("barcodeDialog"));
    // 380 px of content plus the two side margins of 24 make 428; options.maxWidth below repeats
    // the sum and has to change with it.
    content->setFixedWidth(380 + 48);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(24, 22, 24, 14);
    v->setSpacing(12);
    v->addWidget(label(QStringLiteral("Штрих-код"), AppTheme::serif(700, 20), content));
    auto* text = label(QStringLiteral("USB-сканер работает как клавиатура: просто отсканируйте товар — он добавится в "
                                      "чек. Здесь код можно ввести вручную.\n\nТоваров со штрих-кодом: ") +
                           QString::number(productsWithBarcode(_state.products)),
                       AppTheme::sans({.size = 13.5, .color = kMuted}), content);
    text->setWordWrap(true);
    v->addWidget(text);
    auto* field = new DesktopInput(QString(), QStringLiteral("4780012345678"), content);
    field->setObjectName(QStringLiteral("barcodeInput"));
    v->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPointer<DesktopCatalog> self(this);
    // Shared by the button and the Enter key. The code is read before the dialog that owns the
    // field is closed, and handled after it. An empty or blank entry just closes the dialog.
    auto submit = [self, content, field] {
        const QString code = field->text().trimmed();
        ModalRoute::closeFrom(content);
        if (self && !code.isEmpty())
            self->handleScannedCode(code);
    };
    buttons->addWidget(new TextButton(QStringLiteral("Отмена"), [content] { ModalRoute::closeFrom(content); }, kMuted, content));
    auto* add = new TextButton(QStringLiteral("Добавить"), submit, AppTheme::color(AppTheme::accent), content);
    add->setBold(true);
    buttons->addWidget(add);
    v->addLayout(buttons);
    connect(field, &QLineEdit::returnPressed, content, submit);

    DialogOptions options;
    options.maxWidth = 380 + 48;
    options.radius = 16;
    showAppDialog(this, content, options);
    // Set once the content sits in the opened dialog, so a code typed right away lands in the
    // field.
    field->setFocus(Qt::OtherFocusReason);
}

void DesktopCatalog::handleScannedCode(const QString& code)
{
    // Tested before the lookup: in hall mode a code adds nothing, whether or not a product has it.
    if (_inHallMode && _inHallMode()) {
        showToast(this, QStringLiteral("Сначала откройте стол или «Навынос»"), ToastStyle::warning(Icons::info));
        return;
    }
    const Product* found = productByBarcode(_state.products, code);
    if (!found) {
        showToast(this, QStringLiteral("Штрих-код ") + code + QStringLiteral(" не найден"), ToastStyle::danger(kScannerIcon));
        return;
    }
    // A copy, so that the steps below don't depend on the product list staying unchanged while
    // addProduct runs and its listeners react.
    const Product product = *found;
    // A scan asks no question, unlike a click on a tile: of the modifications «0,3 л» and «0,5 л»,
    // in this order, it adds «0,3 л».
    std::optional<QString> modification;
    if (product.modifications && !product.modifications->isEmpty())
        modification = product.modifications->first().name;
    _controller.addProduct(product, modification);
    flashLine(product.id, modification);
    // Characters the scanner typed into a focused search field go away with the scan.
    if (!_searchEdit->text().isEmpty())
        setSearch(QString());
}

void DesktopCatalog::flashLine(qint64 productId, const std::optional<QString>& modification)
{
    QString found;
    // Product and modification must both match, and an empty optional matches only a line without
    // a modification. The loop runs to the end, so of several matching lines the last one is
    // flashed.
    for (const CheckLine& line : _controller.activeCheck().lines)
        if (line.product.id == productId && line.modification == modification)
            found = line.lineId;
    // Without a match a flash already running goes on untouched.
    if (found.isEmpty())
        return;
    // Stops the earlier countdown, whose end would otherwise clear the new flash too soon. Two
    // quick adds thus give the second line its full time.
    _flashTimer->stop();
    _flashedLineId = found;
    // Listeners get the line id when the flash begins and an empty string when it ends. If a new
    // flash replaces a running one, the new id follows directly with no empty string between.
    emit flashedLineChanged(found);
    QPointer<DesktopCatalog> self(this);
    _flashTimer->start([self] {
        if (!self)
            return;
        self->_flashedLineId.clear();
        emit self->flashedLineChanged(QString());
    });
}
