/*
 * Draws a row of equal segments on one track and turns a mouse release into a choice. Painting and
 * hit testing both take their geometry from segment(), so the area that reacts is the area that is
 * drawn. A release ends in pick(), which stores the key, asks for a repaint and then calls the
 * callback; code that calls pick() itself takes the same path.
 */
#include "app/screens/stats/period_control.h"

#include "app/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kInset = 3;
constexpr qreal kGap = 2;
constexpr int kLabelPadY = 7;

QFont labelFont()
{
    return AppTheme::sansFont(12.5, 600);
}

}  // namespace

PeriodControl::PeriodControl(QList<stats::Choice> choices, const QString& selected,
                             std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), _choices(std::move(choices)), _selected(selected), _onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("periodControl"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList labels;
    for (const stats::Choice& c : _choices)
        labels.append(c.label);
    setAccessibleName(labels.join(QStringLiteral(" / ")));
}

QSize PeriodControl::sizeHint() const
{
    return QSize(300, int(2 * kInset) + 2 * kLabelPadY + QFontMetrics(labelFont()).height());
}

QRectF PeriodControl::segment(int i) const
{
    const int count = int(_choices.size());
    const qreal inner = width() - 2 * kInset;
    // Both callers loop over the choices, so count is at least 1 here. Three choices in a width of
    // 300: inner is 294, the gaps take 4, each segment is 290 / 3 ≈ 96.67 wide and the second
    // starts at about 101.67.
    const qreal w = (inner - kGap * (count - 1)) / count;
    return QRectF(kInset + i * (w + kGap), kInset, w, height() - 2 * kInset);
}

bool PeriodControl::pick(const QString& key)
{
    for (const stats::Choice& c : _choices)
        if (c.key == key) {
            // Stored before the callback runs, so a callback that reads selected() gets the new
            // key. Picking the chosen segment again also calls it.
            _selected = key;
            update();
            if (_onPick)
                _onPick(key);
            return true;
        }
    return false;
}

void PeriodControl::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < _choices.size(); ++i)
        if (segment(i).contains(event->position())) {
            pick(_choices.at(i).key);
            return;
        }
}

void PeriodControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::color(AppTheme::tile));
    painter.drawRoundedRect(QRectF(rect()), 11, 11);
    painter.setFont(labelFont());
    for (int i = 0; i < _choices.size(); ++i) {
        const QRectF box = segment(i);
        const bool chosen = _choices.at(i).key == _selected;
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::color(AppTheme::cardShadow));
            // The shadow is the same shape one pixel lower, drawn first so that the white segment
            // leaves only its lower edge visible.
            painter.drawRoundedRect(box.translated(0, 1), 9, 9);
            painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
            painter.setBrush(AppTheme::color(AppTheme::white));
            // A pen is centred on the outline; the half-pixel inset keeps the border inside the
            // segment.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        }
        painter.setPen(AppTheme::color(chosen ? AppTheme::ink : AppTheme::muted));
        painter.drawText(box, Qt::AlignCenter, _choices.at(i).label);
    }
}
