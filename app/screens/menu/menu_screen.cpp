/*
 * Builds the menu page and turns its taps into editors, sheets and changes of the catalogue. Two
 * areas share the space under the tab chips: a model-backed list for products and a redrawn column
 * for the other tabs; refresh() shows one of them and refills it. The open tab, search text,
 * category filter and expanded tech card are the screen's own state, so the handlers that change
 * them redraw the page themselves. Catalogue records live in AppState, whose changed signal leads
 * back to refresh(). Work that finishes after a sheet or dialog keeps ids or copies of records and
 * a QPointer to the screen, because both may be gone by then.
 */
#include "app/screens/menu/menu_screen.h"

#include "app/screens/menu/menu_editors.h"
#include "app/screens/menu/menu_figures.h"
#include "app/screens/menu/menu_product_list.h"
#include "app/screens/menu/product_form.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/tap_row.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <tuple>

namespace {

// Keys and labels pair up by position, so a new or moved tab has to change in both lists. The keys
// are also compared as plain strings in add(), refresh() and buildBody().
const QStringList kTabKeys = {"items", "tech", "ing", "cats", "shops"};
const QStringList kTabLabels = {"Товары", "Тех. карты", "Ингредиенты", "Категории", "Цехи"};

// A square or rounded tile that paints itself and takes a tap: the bell and the "＋" button.
class TileButton : public QAbstractButton {
public:
    // `dot` does two things: it draws the red mark in the corner and switches the glyph to the
    // emoji font. The glyph also becomes the accessible name until a caller sets a better one.
    TileButton(const QString& glyph, QColor fill, QColor ink, int size, bool dot, QWidget* parent = nullptr)
        : QAbstractButton(parent), glyph_(glyph), fill_(fill), ink_(ink), dot_(dot)
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(glyph);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only a white tile gets an outline; a coloured one stands out by its fill.
        p.setPen(fill_ == AppTheme::color(AppTheme::white) ? QPen(AppTheme::color(AppTheme::line)) : Qt::NoPen);
        p.setBrush(fill_);
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays crisp and
        // is not clipped at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
        p.setPen(ink_);
        p.setFont(dot_ ? AppTheme::emojiFont(15) : AppTheme::sansFont(20, 600));
        p.drawText(rect(), Qt::AlignCenter, glyph_);
        if (dot_) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::color(AppTheme::danger));
            // On the 38-pixel bell the mark is centred at (29, 9), so it covers 25.5 to 32.5
            // across.
            p.drawEllipse(QPointF(width() - 9, 9), 3.5, 3.5);
        }
    }

private:
    QString glyph_;
    QColor fill_;
    QColor ink_;
    bool dot_;
};

AppLabel* label(const QString& text, qreal size, int weight, QRgb color)
{
    auto* l = new AppLabel(text, AppTheme::sans({.size = size, .weight = weight, .color = AppTheme::color(color)}));
    // Names are typed by users: as plain text, a name such as "<b>Чай</b>" appears literally
    // instead of being read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A row of the list card: the widget with the card's inner padding.
QWidget* padded(QLayout* content, int vertical = 11)
{
    auto* row = new QWidget;
    // `content` must not belong to another widget yet: setLayout hands it to the row, which then
    // owns it together with the widgets inside it.
    content->setContentsMargins(14, vertical, 14, vertical);
    row->setLayout(content);
    return row;
}

// A tappable row of the list card with the card's inner padding; the card draws its box.
QWidget* tapRow(QHBoxLayout* content, int vertical, const QString& name, std::function<void()> onTap)
{
    auto* row = new TapRow(std::move(onTap));
    row->setAccessibleName(name);
    // The padding goes on the TapRow's own layout and `content` is nested inside it, so the
    // padding belongs to the tappable area too.
    row->row()->setContentsMargins(14, vertical, 14, vertical);
    row->row()->setSpacing(content->spacing());
    row->row()->addLayout(content, 1);
    return row;
}

QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 2)
{
    // The new widget becomes the parent of the children through its layout, so callers pass
    // freshly made widgets and do not delete them.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* child : widgets)
        l->addWidget(child);
    return w;
}

}  // namespace

MenuScreen::MenuScreen(AppState& app, QWidget* parent) : QWidget(parent), _app(app)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new PageTitleBar(QStringLiteral("Меню"), {.centredTitle = false, .height = 48}, this);
    auto* bell = new TileButton(QStringLiteral("🔔"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::ink),
                                38, true);
    // Replaces the emoji that TileButton took as its accessible name.
    bell->setAccessibleName(QStringLiteral("Уведомления"));
    connect(bell, &QAbstractButton::clicked, this, [this] { openNotifications(); });
    bar->addTrailing(bell);
    layout->addWidget(bar);

    auto* tabRow = new QWidget(this);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(16, 4, 16, 10);
    tabLayout->setSpacing(8);
    // The chips report a key, not a position, and selectTab() stores that key unchanged in _tab.
    _tabs = new ChipRow({.labels = kTabLabels, .keys = kTabKeys, .selected = _tab,
                         .onPick = [this](const QString& key) { selectTab(key); }},
                        ChipLook{.height = 34, .spacing = 6});
    tabLayout->addWidget(_tabs, 1);
    auto* plus = new TileButton(QStringLiteral("＋"), AppTheme::color(AppTheme::accent), AppTheme::color(AppTheme::white),
                                36, false);
    connect(plus, &QAbstractButton::clicked, this, [this] { add(); });
    tabLayout->addWidget(plus);
    layout->addWidget(tabRow);

    // The products tab: the search row stays while the list under it refills, so typing keeps
    // the field's focus.
    _searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(_searchRow);
    searchLayout->setContentsMargins(16, 0, 16, 10);
    searchLayout->setSpacing(8);
    _searchField = new QLineEdit(_searchRow);
    _searchField->setPlaceholderText(QStringLiteral("Поиск по товарам…"));
    _searchField->setFixedHeight(38);
    _searchField->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #E3E0D5;"
                                               " border-radius: 10px; padding: 0 12px; font-size: 13px; }"
                                               "QLineEdit:focus { border: 2px solid #D97757; }"));
    // textChanged also fires when code changes the text, not only on typing; selectTab() has to
    // block it for that reason.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _search = text;
        refresh();
    });
    searchLayout->addWidget(_searchField, 1);
    // The text and colour given here are only the start: refresh() rewrites both from the current
    // filter.
    _filterButton = new TextButton(QStringLiteral("Категория ▾"), [this] { pickCategoryFilter(); },
                                   AppTheme::color(AppTheme::muted), _searchRow);
    _filterButton->setObjectName(QStringLiteral("categoryFilter"));
    searchLayout->addWidget(_filterButton);
    layout->addWidget(_searchRow);

    _productCard = new ListCard(this);
    _productModel = new MenuProductModel(this);
    _productList = new QListView;
    _productList->setModel(_productModel);
    // setItemDelegate does not take ownership; the delegate is freed with the list because the
    // list is passed as its parent.
    _productList->setItemDelegate(new MenuProductDelegate(_productList));
    _productList->setFrameShape(QFrame::NoFrame);
    // As tall as its rows: the page scrolls, not the list. It stays a view over a model, which
    // paints only the rows in sight.
    _productList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _productList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one row instead of thousands. It holds only while the delegate's
    // sizeHint gives the same height for every row.
    _productList->setUniformItemSizes(true);
    _productList->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _productList->viewport()->setAutoFillBackground(false);
    // The tap is resolved through the product's id, so the actions find the right record in the
    // full catalogue although the list shows a filtered part of it.
    connect(_productList, &QListView::clicked, this, [this](const QModelIndex& index) {
        openProductActions(index.data(MenuProductModel::IdRole).toLongLong());
    });
    _productCard->addRow(_productList);
    _productEmpty = new QWidget;
    // The layout installs itself on the widget, so no pointer is kept; refresh() reaches it
    // through _productEmpty->layout() and fills it when there is nothing to list.
    new QVBoxLayout(_productEmpty);
    _productCard->addRow(_productEmpty);
    auto* cardHolder = new QWidget;
    auto* cardLayout = new QVBoxLayout(cardHolder);
    cardLayout->setContentsMargins(16, 0, 16, 16);
    cardLayout->addWidget(_productCard);
    // The stretch takes the spare height, so a short list leaves the card as tall as its rows
    // instead of pulling it down the page.
    cardLayout->addStretch(1);
    _productCard->setObjectName(QStringLiteral("productCard"));
    cardHolder->setObjectName(QStringLiteral("productHolder"));
    _productScroll = new QScrollArea(this);
    _productScroll->setObjectName(QStringLiteral("productScroll"));
    _productScroll->setWidgetResizable(true);
    _productScroll->setFrameShape(QFrame::NoFrame);
    _productScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _productScroll->setWidget(cardHolder);
    _productScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _productScroll->viewport()->setAutoFillBackground(false);
    cardHolder->setAutoFillBackground(false);  // setWidget turned it on: the page shows through
    layout->addWidget(_productScroll, 1);

    // buildBody() makes new widgets on each call, so nothing in this column keeps state of its
    // own; what must survive a redraw, such as the expanded card, is a member of the screen.
    _body = new RedrawingContent([this](QVBoxLayout* col) { buildBody(col); });
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(_body);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll, 1);

    // Connected and first run at the very end, because refresh() touches the chips, the search
    // row, both scroll areas, the model and the body, and all of them must exist by then.
    connect(&_app, &AppState::changed, this, [this] { refresh(); });
    refresh();
}

void MenuScreen::paintEvent(QPaintEvent*)
{
    // The scroll areas and their viewports are transparent, so this fill is the background seen
    // behind the cards.
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void MenuScreen::selectTab(const QString& key)
{
    // Choosing a tab starts it afresh: the filter, the search and the expanded tech card are all
    // dropped, so returning to the products shows the full list.
    _tab = key;
    _categoryFilter.reset();
    _search.clear();
    _expanded.reset();
    // Without the block, clear() would emit textChanged and run a refresh of its own before the
    // one below. The handler that normally copies the text is silent here, which is why _search is
    // cleared by hand above.
    _searchField->blockSignals(true);
    _searchField->clear();
    _searchField->blockSignals(false);
    refresh();
}

void MenuScreen::add()
{
    // A product or tech card belongs to a category, so with none yet the button leads to creating
    // one first. The page switches to the categories before the editor opens, so the tab behind
    // the sheet already matches it.
    if ((_tab == QStringLiteral("items") || _tab == QStringLiteral("tech")) && _app.categories.isEmpty()) {
        _tab = QStringLiteral("cats");
        refresh();
        editCategory(std::nullopt);
        return;
    }
    // The last branch serves the workshops and would also catch any key added to kTabKeys without
    // a branch here.
    if (_tab == QStringLiteral("items"))
        showProductForm(this, _app);
    else if (_tab == QStringLiteral("tech"))
        showProductForm(this, _app, std::nullopt, true);
    else if (_tab == QStringLiteral("ing"))
        editIngredient(std::nullopt);
    else if (_tab == QStringLiteral("cats"))
        editCategory(std::nullopt);
    else
        addWorkshop();
}

void MenuScreen::refresh()
{
    // The chips are set from _tab on each refresh because add() can change the tab without a tap
    // on a chip.
    _tabs->setSelected(_tab);
    const bool items = _tab == QStringLiteral("items");
    // Exactly one of the two areas is visible at a time; both have stretch 1 in the page, so
    // showing both would split the height between them.
    _searchRow->setVisible(items);
    _productScroll->setVisible(items);
    _scroll->setVisible(!items);
    if (items) {
        // The button also shows the filter in force: a category named "Супы" reads "Супы ▾" in the
        // accent colour, and no filter reads "Категория ▾" in the muted one.
        _filterButton->setText((_categoryFilter ? _app.categoryById(*_categoryFilter).name : QStringLiteral("Категория"))
                               + QStringLiteral(" ▾"));
        _filterButton->setColor(AppTheme::color(_categoryFilter ? AppTheme::accentText : AppTheme::muted));
        QList<MenuProductModel::Row> rows;
        // The subtitles are worked out here, once per refresh, so that painting while scrolling
        // needs no category lookup.
        for (const Product& p : menu::filteredProducts(_app.products, _search, _categoryFilter))
            rows.append({p, menu::productSubtitle(p, _app.categoryById(p.categoryId).name)});
        // Must be read before the move below, after which the contents of `rows` can no longer be
        // relied on.
        const bool none = rows.isEmpty();
        _productModel->setRows(std::move(rows));
        _productList->setVisible(!none);
        _productEmpty->setVisible(none);
        if (none) {
            auto* l = _productEmpty->layout();
            // takeAt passes the item to the caller and leaves its widget alive, so both are
            // deleted. Without this loop each refresh of an empty list would add one more message
            // under the last.
            while (QLayoutItem* item = l->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            // Tells a search without results from an empty menu. The hint to add a first product
            // needs no products at all, no filter and a blank search; a search of spaces only
            // counts as blank.
            const bool nothingFound = !_app.products.isEmpty() || !_search.trimmed().isEmpty() || _categoryFilter;
            l->addWidget(nothingFound ? listCardEmpty(QStringLiteral("🔍"), QStringLiteral("Ничего не найдено"),
                                                      QStringLiteral("Измените запрос или фильтр категории"))
                                      : listCardEmpty(QStringLiteral("🍽️"), QStringLiteral("В меню пока пусто"),
                                                      QStringLiteral("Нажмите + сверху и добавьте первый товар")));
        }
        // The list does not scroll, so it needs its full height: 3 products give 3 × 62 = 186. The
        // product is taken in 64 bits and capped at Qt's largest widget size, which 270 601 rows
        // would be the first to exceed.
        _productList->setFixedHeight(int(std::min<qint64>(qint64(_productModel->rowCount()) * MenuProductDelegate::kRowHeight,
                                                          QWIDGETSIZE_MAX)));
    } else {
        _body->redraw();
    }
}

void MenuScreen::buildBody(QVBoxLayout* col)
{
    col->setContentsMargins(16, 0, 16, 16);
    col->setSpacing(10);
    // Every tab handled below puts its rows into this one card; the column around it gives the
    // margins and, on the workshops tab, room for the note under the card.
    auto* card = new ListCard;
    col->addWidget(card);
    if (_tab == QStringLiteral("tech")) {
        const QList<Product> dishes = menu::techCards(_app.products);
        for (const Product& p : dishes)
            card->addRow(techRow(p));
        if (dishes.isEmpty())
            card->addRow(listCardEmpty({}, {}, QStringLiteral("Тех. карт пока нет — добавьте по ＋ сверху")));
    } else if (_tab == QStringLiteral("ing")) {
        for (const Ingredient& ing : _app.ingredients)
            card->addRow(ingredientRow(ing));
        // The total row is added even when there are no ingredients, so this tab needs no message
        // for an empty list.
        auto* total = new QHBoxLayout;
        total->addWidget(label(QStringLiteral("ИТОГО НА СКЛАДЕ"), 11.5, 700, AppTheme::muted));
        total->addStretch(1);
        total->addWidget(label(sum(menu::stockTotal(_app.ingredients)), 14, 700, AppTheme::ink));
        card->addRow(padded(total, 12), AppTheme::color(AppTheme::tile));
    } else if (_tab == QStringLiteral("cats")) {
        for (const Category& c : _app.categories)
            card->addRow(categoryRow(c));
        if (_app.categories.isEmpty())
            card->addRow(listCardEmpty(
                {}, {}, QStringLiteral("Создайте первую категорию по ＋ сверху — например «Основные блюда»")));
    } else if (_tab == QStringLiteral("shops")) {
        // Workshops are passed by position, not by id, because the toggle in workshopRow() writes
        // back to the same place in _workshops.
        for (int i = 0; i < _workshops.size(); ++i)
            card->addRow(workshopRow(i));
        auto* note = label(QStringLiteral("Бегунок печатается на принтере цеха при отправке заказа"), 12, 400,
                           AppTheme::faint);
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        col->addWidget(note);
    }
    // Keeps the card at the top when its rows are shorter than the page.
    col->addStretch(1);
}

QWidget* MenuScreen::techRow(const Product& product)
{
    // Resolved once and used twice: for the yield in the subtitle and for the lines of the
    // expanded panel, so the two cannot disagree.
    const QList<menu::RecipeLine> lines = menu::recipeLines(product, _app.ingredients);
    const qint64 id = product.id;
    auto* row = new QWidget;
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new ProductThumb(product.imagePath.value_or(QString()), product.photo, 38, 11));
    auto* name = label(product.name, 14, 600, AppTheme::ink);
    // The yield is the sum of the netto amounts, not of the brutto: nettos of 120.5 and 30 give
    // 150.5.
    top->addWidget(column({name, label(QStringLiteral("Выход ") + qty(menu::yieldOf(lines)) + QStringLiteral(" г · ")
                                           + _app.categoryById(product.categoryId).name,
                                       12, 400, AppTheme::muted)}),
                   1);
    const qint64 markup = product.markup();
    auto* prices = label(groupNum(product.cost) + QStringLiteral(" → ") + groupNum(product.price), 13, 700, AppTheme::ink);
    prices->setAlignment(Qt::AlignRight);
    // A markup under 100 percent is set bold in the warning colour: 99 stands out, 100 does not.
    auto* markupLabel = label(menu::markupLabel(markup), 11.5,
                              markup < 100 ? 700 : 500, markup < 100 ? AppTheme::warning : AppTheme::faint);
    markupLabel->setAlignment(Qt::AlignRight);
    top->addWidget(column({prices, markupLabel}));
    top->addWidget(label(QStringLiteral("⋯"), 16, 600, AppTheme::faint));
    // Only this upper part opens the actions. The link and the panel are added outside it, so a
    // tap on them does not bring up the sheet.
    rowLayout->addWidget(tapRow(top, 10, product.name, [this, id] { openProductActions(id); }));

    // An empty _expanded equals no id, so at first no card is open. As it holds a single id,
    // opening one card closes the one before.
    const bool expanded = _expanded == id;
    auto* link = new TextButton(expanded ? QStringLiteral("Скрыть состав ⌄") : QStringLiteral("Состав ⌃"),
                                [this, id] {
                                    // Compares at the time of the tap, not with the value from
                                    // when the row was built. With card 5 open, a tap on card 7
                                    // stores 7, and a second tap on 7 clears it.
                                    _expanded = _expanded == id ? std::nullopt : std::optional<qint64>(id);
                                    _body->requestRedraw();
                                });
    auto* linkRow = new QHBoxLayout;
    // 64 is the row's padding of 14, the thumbnail's 38 and the spacing of 12, so the link starts
    // right under the product's name. Changing one of these means changing this too.
    linkRow->setContentsMargins(64, 0, 14, 8);
    linkRow->addWidget(link);
    linkRow->addStretch(1);
    rowLayout->addLayout(linkRow);

    if (expanded) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("recipePanel"));
        // The selector names the panel itself; a bare rule would also be inherited by the labels
        // inside and give each its own background.
        panel->setStyleSheet(QStringLiteral("#recipePanel { background: #F0EEE6; border-radius: 10px; }"));
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(12, 8, 12, 8);
        if (lines.isEmpty())
            panelLayout->addWidget(label(QStringLiteral("Состав тех. карты не заполнен."), 12.5, 400, AppTheme::muted));
        for (const menu::RecipeLine& line : lines) {
            auto* l = new QHBoxLayout;
            l->addWidget(label(line.name, 12.5, 400, AppTheme::ink), 1);
            auto* brutto = label(qty(line.brutto) + QStringLiteral(" г"), 12.5, 400, AppTheme::muted);
            // Each line is a separate layout, so only the fixed widths here and on the cost below
            // make the columns line up from one line to the next.
            brutto->setFixedWidth(62);
            brutto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->addWidget(brutto);
            auto* cost = label(sum(line.cost), 12.5, 600, AppTheme::ink);
            cost->setFixedWidth(78);
            cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->addWidget(cost);
            panelLayout->addLayout(l);
        }
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(14, 0, 14, 10);
        holder->addWidget(panel);
        rowLayout->addLayout(holder);
    }
    return row;
}

QWidget* MenuScreen::ingredientRow(const Ingredient& ing)
{
    // One test drives both the warning sign after the name and the red stock figure. It is strict:
    // a stock equal to the limit still counts as enough.
    const bool low = menu::isLow(ing);
    // The tap handler keeps the id and not the reference, because the ingredient list may have
    // changed by the time of the tap.
    const qint64 id = ing.id;
    auto* l = new QHBoxLayout;
    l->setSpacing(10);
    l->addWidget(column({label(ing.name + (low ? QStringLiteral(" ⚠️") : QString()), 14, 600, AppTheme::ink),
                         label(groupNum(ing.costPerUnit) + QStringLiteral(" сум/") + ing.unit, 12, 400, AppTheme::muted)}),
                 1);
    auto* stock = label(qty(ing.stock) + QStringLiteral(" ") + ing.unit, 14, 700, low ? AppTheme::danger : AppTheme::ink);
    stock->setAlignment(Qt::AlignRight);
    auto* value = label(groupNum(ing.stockValue()) + QStringLiteral(" сум"), 12, 400, AppTheme::muted);
    value->setAlignment(Qt::AlignRight);
    l->addWidget(column({stock, value}));
    l->addWidget(label(QStringLiteral("›"), 18, 400, AppTheme::faint));
    return tapRow(l, 11, ing.name, [this, id] { openIngredientActions(id); });
}

QWidget* MenuScreen::categoryRow(const Category& c)
{
    const qint64 id = c.id;
    auto* outer = new QVBoxLayout;
    outer->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* swatch = label(menu::categoryEmoji(c.name), 15, 400, AppTheme::ink);
    swatch->setFont(AppTheme::emojiFont(15));
    swatch->setAlignment(Qt::AlignCenter);
    swatch->setFixedSize(32, 32);
    // The stored number is read as 0xAARRGGBB, but its alpha is replaced at once: the tile uses
    // the category's colour at 16 percent for the fill and 55 percent for the border.
    QColor fill = QColor::fromRgba(QRgb(c.color));
    QColor border = fill;
    fill.setAlphaF(0.16);
    border.setAlphaF(0.55);
    // HexArgb is needed because the default form of name() leaves the alpha out, which would turn
    // both tints into the full colour.
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 9px;")
                              .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    top->addWidget(swatch);
    top->addWidget(label(c.name, 14, 600, c.hidden ? AppTheme::faint : AppTheme::ink));
    if (c.hidden)
        top->addWidget(StatusBadge::warning(QStringLiteral("скрыта · не на кассе")));
    top->addStretch(1);
    // Counts plain products and tech cards together, so the figure can be higher than what the
    // products tab shows for this category.
    top->addWidget(label(QString::number(menu::productCountIn(_app.products, id)) + QStringLiteral(" поз."), 12.5, 500,
                         AppTheme::muted));
    outer->addLayout(top);
    auto* actions = new QHBoxLayout;
    // 42 is the swatch's 32 plus the spacing of 10, which puts the actions under the category's
    // name.
    actions->setContentsMargins(42, 0, 0, 0);
    actions->setSpacing(14);
    actions->addWidget(new TextButton(QStringLiteral("Ред."), [this, id] { editCategory(id); }));
    // The state is fixed when the row is built, so the button does what its caption says: "Скрыть"
    // writes hidden = true however often it is tapped, instead of flipping whatever is stored.
    const bool hidden = c.hidden;
    actions->addWidget(new TextButton(hidden ? QStringLiteral("Показать") : QStringLiteral("Скрыть"),
                                      [this, id, hidden] {
                                          // The record is looked up again by id so that a name or
                                          // colour edited meanwhile is kept; only the hidden flag
                                          // changes, on a copy. The return right after saving
                                          // matters, as the save may change the very list this
                                          // loop walks.
                                          for (const Category& current : _app.categories) {
                                              if (current.id != id)
                                                  continue;
                                              Category changed = current;
                                              changed.hidden = !hidden;
                                              _app.saveCategory(changed);
                                              return;
                                          }
                                          // Reached only when no category has this id any more.
                                          showToast(this, QStringLiteral("Категория уже удалена"), ToastStyle::danger());
                                      },
                                      AppTheme::color(AppTheme::muted)));
    // The handler needs its own copy, since `c` refers to an entry of the app's list. The copy
    // only words the question; the removal itself goes by id.
    const Category category = c;
    actions->addWidget(new TextButton(QStringLiteral("Удалить"),
                                      [this, id, category] {
                                          QPointer<MenuScreen> self(this);
                                          showConfirmDialog(this, {.title = QStringLiteral("Удалить категорию?"),
                                                                   .text = menu::deleteCategoryText(category, _app.products),
                                                                   .confirmLabel = QStringLiteral("Удалить"),
                                                                   .destructive = true})
                                              .then([self, id](const QVariant& answer) {
                                                  // Anything but an explicit true, such as a dialog
                                                  // closed without an answer, leaves the category in
                                                  // place. The screen is checked first because it may
                                                  // have been closed while the question was open.
                                                  if (!self || answer != QVariant(true))
                                                      return;
                                                  self->_app.removeCategory(id);
                                                  showToast(self, QStringLiteral("Категория удалена"),
                                                            ToastStyle::danger(Icons::deleteOutline));
                                              });
                                      },
                                      AppTheme::color(AppTheme::danger)));
    actions->addStretch(1);
    outer->addLayout(actions);
    return padded(outer);
}

QWidget* MenuScreen::workshopRow(int index)
{
    // This reference is good only while the row is being built: adding a workshop can move the
    // list's elements, so the toggle below captures the index instead.
    const Workshop& w = _workshops.at(index);
    auto* l = new QHBoxLayout;
    l->addWidget(column({label(w.name, 14, 600, AppTheme::ink),
                         label(QStringLiteral("Печатать бегунки на цех"), 12, 400, AppTheme::muted)}),
                 1);
    auto* toggle = new PillToggle(w.tickets, [this, index](bool wanted) {
        // The index is checked against the list as it is at the time of the tap, not as it was
        // when the row was built.
        if (index < _workshops.size())
            _workshops[index].tickets = wanted;
        _app.notifyListeners();
    });
    toggle->setAccessibleName(w.name);
    l->addWidget(toggle);
    return padded(l);
}

void MenuScreen::editIngredient(std::optional<qint64> id)
{
    // No id opens the editor for a new ingredient, as add() does; an id opens it for that one.
    // editCategory() follows the same convention.
    showIngredientEditor(this, _app, id);
}

void MenuScreen::editCategory(std::optional<qint64> id)
{
    showCategoryEditor(this, _app, id);
}

void MenuScreen::addWorkshop()
{
    QPointer<MenuScreen> self(this);
    // A new workshop starts with its tickets on. It goes into the screen's own list, which emits
    // no signal, so the page has to be refreshed here.
    showWorkshopEditor(this, [self](const QString& name) {
        if (!self)
            return;
        self->_workshops.append({name, true});
        self->refresh();
    });
}

// A sheet of actions; each closes the sheet before it runs.
static void showActionSheet(QWidget* screen, const QString& title,
                            const QList<std::tuple<QString, bool, std::function<void()>>>& actions)
{
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (const auto& [text, danger, run] : actions) {
        auto* button = new SecondaryButton(text);
        button->setFullWidth(true);
        if (danger)
            button->setTextColor(AppTheme::color(AppTheme::danger));
        // The action is copied into the button, since the list passed in is usually a temporary
        // that is gone before the first tap. Closing first keeps a form or question opened by the
        // action from landing on top of this sheet.
        button->setOnTap([content, run] {
            ModalRoute::closeFrom(content);
            run();
        });
        l->addWidget(button);
    }
    showAppSheet(screen, title, content);
}

void MenuScreen::confirmDelete(const QString& title, const QString& text, std::function<void()> action)
{
    // The action runs only after an explicit true and while the screen still exists; the callers'
    // actions rely on this and use their own `self` without a second check.
    QPointer<MenuScreen> self(this);
    showConfirmDialog(this, {.title = title,
                             .text = text,
                             .confirmLabel = QStringLiteral("Удалить"),
                             .destructive = true})
        .then([self, action](const QVariant& answer) {
            if (self && answer == QVariant(true))
                action();
        });
}

void MenuScreen::openProductActions(qint64 productId)
{
    // Points into the app's list and is valid only until that list changes, so it is copied below
    // before any sheet opens.
    const Product* found = nullptr;
    for (const Product& p : _app.products)
        if (p.id == productId)
            found = &p;
    // The product may have been removed since the row was drawn; then nothing opens.
    if (!found)
        return;
    const Product product = *found;  // the record as tapped
    QPointer<MenuScreen> self(this);
    showActionSheet(
        this, product.photo + QStringLiteral(" ") + product.name,
        {{QStringLiteral("Редактировать"), false,
          [self, product] {
              // The last argument opens the tech-card variant of the form, as add() does on its
              // tab. Only the id is passed, not the copy taken at the tap.
              if (self)
                  showProductForm(self, self->_app, product.id, product.type == QStringLiteral("dish"));
          }},
         {QStringLiteral("Дублировать"), false,
          [self, product] {
              if (!self)
                  return;
              // The duplicate is made from the record as it was when the sheet opened, but its id
              // is asked for now, so it takes into account products added since.
              self->_app.addProduct(menu::duplicateOf(product, self->_app.newProductId()));
              showToast(self, QStringLiteral("Дубликат создан"));
          }},
         {QStringLiteral("Удалить"), true, [self, product] {
              if (!self)
                  return;
              self->confirmDelete(QStringLiteral("Удалить товар?"),
                                  QStringLiteral("«") + product.name + QStringLiteral("» будет удалён. Действие необратимо."),
                                  [self, id = product.id] {
                  // Removal goes by id, so it does not matter whether the record was edited while
                  // the question was open.
                  self->_app.removeProduct(id);
                  showToast(self, QStringLiteral("Товар удалён"), ToastStyle::danger(Icons::deleteOutline));
              });
          }}});
}

void MenuScreen::openIngredientActions(qint64 ingredientId)
{
    const Ingredient* found = menu::ingredientById(_app.ingredients, ingredientId);
    if (!found)
        return;
    // Copied for the same reason as in openProductActions(): the pointer would not outlast a
    // change of the list.
    const Ingredient ing = *found;
    QPointer<MenuScreen> self(this);
    showActionSheet(this, ing.name,
                    {{QStringLiteral("Редактировать"), false,
                      [self, id = ing.id] {
                          if (self)
                              self->editIngredient(id);
                      }},
                     {QStringLiteral("Удалить"), true, [self, ing] {
                          if (!self)
                              return;
                          // The text is built from the products as they are at this tap, so it
                          // names the tech cards that use the ingredient now, not when the sheet
                          // was opened.
                          self->confirmDelete(QStringLiteral("Удалить ингредиент?"),
                                              menu::deleteIngredientText(ing, self->_app.products), [self, id = ing.id] {
                              self->_app.removeIngredient(id);
                              showToast(self, QStringLiteral("Ингредиент удалён"),
                                        ToastStyle::danger(Icons::deleteOutline));
                          });
                      }}});
}

void MenuScreen::openNotifications()
{
    // At most one notice is shown, for the first ingredient in list order that is below its limit,
    // however many others are low. It is worked out afresh each time the sheet opens.
    const auto notice = menu::firstLowStockNotice(_app.ingredients);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    if (!notice) {
        auto* none = label(QStringLiteral("Новых уведомлений нет"), 13, 400, AppTheme::muted);
        none->setAlignment(Qt::AlignCenter);
        l->addWidget(none);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* tile = label(QStringLiteral("⚠️"), 16, 400, AppTheme::ink);
        tile->setFont(AppTheme::emojiFont(16));
        tile->setAlignment(Qt::AlignCenter);
        tile->setFixedSize(36, 36);
        tile->setStyleSheet(QStringLiteral("background: #F8EFDF; border-radius: 10px;"));
        row->addWidget(tile);
        auto* text = label(notice->text, 12, 400, AppTheme::muted);
        // The notice can be longer than the row, so it wraps beside the tile instead of being cut.
        text->setWordWrap(true);
        row->addWidget(column({label(notice->title, 14, 600, AppTheme::ink), text}), 1);
        row->addWidget(label(QStringLiteral("12 мин"), 11.5, 400, AppTheme::faint), 0, Qt::AlignTop);
        auto* card = new ListCard;
        card->addRow(padded(row));
        l->addWidget(card);
    }
    showAppSheet(this, QStringLiteral("Уведомления"), content);
}

void MenuScreen::pickCategoryFilter()
{
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    auto* card = new ListCard;
    QPointer<MenuScreen> self(this);
    // Captures by reference, which is fine only because it is called within this function; the tap
    // handler it creates outlives the function and therefore captures by value.
    auto addChoice = [&](const QString& name, std::optional<qint64> id) {
        // Two empty optionals are equal, so "Все категории" gets the check mark when no filter is
        // set, with no special case for it.
        const bool current = _categoryFilter == id;
        auto* row = new QHBoxLayout;
        row->addWidget(label(name, 14, current ? 700 : 400, AppTheme::ink), 1);
        if (current)
            row->addWidget(label(QStringLiteral("✓"), 14, 700, AppTheme::accentText));
        card->addRow(tapRow(row, 11, name, [self, content, id] {
            // The sheet closes even if the screen is gone; only the filter change needs the
            // screen.
            ModalRoute::closeFrom(content);
            if (!self)
                return;
            self->_categoryFilter = id;
            // The filter belongs to the screen and not to AppState, so no changed signal follows
            // and the list has to be refreshed directly.
            self->refresh();
        }));
    };
    addChoice(QStringLiteral("Все категории"), std::nullopt);
    // Hidden categories are offered as well, so their products can still be found here.
    for (const Category& c : _app.categories)
        addChoice(c.name, c.id);
    l->addWidget(card);
    showAppSheet(this, QStringLiteral("Категория"), content);
}
