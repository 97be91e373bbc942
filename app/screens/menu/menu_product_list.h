#pragma once

// The products tab of the menu page as a model and a view: a venue may hold thousands of
// products, so the rows are painted by a delegate instead of being a widget each.

#include "app/models.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QAbstractItemView;
class ThumbPictures;

class MenuProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    struct Row {
        Product product;
        QString subtitle;
    };

    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<Row> rows);
    const Row& rowAt(int index) const { return rows_.at(index); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> rows_;
};

// One product row: thumbnail, name and subtitle, cost → price with the markup below, "⋯".
class MenuProductDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The view repaints when a downloaded photo arrives.
    explicit MenuProductDelegate(QAbstractItemView* view);
    static constexpr int kRowHeight = 62;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ThumbPictures* pictures_;
};
