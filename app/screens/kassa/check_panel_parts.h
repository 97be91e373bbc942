#pragma once

// The pieces both check panels are built from: the column heads and cells of the line list, the
// name column of a line, the client chip with its "✕", the check's comment and the pay button.

#include "app/register/check_doc.h"
#include "app/theme.h"

#include <QMargins>
#include <functional>

class AppLabel;
class HoverBox;
class QBoxLayout;
class QHBoxLayout;
class QWidget;

// A label of the line list `width` px wide (0: as wide as the layout gives), passing clicks on.
AppLabel* checkCell(const QString& text, const TextStyle& style, int width, Qt::Alignment align, QWidget* parent);

// The widths of the quantity, price and total columns.
struct CheckColumns {
    int qty = 0;
    int price = 0;
    int total = 0;
};
// "НАИМЕНОВАНИЕ", "КОЛ-ВО", "ЦЕНА" and "ИТОГО" over those columns.
QHBoxLayout* checkHeads(const TextStyle& style, const CheckColumns& columns, const QMargins& margins, QWidget* parent);

// The line's name and, below it, its variant and comment when it has any; `spacing` between them.
QBoxLayout* lineNames(const CheckLine& line, int spacing, QWidget* parent);

// The line's price and total in their columns, at the end of `row`.
void addLineAmounts(QHBoxLayout* row, const CheckLine& line, const CheckColumns& columns, QWidget* parent);

// The green chip of the attached client ("👤 Анна · −10%") with its "✕" (accessible name
// "Открепить клиента"); the chip is named `name`, its text `name` + "Text".
QWidget* clientChip(const QString& name, const QString& text, std::function<void()> onDetach, QWidget* parent);

// "💬 " and the check's comment, elided.
QWidget* checkCommentLabel(const QString& comment, QWidget* parent);

// The green "Оплатить" button with the amount due, faded while the due is below 1 sum.
HoverBox* payButton(qint64 due, int height, std::function<void()> onTap, QWidget* parent);
