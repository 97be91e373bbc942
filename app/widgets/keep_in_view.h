#pragma once

// Keeps one widget of a sideways scrolling row in view, with a little of its neighbour beside it
// so the row reads as one that goes on: a selected chip stays visible when the row is built anew
// (which starts it at its left end), laid out again or narrowed.

class QScrollArea;
class QWidget;

// Scrolls `area` now so that `target` shows.
void scrollToShow(QScrollArea* area, QWidget* target);

// Scrolls `area` so that `target` shows once it is laid out, and again whenever the area or its
// content changes size. Nothing to undo: it ends with the area or the target.
void keepInView(QScrollArea* area, QWidget* target);
