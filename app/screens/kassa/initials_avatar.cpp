/*
 * Paints a filled circle with the initials centred in it, in a widget of fixed size that lets
 * mouse events through to whatever lies beneath.
 */
#include "app/screens/kassa/initials_avatar.h"

#include "app/theme.h"

#include <QPainter>

InitialsAvatar::InitialsAvatar(const QString& initials, int size, QWidget* parent) : QWidget(parent), _initials(initials)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(AppTheme::tile));
    painter.drawEllipse(rect());
    painter.setPen(AppTheme::color(AppTheme::muted));
    // The text scales with the circle: a width of 40 gives a font size of 14.
    painter.setFont(AppTheme::sansFont(width() * 0.35, 700));
    painter.drawText(rect(), Qt::AlignCenter, _initials);
}
