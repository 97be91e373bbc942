/*
 * Measures and paints the rows of a report as one list widget. The StatsTable constructor takes
 * the row height from the first row, moves the rows into its model, installs a delegate with that
 * height and fixes its own height to fit them. After that the view asks the delegate to paint, and
 * the delegate reads each row back from the model. Measuring and painting use the same paddings
 * and subtitle style, so a change to the layout of a row has to be made in both.
 */
#include "app/screens/stats/stats_table.h"

#include "app/widgets/painted_list.h"
#include "app/widgets/ui.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int kPadY = 11;
constexpr int kLeadSize = 36;
constexpr int kLeadGap = 10;
constexpr int kCellGap = 8;
constexpr int kPillPadX = 8;
constexpr int kPillPadY = 3;

int lineHeight(const TextStyle& style)
{
    return QFontMetrics(style.font).height();
}

TextStyle subtitleStyle()
{
    return AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::muted)});
}

// What one row of the table needs in height; the rows of a table share their styles.
int rowHeightFor(const TableRow& row)
{
    // The tallest of text, cells and lead decides. A title of 18 and a subtitle of 14 make 18 + 2
    // + 14 = 34; a lead of 36 is taller, so the row is 36 + 2 * 11 = 58.
    int text = lineHeight(row.titleStyle);
    if (!row.subtitle.isEmpty())
        text += 2 + lineHeight(subtitleStyle());
    int cells = 0;
    for (const TableCell& cell : row.cells)
        cells = std::max(cells, lineHeight(cell.style) + (cell.pill.isValid() ? 2 * kPillPadY : 0));
    const int lead = row.lead == TableRow::Lead::None ? 0 : kLeadSize;
    return 2 * kPadY + std::max({text, cells, lead});
}

// Initials sit on a circle, anything else on a rounded square. Pen, brush and font are left
// changed, so the caller sets its own before drawing on.
void drawLead(QPainter& painter, const TableRow& row, const QRect& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(AppTheme::tile));
    if (row.lead == TableRow::Lead::Initials) {
        painter.drawEllipse(box);
        painter.setFont(AppTheme::sansFont(13, 600));
        painter.setPen(AppTheme::color(AppTheme::muted));
    } else {
        painter.drawRoundedRect(box, 10, 10);
        painter.setFont(AppTheme::emojiFont(18));
        painter.setPen(AppTheme::color(AppTheme::ink));
    }
    painter.drawText(box, Qt::AlignCenter, row.leadText);
}

// Holds one height for all rows, so sizeHint() does not have to measure anything, however long the
// list.
class TableRowDelegate : public QStyledItemDelegate {
public:
    TableRowDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), _rowHeight(rowHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), _rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Valid only while the view shows a StatsTableModel directly; a proxy model in between
        // would break this cast.
        const auto* model = static_cast<const StatsTableModel*>(index.model());
        const TableRow& row = model->rowAt(index.row());
        const QRect area = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.row() > 0)
            painter->fillRect(QRect(area.left(), area.top(), area.width(), 1), AppTheme::color(AppTheme::line));
        QRect inner = area.adjusted(kTableInset, kPadY, -kTableInset, -kPadY);

        // Number columns from the right.
        int right = inner.right() + 1;
        // Walked backwards, so the last cell ends at the right inset. In a row 400 wide starting
        // at 0, right begins at 387; a cell of 84 covers 303 to 386, and the next one ends before
        // 387 - 84 - 8 = 295.
        for (auto cell = row.cells.crbegin(); cell != row.cells.crend(); ++cell) {
            const QRect box(right - cell->width, inner.top(), cell->width, inner.height());
            painter->setFont(cell->style.font);
            const QFontMetrics metrics(cell->style.font);
            if (cell->pill.isValid()) {
                // Text 40 wide gives a pill of 56. In a cell of 90, text 80 wide would need 96 and
                // is held to 90.
                const int w = std::min(cell->width, metrics.horizontalAdvance(cell->text) + 2 * kPillPadX);
                const int h = metrics.height() + 2 * kPillPadY;
                const QRect pill(box.right() + 1 - w, box.center().y() - h / 2, w, h);
                painter->setPen(Qt::NoPen);
                painter->setBrush(cell->pill);
                painter->drawRoundedRect(pill, h / 2.0, h / 2.0);
                painter->setPen(cell->style.color);
                painter->drawText(pill, Qt::AlignCenter, cell->text);
            } else {
                painter->setPen(cell->style.color);
                painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                                  metrics.elidedText(cell->text, Qt::ElideLeft, cell->width));
            }
            right -= cell->width + kCellGap;
        }

        int left = inner.left();
        if (row.lead != TableRow::Lead::None) {
            // QRect::center() rounds down for even heights, hence the + 1: a box of 36 from 11 has
            // its centre at 28, and 28 - 18 + 1 is 11 again.
            drawLead(*painter, row, QRect(left, inner.center().y() - kLeadSize / 2 + 1, kLeadSize, kLeadSize));
            left += kLeadSize + kLeadGap;
        }
        // The gap after the leftmost cell is already taken off right. In a narrow window the cells
        // can pass the lead, and the width is then held at 0.
        const int textWidth = std::max(0, right - left);
        const QFontMetrics titleMetrics(row.titleStyle.font);
        const TextStyle small = subtitleStyle();
        const QFontMetrics smallMetrics(small.font);
        int textHeight = titleMetrics.height();
        if (!row.subtitle.isEmpty())
            textHeight += 2 + smallMetrics.height();
        int top = inner.center().y() - textHeight / 2 + 1;
        painter->setFont(row.titleStyle.font);
        painter->setPen(row.titleStyle.color);
        painter->drawText(QRect(left, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
        if (!row.subtitle.isEmpty()) {
            top += titleMetrics.height() + 2;
            painter->setFont(small.font);
            painter->setPen(small.color);
            painter->drawText(QRect(left, top, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              smallMetrics.elidedText(row.subtitle, Qt::ElideRight, textWidth));
        }
        painter->restore();
    }

private:
    int _rowHeight;
};

}  // namespace

void StatsTableModel::setRows(QList<TableRow> rows)
{
    // The reset calls have to enclose the change, so that the view drops what it knew of the old
    // rows.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int StatsTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant StatsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return _rows.at(index.row()).title;
    return {};
}

// The height is read before the body moves the rows away. It comes from the first row alone, so no
// later row may need more, for example by being the only one with a subtitle.
StatsTable::StatsTable(QList<TableRow> rows, QWidget* parent)
    : QListView(parent), _rowHeight(rows.isEmpty() ? 0 : rowHeightFor(rows.first()))
{
    setObjectName(QStringLiteral("statsTable"));
    _model.setRows(std::move(rows));
    setModel(&_model);
    // A view does not take ownership of its delegate; the parent is what deletes it.
    setItemDelegate(new TableRowDelegate(_rowHeight, this));
    setUpPaintedList(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    unsetCursor();  // rows that open nothing
    // As tall as its rows: the page scrolls, not the table.
    setFixedHeight(_rowHeight * _model.rowCount());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatsTable::sizeHint() const
{
    // Matches the fixed height, so a layout asking for the hint gets the full table and not the
    // default size of a list.
    return QSize(QListView::sizeHint().width(), _rowHeight * _model.rowCount());
}

QLabel* columnHead(const QString& text, Qt::Alignment alignment, QColor color)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 10, .weight = 700, .color = color, .letterSpacing = 0.4}));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
