#pragma once

// The finance screen: transactions, accounts, cash-shift history, profit and loss, finance
// categories, cash flow and salary, one tab at a time under a row of chips. The tab, the filters
// and what the categories tab changes live while the screen is open; the figures follow every
// change of the state.

#include "app/screens/finance/finance_categories.h"
#include "app/widgets/queued_redraw.h"

#include <QWidget>

class AppState;
class ChipRow;
class QScrollArea;
class QVBoxLayout;
class RedrawingContent;
class TransactionsTab;

class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceScreen(AppState& app, QWidget* parent = nullptr);

    int tab() const { return _tab; }
    void setTab(int tab);
    TransactionsTab* transactionsTab() const { return _transactions; }
    // The scrolling body of every other tab.
    RedrawingContent* body() const { return _body; }
    const finance::CategoryBoard& categoryBoard() const { return _categories; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(QVBoxLayout* column);
    void refresh();

    AppState& _app;
    int _tab = 0;
    finance::CategoryBoard _categories;
    ChipRow* _chips;
    TransactionsTab* _transactions;
    QScrollArea* _scroll;
    RedrawingContent* _body;
    QueuedRedraw _refresh{this, [this] { refresh(); }};
};
