/*
 * Builds the small widgets and text styles that several reports put together. The functions return
 * new widgets without a parent, which the caller has to place in a layout or card. tableHeader()
 * must be given the same column widths as the rows below it, since header and rows are laid out
 * separately.
 */
#include "app/screens/stats/stats_parts.h"

#include "app/widgets/list_card.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace statsparts {

namespace {

// A caption that sorts its column when tapped.
class TappableHead : public AppLabel {
public:
    TappableHead(const QString& text, const TextStyle& style, std::function<void()> onTap)
        : AppLabel(text, style), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the caption does nothing, so a press can be called off by sliding away
        // before letting go.
        if (rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

}  // namespace

ListCard* emptyCard(const QString& text)
{
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("emptyCard"));
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 28, 20, 28);
    auto* label = new AppLabel(text, AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::faint)}));
    label->setObjectName(QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    // The padding sits on `box`, so the card itself needs no margins of its own for this text.
    card->addRow(box);
    return card;
}

QWidget* footNote(const QString& text, int padH)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(padH, 2, padH, 0);
    auto* label = new AppLabel(text, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::faint)}));
    label->setObjectName(QStringLiteral("footNote"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return box;
}

// Fixed columns come off the width first and the first caption gets the rest. Columns of 40, 72,
// 72 and 76 px with four gaps of 8 take 292 px, plus kTableInset on both sides.
QWidget* tableHeader(const QString& first, const QList<HeadColumn>& columns)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("tableHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kTableInset, 10, kTableInset, 8);
    layout->setSpacing(8);
    layout->addWidget(columnHead(first, Qt::AlignLeft), 1);
    for (const HeadColumn& column : columns) {
        // A HeadColumn given without a colour holds an invalid QColor, which selects the muted
        // default here.
        const QColor color = column.color.isValid() ? column.color : AppTheme::color(AppTheme::muted);
        QLabel* head = nullptr;
        // An empty std::function tests false, so columns listed with just text and width become
        // plain captions.
        if (column.onTap)
            head = new TappableHead(column.text, AppTheme::sans({.size = 10, .weight = 700, .color = color,
                                                                 .letterSpacing = 0.4}),
                                    column.onTap);
        else
            head = columnHead(column.text, Qt::AlignRight, color);
        // Set for both kinds of caption, because TappableHead is created without an alignment.
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->setFixedWidth(column.width);
        layout->addWidget(head);
    }
    return row;
}

TextStyle plainCell(qreal size)
{
    return AppTheme::sans({.size = size, .color = AppTheme::color(AppTheme::muted)});
}

TextStyle boldCell(qreal size)
{
    // No colour is given here or in titleCell(), so both take the default colour of
    // AppTheme::sans(); plainCell() and greenCell() set theirs.
    return AppTheme::sans({.size = size, .weight = 700});
}

TextStyle greenCell(qreal size)
{
    return AppTheme::sans({.size = size, .weight = 600, .color = AppTheme::color(AppTheme::success)});
}

TextStyle titleCell(int weight, qreal size)
{
    return AppTheme::sans({.size = size, .weight = weight});
}

}  // namespace statsparts
