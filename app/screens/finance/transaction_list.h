#pragma once

// The transactions of the finance screen as a list model and a view that paints each line (day
// headers, rows grouped in one card per day, the empty notice and the period total): a year of
// sales opens at once and scrolls within a frame, as no row is a widget of its own.

#include "app/models.h"
#include "app/screens/finance/finance_figures.h"

#include <QAbstractListModel>
#include <QListView>

class TransactionListModel : public QAbstractListModel {
public:
    // The row's kind (finance::TxListRow::Kind as int).
    static constexpr int KindRole = Qt::UserRole + 1;
    // A transaction row's amount text.
    static constexpr int AmountRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    void setContent(QList<TxItem> transactions, QList<finance::TxListRow> rows, qint64 net);
    const finance::TxListRow& rowAt(int row) const { return _rows.at(row); }
    const TxItem& transactionAt(int row) const { return _transactions.at(_rows.at(row).index); }
    qint64 net() const { return _net; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and accessible text: the header's title, the row's title, the notice, the total.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<TxItem> _transactions;
    QList<finance::TxListRow> _rows;
    qint64 _net = 0;
};

// Named "transactionRows"; rows have no tap action.
class TransactionListView : public QListView {
public:
    explicit TransactionListView(QWidget* parent = nullptr);

    // Replaces the content and keeps the scroll position where the rows allow.
    void setContent(QList<TxItem> transactions, QList<finance::TxListRow> rows, qint64 net);
    const TransactionListModel& rows() const { return _model; }

private:
    TransactionListModel _model;
};
