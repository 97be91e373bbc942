#pragma once

// The client list of the marketing screen as a model and its row painter: thousands of clients
// stay one view, rows drawn on demand. The model holds the clients that pass the search and the
// group filter, in the order of AppState.clients.

#include "app/models.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class ClientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the clients that pass the filter.
    void refill(const QList<Client>& clients, const QString& search, const QString& groupFilter);
    const Client& clientAt(int row) const { return rows_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Client> rows_;
};

// One client row: initials circle, name over phone, the group badge over the amount spent, "›".
class ClientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 64;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Paints a rounded badge (the group pill) with its right edge at `right`, centred on `centreY`.
void paintBadge(QPainter* painter, const QString& text, QRgb color, QRgb background, int right, int centreY);
