/*
 * Free functions that turn values of a check into ready widgets or layouts. They keep no state and
 * update nothing later: texts, colours and the faded look are settled at the moment of the call,
 * so a changed check needs new pieces. Heads and amounts both go through checkCell() with the same
 * CheckColumns, which is what lines them up. Clicks are handed back through the callbacks the
 * caller passes in.
 */
#include "app/screens/kassa/check_panel_parts.h"

#include "app/register/check_panel_figures.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/utils/format.h"
#include "app/widgets/ui.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr QRgb kPayHover = 0xFF6A7C52;

}  // namespace

AppLabel* checkCell(const QString& text, const TextStyle& style, int width, Qt::Alignment align, QWidget* parent)
{
    auto* label = new AppLabel(text, style, parent);
    // Width 0 must skip this call, since a fixed width of 0 would make the label invisible. Such a
    // cell gets its width from the layout, like the name head with its stretch of 1.
    if (width > 0)
        label->setFixedWidth(width);
    // Callers give the horizontal side only; the vertical centring is added here.
    label->setAlignment(align | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The labels already belong to `parent`, but the returned layout has no owner yet, so the caller
// must add it to the layout of that same widget.
QHBoxLayout* checkHeads(const TextStyle& style, const CheckColumns& columns, const QMargins& margins, QWidget* parent)
{
    auto* heads = new QHBoxLayout;
    heads->setContentsMargins(margins);
    // Must equal the spacing of the line rows, or the heads drift away from their columns.
    // CheckPanel::lineRow() uses 4 as well.
    heads->setSpacing(4);
    heads->addWidget(checkCell(QStringLiteral("НАИМЕНОВАНИЕ"), style, 0, Qt::AlignLeft, parent), 1);
    heads->addWidget(checkCell(QStringLiteral("КОЛ-ВО"), style, columns.qty, Qt::AlignHCenter, parent));
    heads->addWidget(checkCell(QStringLiteral("ЦЕНА"), style, columns.price, Qt::AlignRight, parent));
    heads->addWidget(checkCell(QStringLiteral("ИТОГО"), style, columns.total, Qt::AlignRight, parent));
    return heads;
}

QBoxLayout* lineNames(const CheckLine& line, int spacing, QWidget* parent)
{
    auto* names = new QVBoxLayout;
    names->setSpacing(spacing);
    auto* name = new ElidedLabel(line.product.name, AppTheme::sans({.size = 13.5, .weight = 500}), parent);
    name->setObjectName(QStringLiteral("lineName"));
    names->addWidget(name);
    // Empty when the line has neither a variant nor a comment to show. Then no second label is
    // made and the row stays one text line high.
    const QString note = lineNoteText(line.modification, line.comment);
    if (!note.isEmpty()) {
        auto* noteLabel = new ElidedLabel(note, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::muted)}), parent);
        noteLabel->setObjectName(QStringLiteral("lineNote"));
        names->addWidget(noteLabel);
    }
    return names;
}

// Appends the price and then the total, so it has to be called after the name and the quantity are
// in the row.
void addLineAmounts(QHBoxLayout* row, const CheckLine& line, const CheckColumns& columns, QWidget* parent)
{
    auto* price = checkCell(groupNum(line.product.price), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}),
                            columns.price, Qt::AlignRight, parent);
    price->setObjectName(QStringLiteral("linePrice"));
    row->addWidget(price);
    // The total is computed from price and quantity at each drawing, not read from the line.
    auto* total = checkCell(groupNum(lineTotal(line.product.price, line.qty)), AppTheme::sans({.size = 13.5, .weight = 700}),
                            columns.total, Qt::AlignRight, parent);
    total->setObjectName(QStringLiteral("lineTotal"));
    row->addWidget(total);
}

// The whole chip is passive except for the "✕", which runs `onDetach`.
QWidget* clientChip(const QString& name, const QString& text, std::function<void()> onDetach, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(name);
    chip->setAttribute(Qt::WA_StyledBackground);
    // The name becomes part of a style sheet selector, so it has to be a plain identifier without
    // blanks.
    chip->setStyleSheet(QStringLiteral("#%1 { background: #EDF1E6; border-radius: 10px; }").arg(name));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 6, 6, 6);
    auto* label = new ElidedLabel(text, AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::success)}), chip);
    label->setObjectName(name + QStringLiteral("Text"));
    row->addWidget(label, 1);
    HoverBox* detach = textBox(QStringLiteral("✕"), AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::muted)}),
                               {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile), .radius = 10},
                               std::move(onDetach), chip);
    detach->setAccessibleName(QStringLiteral("Открепить клиента"));
    // Clears the margins inside the button so the glyph has the full 20 px square. With the radius
    // of 10, half that side, the button becomes a circle.
    detach->layout()->setContentsMargins(0, 0, 0, 0);
    detach->setFixedSize(20, 20);
    row->addWidget(detach);
    return chip;
}

QWidget* checkCommentLabel(const QString& comment, QWidget* parent)
{
    auto* label = new ElidedLabel(QStringLiteral("💬 ") + comment, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), parent);
    label->setObjectName(QStringLiteral("checkComment"));
    return label;
}

// The amounts are whole numbers, so "above 0" for the hover and "below 1" for the fading split at
// the same point: a due of 0 gives a half-transparent button with no hover change, a due of 1 a
// solid one that darkens. Fading is only a look: the button stays enabled and still calls `onTap`,
// so the handler has to deal with a zero due itself.
HoverBox* payButton(qint64 due, int height, std::function<void()> onTap, QWidget* parent)
{
    HoverBox* button = textBox(QStringLiteral("Оплатить ") + sum(due),
                               AppTheme::sans({.size = 16, .weight = 700, .color = AppTheme::color(AppTheme::white)}),
                               {.fill = AppTheme::color(AppTheme::success),
                                .hoverFill = due > 0 ? AppTheme::color(kPayHover) : AppTheme::color(AppTheme::success)},
                               std::move(onTap), parent);
    button->setObjectName(QStringLiteral("payButton"));
    button->setAccessibleName(QStringLiteral("Оплатить"));
    button->setFixedHeight(height);
    if (due < 1) {
        auto* faded = new QGraphicsOpacityEffect(button);
        faded->setOpacity(0.5);
        // The button takes ownership of the effect, so it needs no deletion here.
        button->setGraphicsEffect(faded);
    }
    // Makes the state readable as a property, without looking into the effect.
    button->setProperty("faded", due < 1);
    return button;
}
