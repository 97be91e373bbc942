#include "app/screens/kassa/checks_dropdown.h"

#include "app/theme.h"

#include <QMouseEvent>
#include <QPainter>

DropdownLayer::DropdownLayer(std::function<void()> onOutside, QWidget* parent)
    : QWidget(parent), _onOutside(std::move(onOutside))
{
    setObjectName(QStringLiteral("checksDropdownLayer"));
}

void DropdownLayer::mousePressEvent(QMouseEvent* event)
{
    // The tap only closes the dropdown; it never reaches the control below.
    event->accept();
    auto action = _onOutside;
    action();
}

DropdownCard::DropdownCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checksDropdown"));
}

void DropdownCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(0x1F141413));
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, 0), 14, 14);
    painter.setBrush(AppTheme::color(AppTheme::white));
    painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5), 14, 14);
}
