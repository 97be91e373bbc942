/*
 * Everything painted follows from position_, which setOn either jumps to its target or moves there
 * by animation ticks that each repaint. on_ changes at once in setOn, so the two disagree while
 * the knob slides.
 */
#include "app/widgets/pill_toggle.h"

#include "app/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

PillToggle::PillToggle(bool on, std::function<void(bool wanted)> onToggle, QWidget* parent)
    : QWidget(parent), on_(on), position_(on ? 1.0 : 0.0), onToggle_(std::move(onToggle))
{
    setFixedSize(40, 24);
    setAccessibleName(QStringLiteral("toggle"));
    if (onToggle_)
        setCursor(Qt::PointingHandCursor);
    else
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PillToggle::setOn(bool on, bool animated)
{
    on_ = on;
    const qreal target = on ? 1.0 : 0.0;
    if (!animated) {
        position_ = target;
        update();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(180);
    animation->setStartValue(position_);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        update();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PillToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour flips halfway through the slide, at 0.5, not at the moment on_ changes.
    painter.setBrush(position_ >= 0.5 ? AppTheme::color(AppTheme::success) : AppTheme::color(AppTheme::border));
    painter.drawRoundedRect(rect(), 12, 12);
    painter.setBrush(Qt::white);
    // The left edge runs from 2 to 18, so the 20 px knob ends at 38 and keeps a 2 px rim on both
    // sides.
    painter.drawEllipse(QRectF(2 + 16 * position_, 2, 20, 20));
}

void PillToggle::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the pill cancels the tap. on_ stays as it is until setOn is called.
    if (onToggle_ && rect().contains(event->position().toPoint()))
        onToggle_(!on_);
}
