#pragma once

// The list card of the back-office pages: a white card with a 1 px border, corner radius 16 and a
// faint shadow that stacks its rows top to bottom; every row but the first has a thin divider
// line at its top. A row may be tinted (a total row); the card clips tints to its corners.

#include <QColor>
#include <QList>
#include <QWidget>

class QVBoxLayout;

class ListCard : public QWidget {
    Q_OBJECT
public:
    explicit ListCard(QWidget* parent = nullptr);

    // Appends a row; a valid `tint` fills the row's area under it.
    void addRow(QWidget* row, QColor tint = {});
    // Removes and deletes every row.
    void clear();
    int rowCount() const { return int(rows_.size()); }
    QWidget* row(int index) const { return rows_.value(index).widget; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QWidget* widget = nullptr;
        QColor tint;
    };
    QVBoxLayout* layout_;
    QList<Row> rows_;
};

// The centred empty block of a list card: an optional emoji, a title and a grey text.
QWidget* listCardEmpty(const QString& emoji, const QString& title, const QString& text, QWidget* parent = nullptr);
