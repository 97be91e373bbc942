/*
 * Shows the transactions as a flat list of rows of four kinds: day header, transaction, notice and
 * total. The view owns the model and hands it new content; the delegate then takes each row's
 * height from its kind and paints it straight from the model's records, with no widget per row.
 * Transactions, rows and net total describe one another, so they are replaced together in a single
 * reset. Amounts and titles come from the shared finance functions both when painted and when read
 * through the model's roles.
 */
#include "app/screens/finance/transaction_list.h"

#include "app/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

using finance::TxListRow;

namespace {

// sizeHint and the painting code both build on these heights. The total row is 12 + 54 = 66 high,
// its gap lying above the card.
constexpr int kHeaderHeight = 34;
constexpr int kRowHeight = 60;
constexpr int kNoticeHeight = 64;
constexpr int kTotalGap = 12;
constexpr int kTotalHeight = 54;
constexpr qreal kRadius = 16;

// Cuts text that is too wide for `rect` with an ellipsis. The font and pen stay set on the painter
// afterwards, so callers save and restore around it.
void drawText(QPainter* painter, const QRect& rect, const TextStyle& style, const QString& text, int flags)
{
    painter->setFont(style.font);
    painter->setPen(style.color);
    painter->drawText(rect, flags, QFontMetrics(style.font).elidedText(text, Qt::ElideRight, rect.width()));
}

void drawCard(QPainter* painter, const QRectF& card)
{
    painter->setPen(QPen(AppTheme::color(AppTheme::line), 1));
    painter->setBrush(AppTheme::color(AppTheme::white));
    // A 1-pixel pen is centred on its path; the half-pixel inset makes the border fall on whole
    // pixels and stay inside the card.
    painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// Paints rows without asking the model for display text, and works only with a view whose model is
// a TransactionListModel.
class TransactionRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height depends on the kind alone and no text is measured, which keeps laying out a long
    // list cheap. Total leaves the switch and uses the final return.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (TxListRow::Kind(index.data(TransactionListModel::KindRole).toInt())) {
        case TxListRow::Kind::Header:
            return QSize(option.rect.width(), kHeaderHeight);
        case TxListRow::Kind::Transaction:
            return QSize(option.rect.width(), kRowHeight);
        case TxListRow::Kind::Empty:
            return QSize(option.rect.width(), kNoticeHeight);
        case TxListRow::Kind::Total:
            break;
        }
        return QSize(option.rect.width(), kTotalGap + kTotalHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked: index.model() must be the list model itself, so a proxy model put
        // between it and the view would break painting.
        const auto* model = static_cast<const TransactionListModel*>(index.model());
        const TxListRow& row = model->rowAt(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        switch (row.kind) {
        case TxListRow::Kind::Header:
            // The text sits at the bottom, 8 pixels above the row's edge, which leaves the larger
            // space above it and ties the header to the rows below.
            drawText(painter, r.adjusted(4, 0, -4, -8),
                     AppTheme::sans({.size = 11, .weight = 700, .color = AppTheme::color(AppTheme::faint), .letterSpacing = 0.5}),
                     row.title, Qt::AlignLeft | Qt::AlignBottom);
            break;
        case TxListRow::Kind::Transaction:
            paintTransaction(painter, r, row, model->transactionAt(index.row()));
            break;
        case TxListRow::Kind::Empty:
            drawText(painter, r, AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}), row.title,
                     Qt::AlignCenter);
            break;
        case TxListRow::Kind::Total: {
            const QRect card = r.adjusted(0, kTotalGap, 0, 0);
            drawCard(painter, card);
            const QRect inner = card.adjusted(16, 0, -16, 0);
            const finance::ToneText net = finance::signedNet(model->net());
            const TextStyle figure = AppTheme::sans({.size = 17, .weight = 700, .color = AppTheme::color(finance::toneColor(net.tone))});
            // The net figure is measured first and the caption gets what is left: with 328 inside
            // and a figure 90 wide, 328 − 90 − 12 = 226. A long caption is therefore cut before
            // the figure is.
            const int figureWidth = QFontMetrics(figure.font).horizontalAdvance(net.text);
            drawText(painter, inner.adjusted(0, 0, -figureWidth - 12, 0), AppTheme::sans({.size = 13, .weight = 700}),
                     row.title, Qt::AlignLeft | Qt::AlignVCenter);
            // QRect::right() is the last pixel inside the rectangle, so starting at right − width
            // needs a width one larger to end on that same pixel.
            drawText(painter, QRect(inner.right() - figureWidth, inner.top(), figureWidth + 1, inner.height()), figure,
                     net.text, Qt::AlignRight | Qt::AlignVCenter);
            break;
        }
        }
        painter->restore();
    }

private:
    static void paintTransaction(QPainter* painter, const QRect& r, const TxListRow& row, const TxItem& tx)
    {
        // One card per day: the first row draws its top corners, the last its bottom ones.
        QRectF card = r;
        // A side that continues into a neighbouring row is pushed 32 pixels outside this one, so
        // its rounded corners and border are clipped away. A middle row draws a card about 124
        // high and shows 60 of it, with straight sides only; a day with a single row keeps all
        // four corners.
        if (!row.first)
            card.setTop(card.top() - 2 * kRadius);
        if (!row.last)
            card.setBottom(card.bottom() + 2 * kRadius);
        painter->save();
        // The clip hides the overhang that would otherwise paint over neighbouring rows. The inner
        // save and restore limit it to the card.
        painter->setClipRect(r);
        drawCard(painter, card);
        painter->restore();
        // The divider is inset by 14 on both sides. The first row has the card's own border at its
        // top and needs none.
        if (!row.first)
            painter->fillRect(QRect(r.left() + 14, r.top(), r.width() - 28, 1), AppTheme::color(AppTheme::line));

        // Centred vertically: (60 − 36) / 2 leaves 12 above and below the tile.
        const QRect tile(r.left() + 12, r.top() + (r.height() - 36) / 2, 36, 36);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::color(AppTheme::tile));
        painter->drawRoundedRect(tile, 10, 10);
        painter->setFont(AppTheme::emojiFont(17));
        painter->setPen(AppTheme::color(AppTheme::ink));
        painter->drawText(tile, Qt::AlignCenter, finance::emojiFor(tx.category));

        const finance::ToneText amount = finance::txAmount(tx);
        const TextStyle amountStyle = AppTheme::sans({.size = 14.5, .weight = 700, .color = AppTheme::color(finance::toneColor(amount.tone))});
        const int amountWidth = QFontMetrics(amountStyle.font).horizontalAdvance(amount.text);
        // The amount is measured before the texts are placed, so it keeps its full width and the
        // title and subtitle are shortened instead.
        const int right = r.right() - 14;
        drawText(painter, QRect(right - amountWidth, r.top(), amountWidth + 1, r.height()), amountStyle, amount.text,
                 Qt::AlignRight | Qt::AlignVCenter);

        const int left = tile.right() + 12;
        // Both lines share this rectangle, 60 − 22 = 38 high: the title is aligned to its top and
        // the subtitle to its bottom. It ends 12 pixels before the amount.
        const QRect text(left, r.top() + 11, right - amountWidth - 12 - left, r.height() - 22);
        drawText(painter, text, AppTheme::sans({.size = 14, .weight = 600}), finance::txTitle(tx), Qt::AlignLeft | Qt::AlignTop);
        drawText(painter, text, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), finance::txSubtitle(tx),
                 Qt::AlignLeft | Qt::AlignBottom);
    }
};

}  // namespace

// All three members change between the begin and end calls, so the view does not see new rows with
// old transactions. The lists are taken by value and moved in, which spares a copy when the caller
// moves them too.
void TransactionListModel::setContent(QList<TxItem> transactions, QList<TxListRow> rows, qint64 net)
{
    beginResetModel();
    _transactions = std::move(transactions);
    _rows = std::move(rows);
    _net = net;
    endResetModel();
}

// A valid parent means a question about a row's children; a flat list has none.
int TransactionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const TxListRow& row = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A transaction's title is worked out from its record, while the other kinds carry theirs
        // in the row.
        return row.kind == TxListRow::Kind::Transaction ? finance::txTitle(transactionAt(index.row())) : row.title;
    case KindRole:
        return int(row.kind);
    // Gives the same text that the delegate paints. Headers and notices have no amount and return
    // an invalid QVariant.
    case AmountRole:
        if (row.kind == TxListRow::Kind::Transaction)
            return finance::txAmount(transactionAt(index.row())).text;
        if (row.kind == TxListRow::Kind::Total)
            return finance::signedNet(_net).text;
        return {};
    default:
        return {};
    }
}

TransactionListView::TransactionListView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("transactionRows"));
    setModel(&_model);
    // setItemDelegate does not take ownership, so the view is passed as parent to have the
    // delegate deleted with it.
    setItemDelegate(new TransactionRowDelegate(this));
    // Scrolling by pixels suits rows of different heights, where moving by whole items would jump
    // unevenly. The step below is then 24 pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are for reading: they cannot be selected and the list does not take keyboard focus.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Neither the viewport nor the frame fills its background, so the page shows through around
    // the cards.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void TransactionListView::setContent(QList<TxItem> transactions, QList<TxListRow> rows, qint64 net)
{
    // Read before the model is reset, because the reset discards the layout that the scroll range
    // rests on.
    const int position = verticalScrollBar()->value();
    _model.setContent(std::move(transactions), std::move(rows), net);
    // Heights depend on the row's kind only, so laying out a year of rows at once is cheap; done
    // now, the scroll position can be put back.
    doItemsLayout();
    // The scroll bar clamps the value to its new range, so a list that became shorter ends up at
    // its last rows.
    verticalScrollBar()->setValue(position);
}
