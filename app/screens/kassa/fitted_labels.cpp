#include "app/screens/kassa/fitted_labels.h"

#include <QResizeEvent>
#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : AppLabel(text, style, parent), _full(text)
{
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

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    AppLabel::resizeEvent(event);
    const QFontMetrics fm = fontMetrics();
    const int width = std::max(10, event->size().width());
    const auto fits = [&](const QString& text) {
        return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() <= fm.lineSpacing() * _lines;
    };
    QString shown = _full;
    if (!fits(_full)) {
        // Drop characters until the text with the ellipsis fits the lines.
        int length = static_cast<int>(_full.size());
        while (length > 0) {
            shown = _full.left(--length).trimmed() + QStringLiteral("…");
            if (fits(shown))
                break;
        }
    }
    if (text() != shown)
        setText(shown);
}
