#pragma once

// The sample receipt of the settings page: a 230 px slip of warm paper on which the preview
// lines are painted in a monospace face (line height 1.5), as tall as its lines need.

#include "app/screens/settings/receipt_preview_lines.h"

#include <QWidget>

class ReceiptPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPreview(QWidget* parent = nullptr);
    void setLines(const QList<ReceiptPreviewLine>& lines);
    const QList<ReceiptPreviewLine>& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints the lines when given a painter, and returns the height they take either way.
    qreal layOut(QPainter* painter) const;

    QList<ReceiptPreviewLine> lines_;
};
