/*
 * Fits text to the width a label is given, cutting it on every resize. Both labels cut from the
 * stored full text, never from what is shown, so widening the label brings the lost characters
 * back.
 */
#include "app/screens/kassa/fitted_labels.h"

#include <QResizeEvent>
#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : AppLabel(text, style, parent), _full(text)
{
    // Ignoring the size hint lets the row squeeze the label down to 20 pixels instead of growing
    // with the name.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(20);
    setAccessibleName(text);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    AppLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
}

ClampedLabel::ClampedLabel(const QString& text, const TextStyle& style, int lines, QWidget* parent)
    : AppLabel(text, style, parent), _full(text), _lines(lines)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing() * lines + 2);
    setAccessibleName(text);
}

// Text fits when its wrapped height is within the lines: two lines with a spacing of 16 allow 32
// pixels. If nothing fits, only the ellipsis remains.
QString clampedText(const QString& text, const QFontMetrics& metrics, int width, int lines)
{
    const int room = std::max(10, width);
    const auto fits = [&](const QString& candidate) {
        return metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, candidate).height()
            <= metrics.lineSpacing() * lines;
    };
    if (fits(text))
        return text;
    // Drop characters until the text with the ellipsis fits the lines.
    QString shown = text;
    int length = static_cast<int>(text.size());
    while (length > 0) {
        shown = text.left(--length).trimmed() + QStringLiteral("…");
        if (fits(shown))
            break;
    }
    return shown;
}

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    AppLabel::resizeEvent(event);
    const QString shown = clampedText(_full, fontMetrics(), event->size().width(), _lines);
    // Setting the text only when it differs avoids needless relayouts.
    if (text() != shown)
        setText(shown);
}
