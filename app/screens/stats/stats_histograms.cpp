/*
 * Paints the two bar charts of the sales report. Each constructor turns the raw values into bars
 * once, through stats::hourBars() or stats::dayBars(), and fixes the widget's height from
 * sizeHint(). paintEvent() then spreads the ready bars over the current width, so a resize needs
 * no new figures. Bars stand on a baseline kHourBand or kDayBand below the top edge, with the
 * captions under it.
 */
#include "app/screens/stats/stats_histograms.h"

#include "app/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

namespace {

// Baselines, measured from the top. The tallest bar is 72 px, so 76 leaves 4 px free over an hour
// bar, while 92 leaves 20 px for the value written over a weekday bar.
constexpr qreal kHourBand = 76;
constexpr qreal kHourGap = 2.5;
constexpr qreal kDayBand = 92;
constexpr qreal kDayGap = 8;

// A bar standing on `bottom` with its top corners rounded.
void drawBar(QPainter& painter, qreal left, qreal width, qreal bottom, const stats::Bar& bar, qreal radius)
{
    // A 2 px bar with radius 3 gets r = 2, so its curve ends on the baseline and not below it;
    // half the width keeps the two corners from crossing.
    const qreal r = std::min({radius, width / 2, bar.height});
    QPainterPath path;
    const qreal top = bottom - bar.height;
    path.moveTo(left, bottom);
    path.lineTo(left, top + r);
    path.quadTo(left, top, left + r, top);
    path.lineTo(left + width - r, top);
    path.quadTo(left + width, top, left + width, top + r);
    path.lineTo(left + width, bottom);
    path.closeSubpath();
    painter.fillPath(path, stats::barColor(bar.tone));
}

// Left edge and width of column `i` of `count` equal columns `gap` apart.
std::pair<qreal, qreal> column(qreal width, int count, qreal gap, int i)
{
    // With 300 px, 7 columns and a gap of 8, w is (300 - 48) / 7 = 36 and column 1 starts at 44.
    // `count` must not be 0; the paint loops call this just for existing bars.
    const qreal w = (width - gap * (count - 1)) / count;
    return {i * (w + gap), w};
}

QFont hourFont()
{
    return AppTheme::sansFont(8.5);
}

}  // namespace

HourHistogram::HourHistogram(const QList<qint64>& values, QWidget* parent)
    : QWidget(parent), _bars(stats::hourBars(values))
{
    setObjectName(QStringLiteral("hourHistogram"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize HourHistogram::sizeHint() const
{
    // The 4 px is the same gap as in `labelTop` of paintEvent(); change both together or the hour
    // numbers lose height.
    return QSize(300, int(kHourBand) + 4 + QFontMetrics(hourFont()).height());
}

void HourHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(_bars.size());
    painter.setFont(hourFont());
    painter.setPen(AppTheme::color(AppTheme::faint));
    const qreal labelTop = kHourBand + 4;
    for (int i = 0; i < count; ++i) {
        const auto [left, w] = column(width(), count, kHourGap, i);
        drawBar(painter, left, w, kHourBand, _bars.at(i), 3);
        // Two digits can be wider than a bar of about 10 px, so the text box reaches 6 px past it
        // on both sides. Naming every third hour keeps these boxes apart.
        if (i % 3 == 0)
            painter.drawText(QRectF(left - 6, labelTop, w + 12, height() - labelTop), Qt::AlignHCenter | Qt::AlignTop,
                             QString::number(i));
    }
}

DayHistogram::DayHistogram(const QList<qint64>& values, QWidget* parent)
    : QWidget(parent), _bars(stats::dayBars(values))
{
    setObjectName(QStringLiteral("dayHistogram"));
    // One label per value in the same order, so paintEvent() can use one index for bar, label and
    // weekday name.
    for (const qint64 v : values)
        _labels.append(stats::millionsLabel(v));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize DayHistogram::sizeHint() const
{
    return QSize(300, int(kDayBand) + 5 + QFontMetrics(AppTheme::sansFont(10, 600)).height());
}

void DayHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(_bars.size());
    const QFont valueFont = AppTheme::sansFont(9.5, 600);
    const QFont dayFont = AppTheme::sansFont(10, 600);
    const qreal valueHeight = QFontMetricsF(valueFont).height();
    for (int i = 0; i < count; ++i) {
        const auto [left, w] = column(width(), count, kDayGap, i);
        const stats::Bar& bar = _bars.at(i);
        drawBar(painter, left, w, kDayBand, bar, 5);
        painter.setFont(valueFont);
        painter.setPen(AppTheme::color(AppTheme::faint));
        // The value rides 3 px above its own bar: over a 72 px bar the text ends at 92 - 72 - 3 =
        // 17 px from the top.
        const qreal valueTop = kDayBand - bar.height - 3 - valueHeight;
        painter.drawText(QRectF(left, valueTop, w, valueHeight), Qt::AlignCenter, _labels.value(i));
        painter.setFont(dayFont);
        painter.setPen(AppTheme::color(AppTheme::muted));
        painter.drawText(QRectF(left, kDayBand + 5, w, height() - kDayBand - 5), Qt::AlignHCenter | Qt::AlignTop,
                         stats::weekdayNames().value(i));
    }
}
