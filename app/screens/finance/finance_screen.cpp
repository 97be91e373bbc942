/*
 * Builds the finance screen once and then switches between two bodies under the chips: the lasting
 * transactions tab and a scrolling column that build fills for any other tab. A tapped chip calls
 * setTab, which stores the tab, shows the matching body and calls refresh. Changes of AppState and
 * of the category board come to refresh through _refresh instead. Both refresh and build read
 * _tab, so it has to be set before either runs.
 */
#include "app/screens/finance/finance_screen.h"

#include "app/screens/finance/finance_figures.h"
#include "app/screens/finance/finance_tabs.h"
#include "app/screens/finance/transactions_tab.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/chips.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/redrawing_content.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

FinanceScreen::FinanceScreen(AppState& app, QWidget* parent) : QWidget(parent), _app(app)
{
    setObjectName(QStringLiteral("financeScreen"));
    // The chip row and the tab bodies scroll over the page colour, not the style's grey.
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new PageTitleBar(QStringLiteral("Финансы"), {.backLabel = QStringLiteral("Ещё")}));

    ChipChoice choice;
    choice.labels = finance::tabLabels();
    // The keys are positions as text, which onPick turns back into numbers. The order of tabLabels
    // must therefore match the cases in build: "P&L" is at position 3 and is built by case 3.
    for (int i = 0; i < choice.labels.size(); ++i)
        choice.keys.append(QString::number(i));
    choice.selected = QStringLiteral("0");
    choice.onPick = [this](const QString& key) { setTab(key.toInt()); };
    _chips = new ChipRow(choice);
    _chips->setObjectName(QStringLiteral("financeTabs"));
    auto* chipsBox = new QWidget;
    auto* chipsLayout = new QVBoxLayout(chipsBox);
    chipsLayout->setContentsMargins(16, 8, 16, 12);
    chipsLayout->addWidget(_chips);
    page->addWidget(chipsBox);

    // The transactions keep their widgets and list between changes (a long list keeps its place);
    // the other tabs are built again from the state.
    _transactions = new TransactionsTab(_app);
    page->addWidget(_transactions, 1);

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _body = new RedrawingContent([this](QVBoxLayout* column) { build(column); });
    _body->setObjectName(QStringLiteral("financeBody"));
    _scroll->setWidget(_body);
    // Both bodies have stretch 1, but setTab shows one at a time, so the visible one gets all the
    // height left under the chips.
    page->addWidget(_scroll, 1);

    _refresh.follow(&_app, &AppState::changed);
    // This comes last because setTab uses the chips and both bodies. It also hides the scroll area
    // and fills the first tab.
    setTab(0);
}

void FinanceScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void FinanceScreen::setTab(int tab)
{
    _tab = tab;
    _chips->setSelected(QString::number(tab));
    _transactions->setVisible(tab == 0);
    _scroll->setVisible(tab != 0);
    refresh();
}

void FinanceScreen::refresh()
{
    // Only the tab on view follows the state; another one is read again when it is chosen.
    if (_tab == 0)
        _transactions->refresh();
    else
        _body->redraw();
}

void FinanceScreen::build(QVBoxLayout* column)
{
    column->setContentsMargins(16, 0, 16, 24);
    column->setSpacing(10);
    switch (_tab) {
    case 1:
        finance::buildAccountsTab(_app, column);
        break;
    case 2:
        finance::buildShiftsTab(_app, column);
        break;
    case 3:
        finance::buildPnlTab(_app, column);
        break;
    case 4:
        // The board is a member of the screen, so switch positions outlast each rebuilt column. It
        // is not part of AppState, so the callback has to ask for the redraw itself.
        finance::buildCategoriesTab(_app, _categories, this, column, [this] { _refresh.request(); });
        break;
    case 5:
        finance::buildCashFlowTab(_app, column);
        break;
    case 6:
        finance::buildSalaryTab(_app, column);
        break;
    default:
        break;
    }
    // The stretch takes the spare height, which keeps the content of a short tab at the top.
    column->addStretch(1);
}
