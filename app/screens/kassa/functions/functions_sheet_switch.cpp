/*
 * Draws the switch from two values: on_ picks the track colour and changes at once, while knob_
 * follows the animation and repaints at each step.
 */
#include "app/screens/kassa/functions/functions_sheet_switch.h"

#include "app/theme.h"

#include <QPainter>
#include <QVariantAnimation>

SheetSwitch::SheetSwitch(bool on, QWidget* parent)
    : QWidget(parent), on_(on), knob_(on ? 1 : 0), slide_(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    // Taps pass through to the row underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    slide_->setDuration(180);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob_ = value.toReal();
        update();
    });
}

void SheetSwitch::setOn(bool on)
{
    if (on_ == on)
        return;
    on_ = on;
    slide_->stop();
    // Starting from the current knob_ keeps a flip in mid-slide from jumping: turned off at 0.6,
    // it runs from 0.6 to 0.
    slide_->setStartValue(knob_);
    slide_->setEndValue(on ? 1.0 : 0.0);
    slide_->start();
    update();
}

void SheetSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(on_ ? AppTheme::success : AppTheme::border));
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    const qreal diameter = height() - 6;
    // At 44 × 26 the knob is 20 wide, so x runs from 3 to 21 and 3 pixels stay free at either end.
    const qreal x = 3 + knob_ * (width() - 6 - diameter);
    painter.setBrush(AppTheme::color(AppTheme::white));
    painter.drawEllipse(QRectF(x, 3, diameter, diameter));
}
