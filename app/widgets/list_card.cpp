/*
 * Stacks row widgets in a vertical layout without gaps and paints the card behind them. A list
 * parallel to the layout keeps the order and tint of the rows, and painting reads the widgets'
 * current geometry, so tints and dividers follow the layout. Child widgets draw after their
 * parent, so a tint shows wherever a row leaves its own background unpainted. A free function
 * builds the placeholder block, which can be added like another row.
 */
#include "app/widgets/list_card.h"

#include "app/theme.h"
#include "app/widgets/ui.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kRadius = 16;
}

ListCard::ListCard(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    // Room for the 1 px border and the shadow below it.
    layout_->setContentsMargins(1, 1, 1, 3);
    layout_->setSpacing(0);
}

void ListCard::addRow(QWidget* row, QColor tint)
{
    row->setParent(this);
    row->setAutoFillBackground(false);
    layout_->addWidget(row);
    rows_.append({row, tint});
    update();
}

void ListCard::clear()
{
    for (const Row& row : rows_) {
        // Hiding takes the row out of the layout's calculations at once; deleteLater() lets a
        // signal handler inside the row finish before the widget goes.
        row.widget->hide();
        row.widget->deleteLater();
    }
    rows_.clear();
    update();
}

void ListCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel insets put the 1 px border on whole pixels.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
    // Faint shadow: offset 0/1, blur 3.
    for (int i = 3; i >= 1; --i) {
        // The largest ring comes first: i = 3 grows the card by 1.5 px at a third of the alpha, i
        // = 1 by 0.5 px at full alpha. Moved down by 1, the widest ends exactly at the widget's
        // bottom edge (-2.5 + 1 + 1.5 = 0).
        QColor shadow = AppTheme::color(AppTheme::cardShadow);
        shadow.setAlphaF(shadow.alphaF() / i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.translated(0, 1).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), kRadius + i / 2.0,
                                kRadius + i / 2.0);
    }
    QPainterPath outline;
    outline.addRoundedRect(card, kRadius, kRadius);
    painter.fillPath(outline, AppTheme::color(AppTheme::white));
    painter.save();
    painter.setClipPath(outline);
    for (int i = 0; i < rows_.size(); ++i) {
        const QRect area = rows_.at(i).widget->geometry();
        if (rows_.at(i).tint.isValid())
            painter.fillRect(QRect(0, area.top(), width(), area.height()), rows_.at(i).tint);
        if (i > 0)
            painter.fillRect(QRect(0, area.top(), width(), 1), AppTheme::color(AppTheme::line));
    }
    painter.restore();
    painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

QWidget* listCardEmpty(const QString& emoji, const QString& title, const QString& text, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(20, 30, 20, 30);
    column->setSpacing(0);
    if (!emoji.isEmpty()) {
        auto* icon = new AppLabel(emoji, AppTheme::sans({.size = 30}), block);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addSpacing(8);
    }
    if (!title.isEmpty()) {
        auto* heading = new AppLabel(title, AppTheme::sans({.size = 13.5, .weight = 600}), block);
        heading->setAlignment(Qt::AlignCenter);
        heading->setWordWrap(true);
        column->addWidget(heading);
        column->addSpacing(3);
    }
    auto* body = new AppLabel(text, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), block);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    column->addWidget(body);
    return block;
}
