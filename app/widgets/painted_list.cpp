/*
 * Applies the shared look and scrolling of delegate-painted lists to a view that the caller owns.
 */
#include "app/widgets/painted_list.h"

#include <QListView>
#include <QScrollBar>

void setUpPaintedList(QListView* view)
{
    // One row's size is taken for the rest, so a delegate must not vary its heights.
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalScrollBar()->setSingleStep(24);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->setCursor(Qt::PointingHandCursor);
}
