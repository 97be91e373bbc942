/*
 * Draws receipt lines on a fixed-width slip whose height follows its content. setLines() stores
 * the lines, measures them with layOut(nullptr) and fixes the height; paintEvent() draws the paper
 * and then runs the same layOut() with a painter. Because both go through one function, the
 * measured height and the painted positions agree. lookOf() gives the face, ink and alignment per
 * kind of line, and wrapWords() breaks the text of titles, notes and closings.
 */
#include "app/screens/settings/receipt_preview.h"

#include "app/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kWidth = 230;
constexpr qreal kSide = 13;
constexpr qreal kTop = 13;
constexpr qreal kBottom = 15;
constexpr QRgb kPaper = 0xFFFFFDF6;
constexpr QRgb kGreyInk = 0xFF8A877E;
constexpr QRgb kRuleInk = 0xFFD1CEC2;

QFont mono(qreal size, int weight = 400)
{
    // The generic family alone: a colour-emoji face next to it would also take the digits.
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    // The size has to be set in pixels: layOut() multiplies pixelSize() for the line height, and
    // Qt returns -1 there for a font sized in points.
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// How a kind of line is drawn: its face, ink and alignment.
struct LineLook {
    QFont font;
    QColor ink;
    Qt::Alignment align;
};

LineLook lookOf(ReceiptPreviewLine::Kind kind)
{
    using Kind = ReceiptPreviewLine::Kind;
    const QColor ink = AppTheme::color(AppTheme::ink);
    switch (kind) {
    case Kind::Title:
        return {mono(11, 700), ink, Qt::AlignHCenter};
    case Kind::Total:
        return {mono(11, 700), ink, Qt::AlignLeft};
    case Kind::Closing:
        return {mono(10, 700), ink, Qt::AlignHCenter};
    case Kind::Note:
        return {mono(10), QColor::fromRgba(kGreyInk), Qt::AlignLeft};
    // layOut() deals with Rule before it asks for a look, so the fall-through look below serves
    // plain rows.
    case Kind::Row:
    case Kind::Rule:
        break;
    }
    return {mono(10), ink, Qt::AlignLeft};
}

// The text broken at blanks into lines that fit the width (a word longer than the width keeps a
// line of its own); an empty text is one empty line.
QStringList wrapWords(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    QString current;
    bool first = true;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString tried = first ? word : current + QLatin1Char(' ') + word;
        // A line is closed only when it holds something, so an overlong word after a leading blank
        // doesn't leave an empty line before it.
        if (!first && !current.isEmpty() && metrics.horizontalAdvance(tried) > width) {
            lines.append(current);
            current = word;
        } else {
            current = tried;
        }
        first = false;
    }
    lines.append(current);
    return lines;
}

}  // namespace

ReceiptPreview::ReceiptPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("receiptPreview"));
    setFixedWidth(kWidth);
    // With no lines yet this is the two margins alone, 13 + 15 = 28 px.
    setFixedHeight(int(std::ceil(layOut(nullptr))));
}

void ReceiptPreview::setLines(const QList<ReceiptPreviewLine>& lines)
{
    lines_ = lines;
    setFixedHeight(int(std::ceil(layOut(nullptr))));
    // The new lines may need the same height as the old ones; then the resize does nothing and
    // this call alone brings the repaint.
    update();
}

// Every step must move y equally with and without a painter, or the fixed height stops matching
// the drawing. A one-line title, a rule, two rows and the total take 13 + 16.5 + 15 + 30 + 27.5 +
// 15 = 117 px.
qreal ReceiptPreview::layOut(QPainter* painter) const
{
    using Kind = ReceiptPreviewLine::Kind;
    const qreal width = kWidth - 2 * kSide;
    qreal y = kTop;
    auto rule = [&](qreal above, qreal below) {
        y += above;
        if (painter)
            painter->fillRect(QRectF(kSide, y, width, 1), QColor::fromRgba(kRuleInk));
        y += 1 + below;
    };
    for (const ReceiptPreviewLine& line : lines_) {
        if (line.kind == Kind::Rule) {
            rule(7, 7);
            continue;
        }
        if (line.kind == Kind::Total)
            rule(5, 5);
        if (line.kind == Kind::Closing)
            y += 6;
        const LineLook look = lookOf(line.kind);
        const QFontMetricsF metrics(look.font);
        const qreal lineHeight = look.font.pixelSize() * 1.5;
        // Centres the glyph box in the line height, half of the spare space above it and half
        // below.
        const qreal lead = (lineHeight - metrics.height()) / 2;
        if (line.kind == Kind::Row || line.kind == Kind::Total) {
            if (painter) {
                painter->setFont(look.font);
                painter->setPen(look.ink);
                const QRectF box(kSide, y + lead, width, metrics.height());
                painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, line.text);
                painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, line.amount);
            }
            // Rows and totals share one line between text and amount and aren't wrapped, so they
            // take exactly one line height.
            y += lineHeight;
            continue;
        }
        // Wrapped text: each line of it takes the line height.
        const QStringList wrapped = wrapWords(line.text, metrics, width);
        if (painter) {
            painter->setFont(look.font);
            painter->setPen(look.ink);
            for (int i = 0; i < wrapped.size(); ++i)
                painter->drawText(QRectF(kSide, y + i * lineHeight + lead, width, metrics.height()),
                                  look.align | Qt::AlignVCenter | Qt::TextSingleLine, wrapped[i]);
        }
        y += lineHeight * wrapped.size();
    }
    return y + kBottom;
}

void ReceiptPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the 1 px border on whole pixels, and the 2.5 px left at the bottom hold
    // the shadow, which is shifted down by 2.
    const QRectF paper = QRectF(rect()).adjusted(1.5, 0.5, -1.5, -2.5);
    // A soft shadow under the slip, then the paper with its thin border.
    QPainterPath shadow;
    shadow.addRoundedRect(paper.translated(0, 2), 4, 4);
    painter.fillPath(shadow, AppTheme::color(AppTheme::cardShadow));
    QPainterPath slip;
    slip.addRoundedRect(paper, 4, 4);
    painter.fillPath(slip, QColor::fromRgba(kPaper));
    painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
    painter.drawPath(slip);
    painter.setClipRect(paper);
    layOut(&painter);
}
