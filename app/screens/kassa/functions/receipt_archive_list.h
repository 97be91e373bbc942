#pragma once

// The receipts of the orders archive as a list model and a view that paints each row (number
// and time, the payment label, the sum and the status): a venue's tens of thousands of receipts
// open at once and scroll within a frame, as no row is a widget of its own.

#include "app/models.h"

#include <QAbstractListModel>
#include <QListView>
#include <QList>

class ReceiptArchiveModel : public QAbstractListModel {
public:
    // The receipt number of a row (qint64).
    static constexpr int ReceiptIdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setReceipts(QList<Receipt> receipts);
    const Receipt& receiptAt(int row) const { return _receipts.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and accessible text: "№120".
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Receipt> _receipts;
};

// Named "receiptRows"; a tapped row calls `onReceipt` with its receipt.
class ReceiptArchiveList : public QListView {
public:
    explicit ReceiptArchiveList(QWidget* parent = nullptr);

    void setReceipts(QList<Receipt> receipts) { _model.setReceipts(std::move(receipts)); }
    const ReceiptArchiveModel& receipts() const { return _model; }
    void setOnReceipt(std::function<void(const Receipt&)> onReceipt) { _onReceipt = std::move(onReceipt); }

private:
    ReceiptArchiveModel _model;
    std::function<void(const Receipt&)> _onReceipt;
};
