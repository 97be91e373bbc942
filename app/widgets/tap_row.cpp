/*
 * Runs a callback when the row is clicked, takes its size from the layout that callers fill, and
 * paints only a tint while held down.
 */
#include "app/widgets/tap_row.h"

#include "app/theme.h"

#include <QHBoxLayout>
#include <QPainter>

TapRow::TapRow(std::function<void()> onTap, QWidget* parent) : QAbstractButton(parent), row_(new QHBoxLayout(this))
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        // An empty callback makes a tap do nothing.
        if (onTap)
            onTap();
    });
}

QSize TapRow::sizeHint() const
{
    return row_->sizeHint();
}

void TapRow::paintEvent(QPaintEvent*)
{
    if (isDown()) {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::color(AppTheme::tile));
    }
}
