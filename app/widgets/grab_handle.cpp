/*
 * Paints a fixed-size bar in the border colour, without a pen so that no outline is added.
 */
#include "app/widgets/grab_handle.h"

#include "app/theme.h"

#include <QPainter>

GrabHandle::GrabHandle(QSize size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size);
}

void GrabHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(AppTheme::border));
    // Half the height rounds the ends fully: 2 for a 4 px bar.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}
