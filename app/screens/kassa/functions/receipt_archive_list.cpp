/*
 * Lists receipts as painted cards instead of one widget per row. The view keeps its model as a
 * member; the model's setReceipts replaces the whole list, and the delegate reads each receipt
 * straight from the model while painting. A click is turned back into a receipt through its row
 * and handed to the callback, if one is set.
 */
#include "app/screens/kassa/functions/receipt_archive_list.h"

#include "app/register/orders_archive.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/widgets/painted_list.h"
#include "app/widgets/ui.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// A row takes 62 + 8 = 70 pixels, of which paint leaves the last 8 empty as the gap. Inside the
// card, 62 - 2 × 10 = 42 pixels remain for the two lines.
constexpr int kRowHeight = 62;
constexpr int kRowGap = 8;
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 10;

// Shared by paint and data, so the accessible text names the same number as the card.
QString rowName(const Receipt& receipt)
{
    return QStringLiteral("№") + QString::number(receipt.id);
}

// One row: a rounded card with "№ · time" and the payment label on the left, the sum and the
// status pill on the right.
class ReceiptRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kRowHeight + kRowGap);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds only while the view shows a ReceiptArchiveModel directly; with a proxy
        // model in between it would be wrong.
        const auto* model = static_cast<const ReceiptArchiveModel*>(index.model());
        const Receipt& receipt = model->receiptAt(index.row());
        const QRect card = option.rect.adjusted(0, 0, 0, -kRowGap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(AppTheme::color(AppTheme::line), 1));
        painter->setBrush(AppTheme::color(AppTheme::white));
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        const QRect inner = card.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
        const QString status = isRefunded(receipt) ? kRefunded : QStringLiteral("Проведён");
        const QSize pill = StatusBadge::sizeFor(status);
        const TextStyle amount = AppTheme::sans({.size = 15, .weight = 700});
        const QString sumText = sum(receipt.sum);
        // Both the sum and the pill have to fit on the right, so the wider one sets the column.
        // With a pill of 80 and a sum of 95, the left side gives up 95 + 12 = 107 pixels, and
        // texts too long for the rest are elided.
        const int rightWidth = std::max(pill.width(), QFontMetrics(amount.font).horizontalAdvance(sumText));
        const QRect left = inner.adjusted(0, 0, -rightWidth - 12, 0);

        const TextStyle title = AppTheme::sans({.size = 15, .weight = 600});
        const QFontMetrics titleMetrics(title.font);
        painter->setFont(title.font);
        painter->setPen(title.color);
        const QRect titleRect(left.left(), left.top(), left.width(), titleMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(rowName(receipt) + QStringLiteral(" · ") + receipt.time, Qt::ElideRight, left.width()));
        const TextStyle payment = AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)});
        const QFontMetrics paymentMetrics(payment.font);
        painter->setFont(payment.font);
        painter->setPen(payment.color);
        // QRect::bottom() is the last pixel row inside, so + 3 leaves 2 pixels free between the
        // lines.
        const QRect paymentRect(left.left(), titleRect.bottom() + 3, left.width(), paymentMetrics.height());
        painter->drawText(paymentRect, Qt::AlignLeft | Qt::AlignVCenter,
                          paymentMetrics.elidedText(receipt.payment, Qt::ElideRight, left.width()));

        painter->setFont(amount.font);
        painter->setPen(amount.color);
        const QRect sumRect(inner.right() - rightWidth, inner.top(), rightWidth, QFontMetrics(amount.font).height());
        painter->drawText(sumRect, Qt::AlignRight | Qt::AlignVCenter, sumText);
        // The + 1 makes up for right() and bottom() being inclusive: with right() at 300 and a
        // pill 80 wide, it covers 221 to 300.
        const QRect pillRect(inner.right() - pill.width() + 1, inner.bottom() - pill.height() + 1, pill.width(), pill.height());
        if (isRefunded(receipt))
            StatusBadge::paint(*painter, pillRect, status, AppTheme::color(AppTheme::danger), AppTheme::color(AppTheme::dangerBg));
        else
            StatusBadge::paint(*painter, pillRect, status, AppTheme::color(AppTheme::success), AppTheme::color(AppTheme::successBg));
        painter->restore();
    }
};

}  // namespace

void ReceiptArchiveModel::setReceipts(QList<Receipt> receipts)
{
    // The reset brackets the swap so the view drops its old indexes; changing the list outside the
    // pair would leave it with rows that no longer match.
    beginResetModel();
    _receipts = std::move(receipts);
    endResetModel();
}

// The list is flat: a valid parent is a row, and rows have no children.
int ReceiptArchiveModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_receipts.size());
}

QVariant ReceiptArchiveModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _receipts.size())
        return {};
    const Receipt& receipt = _receipts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rowName(receipt);
    case ReceiptIdRole:
        return receipt.id;
    default:
        return {};
    }
}

ReceiptArchiveList::ReceiptArchiveList(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("receiptRows"));
    // A view does not take ownership of its model, so a member can be passed by address; the
    // delegate is parented to the view and goes with it.
    setModel(&_model);
    setItemDelegate(new ReceiptRowDelegate(this));
    setUpPaintedList(this);
    setMouseTracking(false);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (_onReceipt && index.isValid())
            _onReceipt(_model.receiptAt(index.row()));
    });
}
