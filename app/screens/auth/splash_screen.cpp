/*
 * Centres the product tile, its name, a turning ring and a status line in one column on a flat
 * background. The ring runs by itself: a timer moves its angle and asks for a repaint, and the
 * paint handler draws the arc from that angle. The screen keeps no state of its own and takes no
 * input.
 */
#include "app/screens/auth/splash_screen.h"

#include "app/theme.h"
#include "app/widgets/ui.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A small circular indicator in the accent colour that turns while it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(24, 24);
        auto* timer = new QTimer(this);
        timer->setInterval(16);
        // Steps 8° every 16 ms, so a full turn takes 45 ticks, about 720 ms. The modulo keeps the
        // angle in 0–352; update() only queues the repaint, and the timer dies with the widget.
        connect(timer, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 8) % 360;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppTheme::color(AppTheme::accent), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus makes
        // the 270° arc turn clockwise. The 2 px inset leaves room for half of the 2.5 px pen,
        // which would otherwise be cut at the edge.
        painter.drawArc(rect().adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    int angle_ = 0;
};

}  // namespace

QWidget* productTile(int size, QWidget* parent)
{
    auto* tile = new AppLabel(QStringLiteral("T"), AppTheme::serif(700, size * 0.5, Qt::white), parent);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(size, size);
    // Letter and corners scale with the tile: size 64 gives a 32-unit letter and, by integer
    // division, a 16 px radius.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; color: white;")
                            .arg(AppTheme::color(AppTheme::accent).name())
                            .arg(size / 4));
    return tile;
}

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(productTile(64, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* name = new AppLabel(QStringLiteral("Tolmaro"), AppTheme::serif(600, 28), this);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(new Spinner(this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* note = new AppLabel(QStringLiteral("Восстановление сессии…"),
                              AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), this);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addStretch();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
