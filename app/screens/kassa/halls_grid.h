#pragma once

// A grid of cards: as many columns as fit cards of at most `maxCard` px, `gap` px apart, every
// card as wide as the columns allow and as high as its width divided by the aspect (square by
// default).

#include <QList>
#include <QWidget>

class HallsGrid : public QWidget {
    Q_OBJECT
public:
    explicit HallsGrid(int maxCard, int gap, QWidget* parent = nullptr);

    void addCard(QWidget* card);
    // Width to height of a card.
    void setAspect(qreal widthToHeight);
    const QList<QWidget*>& cards() const { return _cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    int cardSizeFor(int width) const;
    int cardHeightFor(int width) const;
    void place();

    int _maxCard;
    int _gap;
    qreal _aspect = 1.0;
    QList<QWidget*> _cards;
};
