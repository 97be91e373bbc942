#pragma once

// A 1 px line in the line colour: between the rows of a list, under a block of figures.

class QWidget;

QWidget* hairline(QWidget* parent = nullptr);
