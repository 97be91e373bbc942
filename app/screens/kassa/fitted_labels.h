#pragma once

// Labels that keep long names from pushing their row apart: one line cut with an ellipsis at the
// width the label gets, or a few centred lines cut the same way. The full text stays the
// accessible name.

#include "app/widgets/ui.h"

class ElidedLabel : public AppLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
    QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _full;
};

// `text` as it shows in at most `lines` word-wrapped lines of `width`: whole, or cut with "…".
QString clampedText(const QString& text, const QFontMetrics& metrics, int width, int lines);

// At most `lines` centred lines; it ignores mouse clicks, so the tile under it takes them.
class ClampedLabel : public AppLabel {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, const TextStyle& style, int lines, QWidget* parent = nullptr);
    QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _full;
    int _lines;
};
