/*
 * Lays out child cards by hand from one width: the column count gives the card width, the aspect
 * gives the height, and place() and heightForWidth() share these helpers so the asked height
 * matches the drawn rows. Adding a card, changing the aspect or resizing places all cards again.
 */
#include "app/screens/kassa/halls_grid.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

HallsGrid::HallsGrid(int maxCard, int gap, QWidget* parent) : QWidget(parent), _maxCard(maxCard), _gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HallsGrid::addCard(QWidget* card)
{
    card->setParent(this);
    _cards.append(card);
    place();
}

void HallsGrid::setAspect(qreal widthToHeight)
{
    _aspect = widthToHeight > 0 ? widthToHeight : 1.0;
    updateGeometry();
    place();
}

int HallsGrid::cardHeightFor(int width) const
{
    return int(std::lround(cardSizeFor(width) / _aspect));
}

// With cards of at most 210 and a gap of 12, a width of 900 gives 1133 / 222 = 5 columns; four
// would need cards of 216.
int HallsGrid::columnsFor(int width) const
{
    // The fewest columns whose cards are no wider than the limit.
    return std::max(1, (width + _gap + _maxCard + _gap - 1) / (_maxCard + _gap));
}

int HallsGrid::cardSizeFor(int width) const
{
    const int columns = columnsFor(width);
    // Those 5 columns leave (900 - 48) / 5 = 170 px a card.
    return std::min(_maxCard, std::max(40, (width - _gap * (columns - 1)) / columns));
}

int HallsGrid::heightForWidth(int width) const
{
    if (_cards.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    // Rounds up: 7 cards in 3 columns take 9 / 3 = 3 rows.
    const int rows = int((_cards.size() + columns - 1) / columns);
    return rows * cardHeightFor(width) + (rows - 1) * _gap;
}

QSize HallsGrid::sizeHint() const
{
    return QSize(_maxCard * 3 + _gap * 2, heightForWidth(_maxCard * 3 + _gap * 2));
}

void HallsGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void HallsGrid::place()
{
    const int columns = columnsFor(width());
    const int size = cardSizeFor(width());
    const int height = cardHeightFor(width());
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setGeometry((i % columns) * (size + _gap), (i / columns) * (height + _gap), size, height);
}
