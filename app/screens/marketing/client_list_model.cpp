/*
 * Filters the clients into a flat list and paints each row by hand. The model keeps its own copies
 * of the clients that pass, so the source list may change without disturbing the view until the
 * next refill. The delegate bypasses data() and reads the whole client through clientAt(), which
 * ties it to this model class; data() serves the name and the id to other readers.
 */
#include "app/screens/marketing/client_list_model.h"

#include "app/screens/marketing/marketing_figures.h"
#include "app/theme.h"

#include <QPainter>
#include <QPainterPath>

void ClientListModel::refill(const QList<Client>& clients, const QString& search, const QString& groupFilter)
{
    // The reset pair must enclose the whole change of rows_, because views drop their old indexes
    // on it. References handed out by clientAt() end here too.
    beginResetModel();
    rows_.clear();
    for (const Client& client : clients)
        if (clientPassesFilter(client, search, groupFilter))
            rows_.append(client);
    endResetModel();
}

int ClientListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so only the invisible root reports rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ClientListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Client& client = rows_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return client.name;
    if (role == Qt::UserRole)
        return client.id;
    return {};
}

// Changes the painter's font and pen and does not put them back; the caller saves the painter or
// sets its own afterwards.
void paintBadge(QPainter* painter, const QString& text, QRgb color, QRgb background, int right, int centreY)
{
    const QFont font = AppTheme::sansFont(10.5, QFont::Bold);
    const QFontMetrics metrics(font);
    // The 16 is 8 pixels of padding on either side: a text 44 wide with its right edge at 300
    // gives a pill from 240 to 300. The radius of 10 is half the height of 20, which makes the
    // ends round.
    const int width = metrics.horizontalAdvance(text) + 16;
    const QRectF pill(right - width, centreY - 10, width, 20);
    QPainterPath path;
    path.addRoundedRect(pill, 10, 10);
    painter->fillPath(path, AppTheme::color(background));
    painter->setFont(font);
    painter->setPen(AppTheme::color(color));
    painter->drawText(pill, Qt::AlignCenter, text);
}

void ClientRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // With another model, a proxy included, the cast gives null and the row stays unpainted.
    const auto* model = qobject_cast<const ClientListModel*>(index.model());
    if (!model)
        return;
    const Client& client = model->clientAt(index.row());
    const QRect r = option.rect;
    // One painter serves all the rows of the view, so the hint, pen, brush and font set below must
    // not leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(r, AppTheme::color(option.state & QStyle::State_MouseOver ? AppTheme::background : AppTheme::white));
    // The separator is drawn at the top of a row, so the first row has none.
    if (index.row() > 0)
        painter->fillRect(QRect(r.left() + 14, r.top(), r.width() - 28, 1), AppTheme::color(AppTheme::line));

    const QRect circle(r.left() + 14, r.center().y() - 19, 38, 38);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::color(AppTheme::tile));
    painter->drawEllipse(circle);
    painter->setPen(AppTheme::color(AppTheme::muted));
    painter->setFont(AppTheme::sansFont(13, QFont::DemiBold));
    painter->drawText(circle, Qt::AlignCenter, client.initials());

    const BadgeColours colours = groupBadgeColours(client.group);
    // The 30 pixels right of this edge are kept for the arrow.
    const int right = r.right() - 30;
    const QString spent = clientSpentText(client.totalSpent);
    const QFont spentFont = AppTheme::sansFont(12);
    // The column is as wide as the wider of its two texts. The badge font and the 16 repeat those
    // of paintBadge and must change together with them, or names could run under the badge.
    const int rightColumn = std::max(QFontMetrics(spentFont).horizontalAdvance(spent),
                                     QFontMetrics(AppTheme::sansFont(10.5, QFont::Bold)).horizontalAdvance(client.group) + 16);
    if (!client.group.isEmpty())
        paintBadge(painter, client.group, colours.text, colours.background, right, r.top() + 22);
    painter->setFont(spentFont);
    painter->setPen(AppTheme::color(AppTheme::muted));
    painter->drawText(QRect(right - rightColumn, r.top() + 34, rightColumn, 20), Qt::AlignRight | Qt::AlignVCenter, spent);
    painter->setFont(AppTheme::sansFont(18));
    painter->setPen(AppTheme::color(AppTheme::faint));
    painter->drawText(QRect(r.right() - 24, r.top(), 14, r.height()), Qt::AlignCenter, QStringLiteral("›"));

    const int textLeft = circle.right() + 12;
    // In a row 360 wide starting at 0, right is 329 and textLeft is 63; a right column of 90
    // leaves 329 - 90 - 10 - 63 = 166 pixels. The lower bound of 0 covers a row too narrow for
    // both columns.
    const int textWidth = std::max(0, right - rightColumn - 10 - textLeft);
    const QFont nameFont = AppTheme::sansFont(14.5, QFont::DemiBold);
    painter->setFont(nameFont);
    painter->setPen(AppTheme::color(AppTheme::ink));
    painter->drawText(QRect(textLeft, r.top() + 12, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(client.name, Qt::ElideRight, textWidth));
    const QFont phoneFont = AppTheme::sansFont(12);
    painter->setFont(phoneFont);
    painter->setPen(AppTheme::color(AppTheme::muted));
    painter->drawText(QRect(textLeft, r.top() + 34, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(phoneFont).elidedText(client.phone, Qt::ElideRight, textWidth));
    painter->restore();
}

QSize ClientRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for each client, which the view relies on when it treats its items as
    // uniform.
    return {option.rect.width(), kRowHeight};
}
