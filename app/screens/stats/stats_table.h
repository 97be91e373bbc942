#pragma once

// The tables of the statistics reports (products, categories, workshops, staff, clients, ABC)
// as a list model and a view that paints each row: a report of thousands of products or
// clients opens at once, as no row is a widget of its own. The view is as tall as its rows and
// scrolls with the page around it.

#include "app/theme.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QString>

class QLabel;

// A number column: right-aligned at a fixed width; with a pill colour the text sits on a pill.
struct TableCell {
    QString text;
    int width = 70;
    TextStyle style;
    QColor pill{};
};

struct TableRow {
    enum class Lead { None, Emoji, Initials };
    Lead lead = Lead::None;
    QString leadText;
    QString title;
    TextStyle titleStyle;
    QString subtitle;  // a small grey line under the title; empty: none
    QList<TableCell> cells;
};

class StatsTableModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<TableRow> rows);
    const TableRow& rowAt(int row) const { return _rows.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and accessible text: the title.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<TableRow> _rows;
};

// Named "statsTable"; every row but the first has a thin rule along its top.
class StatsTable : public QListView {
public:
    explicit StatsTable(QList<TableRow> rows, QWidget* parent = nullptr);
    const StatsTableModel& rows() const { return _model; }
    // The height of every row.
    int rowHeight() const { return _rowHeight; }

    QSize sizeHint() const override;

private:
    StatsTableModel _model;
    int _rowHeight;
};

// The side padding of table rows and headers.
inline constexpr int kTableInset = 13;

// A column caption: 10 pt, bold, spaced letters, in grey (or the given colour).
QLabel* columnHead(const QString& text, Qt::Alignment alignment, QColor color = AppTheme::color(AppTheme::muted));
