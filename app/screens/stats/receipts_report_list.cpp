/*
 * Shows the report's receipts as painted rows in a list view. The model holds the receipts and the
 * positions to show; painting, data() and taps all reach a receipt through receiptAt(), which
 * turns a row into a position and the position into a receipt. The delegate reads the Receipt
 * itself and not the model's roles. Refilling the view swaps both lists in one model reset, lays
 * the rows out and puts the scroll position back.
 */
#include "app/screens/stats/receipts_report_list.h"

#include "app/screens/stats/receipts_figures.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/widgets/painted_list.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int kPadX = 13;
constexpr int kPadY = 11;
constexpr int kBadgePadX = 7;
constexpr int kBadgePadY = 2;

// Measuring and painting share these styles; a text measured in one font and drawn in another
// would no longer fit its box.
struct RowStyles {
    TextStyle number = AppTheme::sans({.size = 13.5, .weight = 700});
    TextStyle time = AppTheme::sans({.size = 13.5, .weight = 500, .color = AppTheme::color(AppTheme::faint)});
    TextStyle waiter = AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::faint)});
    TextStyle amount = AppTheme::sans({.size = 13.5, .weight = 700});
    TextStyle profit = AppTheme::sans({.size = 11, .weight = 600, .color = AppTheme::color(AppTheme::success)});
    TextStyle badge = AppTheme::sans({.size = 10.5, .weight = 700});
    TextStyle chevron = AppTheme::sans({.size = 15, .color = AppTheme::color(AppTheme::faint)});
};

const RowStyles& styles()
{
    // Built on the first call and not at program start, as fonts need a running QGuiApplication.
    static const RowStyles s;
    return s;
}

int height(const TextStyle& style)
{
    return QFontMetrics(style.font).height();
}

// The taller side sets the height. The 1 and the 2 are the gaps between the lines and must match
// those in paint(), or the lower line leaves its row.
int rowHeight()
{
    const RowStyles& s = styles();
    const int left = height(s.number) + 1 + height(s.waiter);
    const int right = height(s.amount) + 2 + height(s.badge) + 2 * kBadgePadY;
    return 2 * kPadY + std::max(left, right);
}

int advance(const TextStyle& style, const QString& text)
{
    return QFontMetrics(style.font).horizontalAdvance(text);
}

void drawText(QPainter& painter, const TextStyle& style, const QRect& box, int flags, const QString& text)
{
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(box, flags, text);
}

// One row: "№120 · 12:05" over the waiter on the left; the sum and "+profit" over the status
// pill on the right; "›" at the end. Every row but the first has a rule along its top.
class ReceiptRowDelegate : public QStyledItemDelegate {
public:
    // Measured once, as it depends only on the styles; sizeHint() can then answer for a long list
    // without touching font metrics.
    explicit ReceiptRowDelegate(QObject* parent) : QStyledItemDelegate(parent), _height(rowHeight()) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), _height);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds only while the view uses ReportReceiptsModel directly; a proxy model in
        // between would make it invalid.
        const auto* model = static_cast<const ReportReceiptsModel*>(index.model());
        const Receipt& receipt = model->receiptAt(index.row());
        const RowStyles& s = styles();
        const QRect area = option.rect;
        // The view passes one painter from row to row, so pen, brush, font and hints are put back
        // at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.row() > 0)
            painter->fillRect(QRect(area.left(), area.top(), area.width(), 1), AppTheme::color(AppTheme::line));
        const QRect inner = area.adjusted(kPadX, kPadY, -kPadX, -kPadY);

        const QString chevron = QStringLiteral("›");
        const int chevronWidth = advance(s.chevron, chevron);
        // QRect::right() is the last pixel inside, 299 for a width of 300 from 0; the + 1 gives
        // the true edge.
        drawText(*painter, s.chevron, QRect(inner.right() + 1 - chevronWidth, inner.top(), chevronWidth, inner.height()),
                 Qt::AlignCenter, chevron);

        const QString amount = groupNum(receipt.sum);
        const QString profit = QStringLiteral("  ") + stats::receiptProfitText(receipt);
        const QString status = stats::receiptStatusText(receipt);
        const QSize badge(advance(s.badge, status) + 2 * kBadgePadX, height(s.badge) + 2 * kBadgePadY);
        const int firstLine = advance(s.amount, amount) + advance(s.profit, profit);
        // The right side is as wide as its wider line: amount 60 and profit 50 against a pill of
        // 70 give 110. It is measured first because the left side gets what remains.
        const int rightWidth = std::max(firstLine, badge.width());
        const int rightEdge = inner.right() + 1 - chevronWidth - 6;
        const QRect right(rightEdge - rightWidth, inner.top(), rightWidth, inner.height());
        const int amountHeight = height(s.amount);
        const int profitWidth = advance(s.profit, profit);
        drawText(*painter, s.profit, QRect(rightEdge - profitWidth, right.top(), profitWidth, amountHeight),
                 Qt::AlignRight | Qt::AlignVCenter, profit);
        // The amount's box ends where the profit begins, so the pair closes at rightEdge; if the
        // pill is the wider line, the spare room falls to the left of the amount.
        drawText(*painter, s.amount, QRect(right.left(), right.top(), right.width() - profitWidth, amountHeight),
                 Qt::AlignRight | Qt::AlignVCenter, amount);
        const QRect pill(rightEdge - badge.width(), right.top() + amountHeight + 2, badge.width(), badge.height());
        const bool refund = stats::isRefund(receipt);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::color(refund ? AppTheme::dangerBg : AppTheme::successBg));
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        // A copy, as the shared style is const and the colour depends on the status.
        TextStyle badgeStyle = s.badge;
        badgeStyle.color = AppTheme::color(refund ? AppTheme::danger : AppTheme::success);
        drawText(*painter, badgeStyle, pill, Qt::AlignCenter, status);

        // Leaves 10 pixels between the sides; max() keeps the width from going negative in a very
        // narrow row.
        const QRect left(inner.left(), inner.top(), std::max(0, right.left() - 10 - inner.left()), inner.height());
        const QString number = stats::receiptNumberText(receipt);
        // The number is never cut; the time gives way when the row is narrow.
        const int numberWidth = std::min(left.width(), advance(s.number, number) + 1);
        const int lineHeight = height(s.number);
        drawText(*painter, s.number, QRect(left.left(), left.top(), numberWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 number);
        // With 150 pixels on the left and a number 60 wide, numberWidth is 61 and the time gets
        // 89. The blank before the dot comes from the end of the number text.
        const int timeWidth = std::max(0, left.width() - numberWidth);
        drawText(*painter, s.time, QRect(left.left() + numberWidth, left.top(), timeWidth, lineHeight),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(s.time.font).elidedText(QStringLiteral("· ") + receipt.time, Qt::ElideRight, timeWidth));
        drawText(*painter, s.waiter, QRect(left.left(), left.top() + lineHeight + 1, left.width(), height(s.waiter)),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(s.waiter.font).elidedText(receipt.waiter, Qt::ElideRight, left.width()));
        painter->restore();
    }

private:
    int _height;
};

}  // namespace

// The positions belong to the receipts passed with them, and each must be a valid index into that
// list. Both lists change between begin and end of the reset, so the view never pairs new
// positions with old receipts.
void ReportReceiptsModel::setReceipts(QList<Receipt> receipts, QList<qsizetype> shown)
{
    beginResetModel();
    _receipts = std::move(receipts);
    _shown = std::move(shown);
    endResetModel();
}

int ReportReceiptsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(_shown.size());
}

QVariant ReportReceiptsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _shown.size())
        return {};
    const Receipt& receipt = receiptAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringLiteral("№") + QString::number(receipt.id);
    case ReceiptIdRole:
        return receipt.id;
    default:
        return {};
    }
}

ReportReceiptsList::ReportReceiptsList(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("reportReceipts"));
    setModel(&_model);
    // The view doesn't own its delegate; the parent passed here is what deletes it.
    setItemDelegate(new ReceiptRowDelegate(this));
    setUpPaintedList(this);
    setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Checked at each tap, so the callback may be set after construction or not at all. It
        // receives a reference into the model's list; copy the receipt to keep it.
        if (_onReceipt && index.isValid())
            _onReceipt(_model.receiptAt(index.row()));
    });
}

void ReportReceiptsList::setReceipts(QList<Receipt> receipts, QList<qsizetype> shown)
{
    // A new sale or a refund elsewhere refills the list; the reader stays where they were.
    const int place = verticalScrollBar()->value();
    _model.setReceipts(std::move(receipts), std::move(shown));
    // A reset leaves the layout for later. Doing it now updates the scroll bar's range, without
    // which the next line could be cut to an outdated one.
    doItemsLayout();
    // If the new list is shorter than the old place, the scroll bar limits the value to its end.
    verticalScrollBar()->setValue(place);
}
