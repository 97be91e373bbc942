/*
 * Shows the totals, filters and actions above a painted list of transactions, all derived from
 * AppState by refresh(). A filter choice goes through its setter, which stores the value and calls
 * refresh(); that builds the upper block anew but keeps the list widget and only gives it new
 * content. The two actions open sheets over the tab: one holds the form for a new transaction, the
 * other a notice about statement import.
 */
#include "app/screens/finance/transactions_tab.h"

#include "app/screens/finance/finance_figures.h"
#include "app/screens/finance/finance_widgets.h"
#include "app/screens/finance/transaction_list.h"
#include "app/screens/finance/transaction_sheet.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr Icons::Icon kUploadIcon = 0xe2c6;
constexpr Icons::Icon kWalletIcon = 0xe850;

// A compact filter: each option shown by its label; a choice passes its option on.
QWidget* filterDropdown(const QStringList& options, const QString& value, const QString& allLabel,
                        std::function<void(const QString&)> onChanged, const QString& name)
{
    // The labels keep the positions of the options, which is how a label is turned back into its
    // option. The list must not be empty, as labels[0] is written next.
    QStringList labels = options;
    labels[0] = allLabel;  // options start with "all"
    // A value missing from the options has index -1, and value() then returns the value itself as
    // the text to show.
    auto* box = new Dropdown(labels, labels.value(options.indexOf(value), value),
                             [options, labels, onChanged = std::move(onChanged)](const QString& label) {
                                 // Maps by position: "Все категории" is at 0 and gives options[0],
                                 // not its own text. An unknown label gives kAll. Both lists are
                                 // captured by value because the callback outlives this function.
                                 onChanged(options.value(labels.indexOf(label), finance::kAll));
                             },
                             38);
    box->setObjectName(name);
    return box;
}

QWidget* outlinedAction(const QString& caption, std::function<void()> onTap, const QString& name)
{
    auto* button = new SecondaryButton(caption, std::move(onTap));
    button->setFixedHeight(42);
    button->setObjectName(name);
    return button;
}

}  // namespace

TransactionsTab::TransactionsTab(AppState& app, QWidget* parent)
    : QWidget(parent), _app(app), _categoryFilter(finance::kAll), _accountFilter(finance::kAll)
{
    setObjectName(QStringLiteral("transactionsTab"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(16, 0, 16, 0);
    _layout->setSpacing(10);
    // Created once and before refresh(), which fills it. The stretch of 1 gives it the height that
    // the upper block leaves.
    _list = new TransactionListView;
    _layout->addWidget(_list, 1);
    refresh();
}

// The value need not be checked here: refresh() passes it through effectiveFilter against the
// current options.
void TransactionsTab::setCategoryFilter(const QString& value)
{
    _categoryFilter = value;
    refresh();
}

void TransactionsTab::setAccountFilter(const QString& value)
{
    _accountFilter = value;
    refresh();
}

void TransactionsTab::refresh()
{
    // Taken over the whole list before any filter, so choosing a category narrows the rows but
    // leaves both cards and the net total as they are.
    const finance::TxTotals totals = finance::transactionTotals(_app.transactions);
    const QStringList categories = finance::categoryOptions(_app.financeCategories);
    const QStringList accounts = finance::accountOptions(_app.accounts);
    // A value no longer offered (an account renamed elsewhere) lets everything through again.
    _categoryFilter = finance::effectiveFilter(_categoryFilter, categories);
    _accountFilter = finance::effectiveFilter(_accountFilter, accounts);

    // A choice in a dropdown of this very block can lead here, so deleting it at once would
    // destroy the control whose callback is still running. Hiding it takes it out of the layout's
    // sizing meanwhile, so the old and new blocks never show together.
    if (_top) {
        _top->hide();
        _top->deleteLater();
    }
    _top = new QWidget;
    auto* column = new QVBoxLayout(_top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(finance::equalRow(
        {finance::summaryCard(QStringLiteral("Доход"), QStringLiteral("+") + groupNum(totals.income),
                              AppTheme::color(AppTheme::success), QStringLiteral("incomeTotal")),
         finance::summaryCard(QStringLiteral("Расход"), finance::outflowTotal(totals.expense),
                              AppTheme::color(AppTheme::danger), QStringLiteral("expenseTotal"))}));
    // The filter callbacks hold the tab weakly: a choice that arrives after the tab is gone does
    // nothing.
    QPointer<TransactionsTab> self(this);
    column->addWidget(finance::equalRow(
        {filterDropdown(categories, _categoryFilter, QStringLiteral("Все категории"),
                        [self](const QString& v) {
                            if (self)
                                self->setCategoryFilter(v);
                        },
                        QStringLiteral("categoryFilter")),
         filterDropdown(accounts, _accountFilter, QStringLiteral("Все счета"),
                        [self](const QString& v) {
                            if (self)
                                self->setAccountFilter(v);
                        },
                        QStringLiteral("accountFilter"))}));
    auto* add = new PrimaryButton(QStringLiteral("＋ Транзакция"), [this] { openAddTransaction(); });
    add->setObjectName(QStringLiteral("addTransaction"));
    add->setFixedHeight(42);
    column->addWidget(finance::equalRow(
        {outlinedAction(QStringLiteral("Импорт с AI ✨"), [this] { openStatementImport(); }, QStringLiteral("statementImport")),
         add}));
    // Index 0 keeps the block above the list, also while the hidden old one still waits for
    // deletion. The layout makes the tab its parent.
    _layout->insertWidget(0, _top);

    const QList<finance::TxListRow> rows =
        finance::transactionRows(_app.transactions, _categoryFilter, _accountFilter, _app.now().date());
    // Each transaction row refers to its transaction by index, so the list gets the complete,
    // unfiltered transactions the rows were built from. Passing a filtered copy would make the
    // rows point at the wrong entries.
    _list->setContent(_app.transactions, rows, totals.net());
}

void TransactionsTab::openAddTransaction()
{
    // One empty list is enough to stop: the form takes its default account and category from the
    // first entries, and these would be empty strings.
    if (_app.accounts.isEmpty() || _app.financeCategories.isEmpty()) {
        showToast(this, QStringLiteral("Счета ещё не загружены — попробуйте позже"), ToastStyle::warning(kWalletIcon));
        return;
    }
    // The sheet gets the state but not the tab, so a booked transaction appears here when
    // refresh() next runs.
    showAppSheet(this, QStringLiteral("Добавить транзакцию"), new TransactionSheet(_app));
}

void TransactionsTab::openStatementImport()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Says what the button really does: it reads no file and books nothing.
    auto* text = new AppLabel(QStringLiteral("Импорт банковской выписки на этой кассе пока недоступен: файл не загружается, "
                                             "транзакции не создаются. Добавляйте их кнопкой «＋ Транзакция»."),
                              AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}));
    text->setWordWrap(true);
    column->addWidget(text);
    QPointer<TransactionsTab> self(this);
    // Created without an action because its callback needs the button's own pointer, which exists
    // only after this line; setOnTap adds it below.
    auto* upload = new PrimaryButton(QStringLiteral("Загрузить выписку"));
    upload->setObjectName(QStringLiteral("uploadStatement"));
    upload->setIconCode(kUploadIcon);
    upload->setFullWidth(true);
    // No statement reader exists on a register: nothing is read or booked, and the user is told so.
    upload->setOnTap([self, upload] {
        // Closes the sheet that holds the button first, so the toast goes over the tab and not
        // over the closing sheet, provided the tab still exists.
        ModalRoute::closeFrom(upload);
        if (self)
            showToast(self, QStringLiteral("Импорт банковской выписки на этой кассе недоступен"),
                      ToastStyle::neutral(Icons::info));
    });
    column->addWidget(upload);
    showAppSheet(this, QStringLiteral("Импорт с AI ✨"), content);
}
