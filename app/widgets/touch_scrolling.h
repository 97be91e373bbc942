#pragma once

// A register is a touch screen: every scrolling list, grid, sheet and page follows a finger (or a
// mouse drag) and keeps gliding after a flick. A press that turns into a drag never reaches the
// tile or button under it; a press released in place is an ordinary tap. When a scrolling area
// lies inside another, the innermost one that can move in the drag's direction takes the drag.
// A row that scrolls only sideways (chips, hall tabs) also scrolls by the vertical wheel, and
// hands the wheel on to the page once it reaches its end.

class QAbstractScrollArea;
class QApplication;

// From now on, every scroll area of the application scrolls so when it is first shown. Text
// editors keep the drag for selecting text; popup lists keep their own handling.
void installTouchScrolling(QApplication& app);

// Makes one scroll area scroll by drag and touch (once; later calls do nothing).
void enableTouchScrolling(QAbstractScrollArea* area);
