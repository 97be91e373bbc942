#pragma once

// The rows of the statistics receipts report as a list model and a painted view: every receipt
// of the venue that passes the filters, tens of thousands of them, open at once and scroll
// within a frame, as no row is a widget of its own. The model shares the state's receipts list
// and keeps only the positions that pass.

#include "app/models.h"

#include <QAbstractListModel>
#include <QListView>
#include <functional>

class ReportReceiptsModel : public QAbstractListModel {
public:
    // The receipt number of a row (qint64).
    static constexpr int ReceiptIdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // The receipts and the positions among them to show, in order.
    void setReceipts(QList<Receipt> receipts, QList<qsizetype> shown);
    const Receipt& receiptAt(int row) const { return _receipts.at(_shown.at(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and accessible text: "№120".
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Receipt> _receipts;
    QList<qsizetype> _shown;
};

// Named "reportReceipts"; a tapped row calls `onReceipt` with its receipt. The view scrolls by
// itself and keeps its place when the receipts are set again.
class ReportReceiptsList : public QListView {
public:
    explicit ReportReceiptsList(QWidget* parent = nullptr);

    void setReceipts(QList<Receipt> receipts, QList<qsizetype> shown);
    const ReportReceiptsModel& receipts() const { return _model; }
    void setOnReceipt(std::function<void(const Receipt&)> onReceipt) { _onReceipt = std::move(onReceipt); }

private:
    ReportReceiptsModel _model;
    std::function<void(const Receipt&)> _onReceipt;
};
