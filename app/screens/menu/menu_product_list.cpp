/*
 * Turns a prepared set of products into a flat list model and paints each product as a row of
 * fixed height. A caller hands the complete rows to setRows; the view then asks the model for
 * counts and roles, while the delegate skips the roles and reads the whole row through rowAt,
 * which is why it draws nothing for any other kind of model. A row is laid out from the right edge
 * inwards: the dots, then the prices, and the name and subtitle get the width that is left.
 */
#include "app/screens/menu/menu_product_list.h"

#include "app/screens/menu/menu_figures.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/widgets/thumb_pictures.h"
#include "app/widgets/ui.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {

// In pixels. The loaded photo and the emoji tile both use this size and radius, so a row looks the
// same before and after its photo arrives.
constexpr int kThumb = 38;
constexpr qreal kThumbRadius = 11;

}  // namespace

void MenuProductModel::setRows(QList<Row> rows)
{
    // The swap has to happen between the two reset calls: views drop their indexes on a reset, so
    // a QModelIndex taken earlier must not be used afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int MenuProductModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent gets 0; otherwise each row would claim the
    // whole list as its children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MenuProductModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Product& p = rows_.at(index.row()).product;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return p.name;
    // Click handlers read the id rather than the row number, which means another product as soon
    // as the filter changes.
    case IdRole:
        return p.id;
    default:
        return {};
    }
}

MenuProductDelegate::MenuProductDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), pictures_(new ThumbPictures(kThumb, kThumbRadius, [view = QPointer<QAbstractItemView>(view)] {
          // The view is held weakly, so a picture that arrives after the view is gone repaints
          // nothing.
          if (view)
              view->viewport()->update();
      }, this))
{
}

void MenuProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MenuProductModel*>(index.model());
    if (!model)
        return;
    const MenuProductModel::Row& row = model->rowAt(index.row());
    const Product& p = row.product;
    // The content is inset by 14 on both sides, while the separator below uses option.rect and
    // runs from edge to edge.
    const QRect r = option.rect.adjusted(14, 0, -14, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The first row has no line above it, so lines appear only between rows.
    if (index.row() > 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          AppTheme::color(AppTheme::line));

    // Thumbnail: the photo, stored locally or at a web address, else the emoji tile.
    const QRect thumbRect(r.left(), r.top() + (r.height() - kThumb) / 2, kThumb, kThumb);
    // The pixmaps are requested for the density of the device being painted, which keeps them
    // sharp on high-density screens.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPixmap picture = pictures_->picture(p.imagePath.value_or(QString()), ratio);
    painter->drawPixmap(thumbRect, picture.isNull() ? emojiBoxPixmap(p.photo, kThumb, kThumbRadius, ratio) : picture);

    // Right column: cost → price, markup under it, then "⋯".
    const int dotsWidth = 22;
    // QRect::right() is left + width − 1, hence the + 1: with r.right() at 345 the box starts at
    // 324 and covers 324 to 345, exactly 22 pixels.
    const QRect dots(r.right() - dotsWidth + 1, r.top(), dotsWidth, r.height());
    painter->setFont(AppTheme::sansFont(16, 600));
    painter->setPen(AppTheme::color(AppTheme::faint));
    painter->drawText(dots, Qt::AlignCenter, QStringLiteral("⋯"));

    const QString costText = groupNum(p.cost) + QStringLiteral(" → ");
    const QString priceText = groupNum(p.price);
    const QFont costFont = AppTheme::sansFont(13, 400);
    const QFont priceFont = AppTheme::sansFont(13, 700);
    const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(priceText);
    const int costWidth = QFontMetrics(costFont).horizontalAdvance(costText);
    const int right = dots.left() - 8;
    // Both text lines hang on the middle: in a row of 62 it lies 31 below the top, so the upper
    // line takes 11 to 31 and the lower one 31 to 49.
    const int mid = r.top() + r.height() / 2;
    painter->setFont(priceFont);
    painter->setPen(AppTheme::color(AppTheme::ink));
    painter->drawText(QRect(right - priceWidth, mid - 20, priceWidth, 20), Qt::AlignRight | Qt::AlignVCenter, priceText);
    painter->setFont(costFont);
    painter->setPen(AppTheme::color(AppTheme::muted));
    painter->drawText(QRect(right - priceWidth - costWidth, mid - 20, costWidth, 20), Qt::AlignRight | Qt::AlignVCenter,
                      costText);
    const QString markupText = menu::markupLabel(p.markup());
    painter->setFont(AppTheme::sansFont(11.5, 500));
    painter->setPen(AppTheme::color(AppTheme::faint));
    painter->drawText(QRect(right - 120, mid, 120, 18), Qt::AlignRight | Qt::AlignVCenter, markupText);
    // At least 60 is kept free for the markup even when the prices are short: prices 40 wide still
    // reserve 60, prices 120 wide reserve 120, plus a gap of 10.
    const int textRight = right - std::max(priceWidth + costWidth, 60) - 10;

    // Name and subtitle, cut with an ellipsis.
    const int textLeft = thumbRect.right() + 12;
    // In a very narrow row the right column can pass the thumbnail; the clamp then gives the texts
    // a width of 0 instead of a negative one.
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont nameFont = AppTheme::sansFont(14, 600);
    painter->setFont(nameFont);
    painter->setPen(AppTheme::color(AppTheme::ink));
    painter->drawText(QRect(textLeft, mid - 20, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(p.name, Qt::ElideRight, textWidth));
    const QFont subFont = AppTheme::sansFont(12, 400);
    painter->setFont(subFont);
    painter->setPen(AppTheme::color(AppTheme::muted));
    painter->drawText(QRect(textLeft, mid, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(subFont).elidedText(row.subtitle, Qt::ElideRight, textWidth));
    painter->restore();
}

QSize MenuProductDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The menu screen multiplies its row count by the same kRowHeight to size the list, so the
    // height must stay equal for all rows.
    return QSize(option.rect.width(), kRowHeight);
}
