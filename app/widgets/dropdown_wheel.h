#pragma once

// A closed dropdown never takes the mouse wheel: turning the wheel over one while scrolling a page
// or a sheet scrolls on and leaves its value alone. The rule holds for every dropdown and combo box
// of the program, and for number boxes with arrows, wherever they are made.

class QApplication;

void installDropdownWheelRule(QApplication& app);
