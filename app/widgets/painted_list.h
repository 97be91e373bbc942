#pragma once

// Set-up of a list view whose rows a delegate paints, every row as high as the others: the view
// places tens of thousands of rows without asking each, scrolls by pixels, selects nothing and
// draws no frame or background of its own, so the card beneath shows through.

class QListView;

void setUpPaintedList(QListView* view);
