#pragma once

// Small pieces the stock page and its forms share: the day stamp of new records, the column
// heads and number cells of the forms' tables, grey notes, tiles, the action row of the add
// chooser, the stat tile of the detail sheet and a horizontal line of widgets.

#include "app/widgets/form_field_caption.h"
#include "app/widgets/tap_row.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <initializer_list>

class AppState;
class PrimaryButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// Today as day.month ("05.03"), by the state's clock.
QString stockToday(const AppState& app);

// The head of a column of a form table: upper case, 9.5 bold, grey.
QLabel* columnHead(const QString& text, Qt::Alignment alignment);

// A compact right-aligned number field; `onChange` gets every edit.
QLineEdit* numberCell(const QString& text, std::function<void(const QString&)> onChange, const QString& hint = {},
                      int height = 38);

// A grey note that wraps (11.5).
QLabel* greyNote(const QString& text);

// A label in a tinted rounded square (an emoji tile).
QLabel* emojiTile(const QString& emoji, int size, qreal emojiSize, QRgb fill, int radius);

// The full-width button of the stock forms, in the accent colour unless told otherwise.
PrimaryButton* formButton(const QString& label, std::function<void()> onTap);

// A row of widgets, `spacing` apart; a null entry is a stretch.
QWidget* hLine(std::initializer_list<QWidget*> widgets, int spacing = 8);

// A row of the add chooser: emoji tile, title over subtitle, chevron.
QWidget* actionRow(const QString& emoji, const QString& title, const QString& subtitle, std::function<void()> onTap);

// A tile of the detail sheet: a grey label over a bold value.
QWidget* statTile(const QString& label, const QString& value, QRgb color = 0xFF141413);

// A column with the stock lists' insets (16 left and right, 2 above, 24 below).
QVBoxLayout* listColumn(QWidget* host);
