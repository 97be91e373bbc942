/*
 * Shows the stock page: a title bar, a row of tab chips with an add button, and below them a
 * scrolled body for the chosen tab. The chip row and title are made once, while the body is
 * rebuilt through _buildBody whenever a tab or filter is picked or the app state reports a change.
 * What must survive a rebuild is therefore kept in members: the tab, the filter, the scroll offset
 * and the goods added on this page. The add button looks at the same tab key to decide which form
 * to open.
 */
#include "app/screens/sklad/sklad_screen.h"

#include "app/screens/sklad/inventory_form.h"
#include "app/screens/sklad/sklad_lists.h"
#include "app/screens/sklad/sklad_parts.h"
#include "app/screens/sklad/stock_forms.h"
#include "app/screens/sklad/supply_form.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keys and labels are matched by position, so "wo" at index 2 goes with "Списания"; insert or move
// entries in both lists together. The keys are compared again in _buildBody and _add, where a key
// without a branch of its own falls through to the balance.
const QStringList kTabKeys{QStringLiteral("balance"), QStringLiteral("supplies"), QStringLiteral("wo"),
                           QStringLiteral("proc"),    QStringLiteral("inv"),      QStringLiteral("sup")};
const QStringList kTabLabels{QStringLiteral("Остатки"),     QStringLiteral("Поставки"),       QStringLiteral("Списания"),
                             QStringLiteral("Переработки"), QStringLiteral("Инвентаризации"), QStringLiteral("Поставщики")};
// Matched with the labels by position. These keys are handed to filteredUnits as they are, and
// _openNotifications passes "low" itself, so renaming one here alone would break that link.
const QStringList kFilterKeys{QStringLiteral("all"), QStringLiteral("ing"), QStringLiteral("prod"), QStringLiteral("low")};
const QStringList kFilterLabels{QStringLiteral("Все"), QStringLiteral("Ингредиенты"), QStringLiteral("Товары"),
                                QStringLiteral("\u26A0 Ниже лимита")};

// The white card of the balance header and its bell.
QWidget* whiteBox(QWidget* content, const QMargins& padding)
{
    auto* card = new AppCard(content, padding);
    return card;
}

class Bell : public QAbstractButton {
public:
    explicit Bell(std::function<void()> onTap)
    {
        setAccessibleName(QStringLiteral("Уведомления"));
        setFixedSize(38, 38);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::color(AppTheme::line), 1));
        p.setBrush(Qt::white);
        // A 1 px pen is centred on its path, so half a pixel is taken off each side: the outline
        // runs from 0.5 to 37.5 and stays whole inside the 38 px button.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(AppTheme::sansFont(16));
        p.setPen(AppTheme::color(AppTheme::muted));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("🔔"));
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(AppTheme::color(AppTheme::danger));
        // The dot is 7 px wide and ends 9 px from the right edge: 38 - 9 - 7 puts its left side at
        // 22. The white pen draws a ring that parts it from the bell.
        p.drawEllipse(QRectF(width() - 9 - 7, 8, 7, 7));
    }
};

class AddSquare : public QAbstractButton {
public:
    explicit AddSquare(std::function<void()> onTap)
    {
        setAccessibleName(QStringLiteral("＋"));
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::color(AppTheme::accent));
        // With no pen there is no outline to keep inside, so the fill may use the full rectangle.
        p.drawRoundedRect(rect(), 10, 10);
        p.setFont(AppTheme::sansFont(19));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("＋"));
    }
};

}  // namespace

SkladScreen::SkladScreen(AppState& app, QWidget* parent) : QWidget(parent), _app(app)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new PageTitleBar(QStringLiteral("Склад"), {.centredTitle = false, .height = 48});
    title->addTrailing(new Bell([this] { _openNotifications(); }));
    column->addWidget(title);

    auto* tabLine = new QWidget;
    auto* tabLayout = new QHBoxLayout(tabLine);
    tabLayout->setContentsMargins(16, 4, 16, 6);
    tabLayout->setSpacing(8);
    _tabs = new ChipRow({.labels = kTabLabels, .keys = kTabKeys, .selected = _tab,
                         .onPick = [this](const QString& key) { _selectTab(key); }},
                        ChipLook{.height = 34, .horizontalPadding = 13, .fontSize = 12.5});
    tabLayout->addWidget(_tabs, 1);
    tabLayout->addWidget(new AddSquare([this] { _add(); }));
    column->addWidget(tabLine);

    // The builder runs anew for each redraw and must take everything from members. Following the
    // state's signal covers later changes only, so the first content needs the explicit redraw()
    // below.
    _body = new RedrawingContent([this](QVBoxLayout* body) { _buildBody(body); });
    _body->follow(&_app, &AppState::changed);
    column->addWidget(_body, 1);
    _body->redraw();
}

// The chips live outside the rebuilt body, so their selection has to be moved by hand. The offset
// is cleared before the redraw is requested, or the new tab would open at the place reached in the
// old one.
void SkladScreen::_selectTab(const QString& key)
{
    _tab = key;
    _tabs->setSelected(key);
    _scroll = 0;
    _body->requestRedraw();
}

// Makes the content for the current tab and wraps it in a new scroll area, which takes ownership
// of it. The balance is the fallback, so content gets a widget for any key.
void SkladScreen::_buildBody(QVBoxLayout* column)
{
    QWidget* content = nullptr;
    if (_tab == QStringLiteral("supplies"))
        content = suppliesTab(_app);
    else if (_tab == QStringLiteral("wo"))
        content = writeOffsTab(_app);
    else if (_tab == QStringLiteral("proc"))
        content = processingsTab(_app);
    else if (_tab == QStringLiteral("inv"))
        content = inventoriesTab(_app, this);
    else if (_tab == QStringLiteral("sup"))
        content = suppliersTab(_app, this);
    else
        content = _balance();
    content->setObjectName(QStringLiteral("tab_") + _tab);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Without a horizontal bar, anything wider than the viewport would be cut off, which is why
    // long texts in the rows have to be able to shrink.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // A redraw on every change of the state keeps the place in the list.
    const int keep = _scroll;
    QPointer<QScrollArea> guard = scroll;
    // A scroll bar limits setValue to its range, and that range is not known until the new content
    // is laid out, so the restore waits for the event loop. The offset is copied because _scroll
    // may be overwritten before then. With 420 kept and a list that now ends at 300, the bar stops
    // at 300.
    QTimer::singleShot(0, scroll, [guard, keep] {
        if (guard)
            guard->verticalScrollBar()->setValue(keep);
    });
    // Records the user's scrolling and also the restore above, so in that example _scroll becomes
    // 300. The next rebuild starts from this value.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { _scroll = value; });
}

// One list of units feeds the total, the low-stock warning and the rows, so they agree with each
// other. The total and the warning use all units; the filter narrows only the rows.
QWidget* SkladScreen::_balance()
{
    const QList<StockUnit> units = stockUnits(_app.ingredients, _goods);
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);

    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    headerColumn->addWidget(new AppLabel(QStringLiteral("Стоимость склада"),
                                         AppTheme::sans({.size = 13, .weight = 500, .color = AppTheme::color(AppTheme::muted)})));
    auto* total = new AppLabel(groupNum(stockWorth(units)), AppTheme::serif(700, 27));
    total->setObjectName(QStringLiteral("stockWorth"));
    auto* currency = new AppLabel(QStringLiteral(" сум"), AppTheme::serif(400, 15, AppTheme::color(AppTheme::faint)));
    // No spacing, because the currency text brings its own leading space; the null entry at the
    // end keeps both labels on the left.
    auto* totalLine = hLine({total, currency, nullptr}, 0);
    // The cast relies on hLine giving its widget a QHBoxLayout. Bottom alignment lets the 15 and
    // 27 size texts share a lower edge.
    static_cast<QHBoxLayout*>(totalLine->layout())->setAlignment(currency, Qt::AlignBottom);
    static_cast<QHBoxLayout*>(totalLine->layout())->setAlignment(total, Qt::AlignBottom);
    headerColumn->addWidget(totalLine);
    column->addWidget(whiteBox(header, QMargins(16, 15, 16, 15)));

    const int low = lowCount(units);
    if (low > 0) {
        column->addSpacing(10);
        auto* warning = new QWidget;
        warning->setObjectName(QStringLiteral("lowWarning"));
        // A plain QWidget needs this attribute to paint the border and rounded background of its
        // style sheet. The #lowWarning selector keeps that style from spreading to the labels
        // inside.
        warning->setAttribute(Qt::WA_StyledBackground);
        warning->setStyleSheet(QStringLiteral("#lowWarning{background:#F8EFDF;border:1px solid #EFE0C4;border-radius:10px;}"));
        auto* line = new QHBoxLayout(warning);
        line->setContentsMargins(11, 8, 11, 8);
        line->setSpacing(8);
        line->addWidget(new AppLabel(QStringLiteral("⚠️"), AppTheme::sans({.size = 13})));
        auto* text = new AppLabel(lowWarningText(low), AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}));
        text->setObjectName(QStringLiteral("lowWarningText"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addWidget(warning);
    }

    column->addSpacing(10);
    column->addWidget(new ChipRow({.labels = kFilterLabels, .keys = kFilterKeys, .selected = _filter,
                                   .onPick = [this](const QString& key) {
                                       // No setSelected is needed here, unlike in _selectTab:
                                       // these chips belong to the body and are made again with
                                       // the new filter. The offset is left as it is, so the page
                                       // stays where it was unless the shorter list no longer
                                       // reaches that far.
                                       _filter = key;
                                       _body->requestRedraw();
                                   }},
                                  ChipLook{.height = 30, .horizontalPadding = 12, .fontSize = 12}));
    column->addSpacing(10);

    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("balanceCard"));
    const QList<StockUnit> shown = filteredUnits(units, _filter);
    for (const StockUnit& unit : shown)
        card->addRow(_balanceRow(unit));
    if (shown.isEmpty())
        card->addRow(listCardEmpty(QStringLiteral("✅"), QStringLiteral("Здесь пусто"),
                                   QStringLiteral("По выбранному фильтру позиций нет")));
    column->addWidget(card);
    column->addStretch(1);
    return host;
}

QWidget* SkladScreen::_balanceRow(const StockUnit& unit)
{
    // The unit is copied because the list it comes from is local to _balance and is gone before a
    // tap can happen. The detail sheet thus shows the figures the row was built with.
    auto* row = new TapRow([this, unit] { _stockDetail(unit); });
    row->setAccessibleName(unit.name);
    row->row()->setContentsMargins(13, 11, 13, 11);
    row->row()->setSpacing(0);
    row->row()->addWidget(emojiTile(unit.emoji, 34, 16, AppTheme::tile, 10));
    row->row()->addSpacing(10);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(1);
    auto* name = new AppLabel(unit.name, AppTheme::sans({.size = 13.5, .weight = 600}));
    name->setMinimumWidth(20);
    middle->addWidget(name);
    middle->addWidget(new AppLabel(unit.kindLabel() + QStringLiteral(" · лимит ") + qty(unit.limit) + QLatin1Char(' ') + unit.unit,
                                   AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::faint)})));
    row->row()->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(1);
    auto* quantity = new AppLabel(qty(unit.quantity) + QLatin1Char(' ') + unit.unit,
                                  AppTheme::sans({.size = 13, .weight = 700,
                                                  .color = AppTheme::color(unit.isLow() ? AppTheme::danger : AppTheme::ink)}));
    quantity->setObjectName(QStringLiteral("quantity"));
    quantity->setAlignment(Qt::AlignRight);
    right->addWidget(quantity);
    auto* worth = new AppLabel(groupNum(unit.value()) + QStringLiteral(" сум"),
                               AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::faint)}));
    worth->setObjectName(QStringLiteral("worth"));
    worth->setAlignment(Qt::AlignRight);
    right->addWidget(worth);
    row->row()->addLayout(right);
    row->row()->addSpacing(8);
    row->row()->addWidget(new AppLabel(QStringLiteral("›"), AppTheme::sans({.size = 16, .color = AppTheme::color(AppTheme::faint)})));
    return row;
}

// Shows a snapshot: the figures become text here, and a sheet left open does not follow the stock.
// The quantity turns to the danger colour by the same isLow test as in the row.
void SkladScreen::_stockDetail(const StockUnit& unit)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("stockDetail"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(new AppLabel(unit.kindLabel(), AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::faint)})));
    column->addSpacing(12);
    column->addWidget(hLine({statTile(QStringLiteral("Остаток"), qty(unit.quantity) + QLatin1Char(' ') + unit.unit,
                                      unit.isLow() ? AppTheme::danger : AppTheme::ink),
                             statTile(QStringLiteral("Лимит"), qty(unit.limit) + QLatin1Char(' ') + unit.unit)}));
    column->addSpacing(10);
    column->addWidget(hLine({statTile(QStringLiteral("Цена за ед."), groupNum(unit.cost) + QStringLiteral(" сум")),
                             statTile(QStringLiteral("Стоимость"), sum(unit.value()))}));
    showAppSheet(this, unit.name, body);
}

// Works out the low units afresh on each opening, from the same data as the balance, so nothing
// has to be stored between openings.
void SkladScreen::_openNotifications()
{
    const QList<StockUnit> low = filteredUnits(stockUnits(_app.ingredients, _goods), QStringLiteral("low"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("notifications"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    if (!low.isEmpty()) {
        // Only the first low unit is told; the balance shows them all.
        const StockUnit& first = low.first();
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new AppLabel(first.name + QStringLiteral(" ниже лимита"), AppTheme::sans({.size = 13.5, .weight = 600})));
        auto* detail = new AppLabel(QStringLiteral("Осталось ") + qty(first.quantity) + QLatin1Char(' ') + first.unit
                                        + QStringLiteral(" при лимите ") + qty(first.limit) + QLatin1Char(' ') + first.unit,
                                    AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted), .height = 1.3}));
        detail->setWordWrap(true);
        texts->addWidget(detail);
        auto* line = new QHBoxLayout;
        line->setSpacing(11);
        line->addWidget(emojiTile(QStringLiteral("⚠️"), 36, 17, AppTheme::warningBg, 10), 0, Qt::AlignTop);
        line->addLayout(texts, 1);
        line->addWidget(new AppLabel(QStringLiteral("12 мин"), AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::faint)})),
                        0, Qt::AlignTop);
        column->addLayout(line);
    } else {
        auto* none = new AppLabel(QStringLiteral("Новых уведомлений нет"),
                                  AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 20, 0, 20);
        column->addWidget(none);
    }
    showAppSheet(this, QStringLiteral("Уведомления"), body);
}

void SkladScreen::_addStockSheet()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("addChooser"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    QPointer<SkladScreen> self = this;
    // Each row closes the chooser first, then opens its form over the page.
    const auto then = [body, self](std::function<void(SkladScreen*)> open) {
        return [body, self, open = std::move(open)] {
            ModalRoute::closeFrom(body);
            if (self)
                open(self);
        };
    };
    // Goods are kept in this page's own _goods and not in the app state, so the state's signal
    // does not announce them and the redraw has to be asked for here. The form may report back
    // after the page is gone; the item is then dropped.
    const auto addGoods = [self](const LocalGoods& goods) {
        if (self) {
            self->_goods.append(goods);
            self->_body->requestRedraw();
        }
    };
    column->addWidget(actionRow(QStringLiteral("🧺"), QStringLiteral("Ингредиент"), QStringLiteral("Сырьё для тех. карт — рис, мясо, овощи…"),
                                then([addGoods](SkladScreen* s) { showNewItemForm(s, s->_app, false, addGoods); })));
    column->addWidget(actionRow(QStringLiteral("📦"), QStringLiteral("Товар"), QStringLiteral("Готовый товар для продажи — напитки, лепёшка…"),
                                then([addGoods](SkladScreen* s) { showNewItemForm(s, s->_app, true, addGoods); })));
    column->addWidget(actionRow(QStringLiteral("🚚"), QStringLiteral("Поставка"), QStringLiteral("Приход от поставщика — пополнит остатки"),
                                then([](SkladScreen* s) { showSupplyForm(s, s->_app); })));
    column->addWidget(actionRow(QStringLiteral("🏬"), QStringLiteral("Новый склад"), QStringLiteral("Отдельное место хранения"),
                                then([](SkladScreen* s) { showNewStorageForm(s, s->_app); })));
    showAppSheet(this, QStringLiteral("Добавить"), body);
}

// The tab keys must be the same as in _buildBody, so that the form matches the list on screen. The
// balance has no form of its own and opens the chooser instead.
void SkladScreen::_add()
{
    if (_tab == QStringLiteral("supplies"))
        showSupplyForm(this, _app);
    else if (_tab == QStringLiteral("wo"))
        showWriteOffForm(this, _app);
    else if (_tab == QStringLiteral("proc"))
        showProcessingForm(this, _app);
    else if (_tab == QStringLiteral("inv"))
        showInventoryForm(this, _app);
    else if (_tab == QStringLiteral("sup"))
        showSupplierForm(this, _app);
    else
        _addStockSheet();
}
