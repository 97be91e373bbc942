#pragma once

// The transactions tab of the finance screen: income and expense totals, the category and account
// filters, the statement-import and add-transaction actions, and the transactions grouped by day
// in a painted list. Its filters live while the screen is open.

#include <QString>
#include <QWidget>

class AppState;
class QVBoxLayout;
class TransactionListView;

class TransactionsTab : public QWidget {
    Q_OBJECT
public:
    explicit TransactionsTab(AppState& app, QWidget* parent = nullptr);

    // Reads the state again: totals, filter options and the list.
    void refresh();

    QString categoryFilter() const { return _categoryFilter; }
    QString accountFilter() const { return _accountFilter; }
    void setCategoryFilter(const QString& value);
    void setAccountFilter(const QString& value);
    TransactionListView* list() const { return _list; }

    // "＋ Транзакция" and "Импорт с AI ✨".
    void openAddTransaction();
    void openStatementImport();

private:
    AppState& _app;
    QString _categoryFilter;
    QString _accountFilter;
    QWidget* _top = nullptr;
    QVBoxLayout* _layout = nullptr;
    TransactionListView* _list = nullptr;
};
