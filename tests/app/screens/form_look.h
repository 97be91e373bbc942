#pragma once

// What the form tests of the back office check alike: the captions over the fields, where a
// field's box is drawn and where a text's ink lies.

#include <QImage>
#include <QRect>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <utility>

#include "app/widgets/ui.h"

namespace testsupport {

struct ShownCaption {
    QString text;
    bool kit = false;  // the back-office caption (upper case, small, bold, grey), not a field's own
};

// The captions shown over the fields under `root`, in creation order.
inline QList<ShownCaption> shownCaptions(QWidget* root)
{
    QList<ShownCaption> out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        if (label->objectName() == QStringLiteral("caption"))
            out.append({label->text(), true});
        else if (auto* field = qobject_cast<LabeledField*>(label->parentWidget()); field && field->caption() == label)
            out.append({label->text(), false});
    }
    return out;
}

// The first and last rows at column x of the grabbed window whose colour differs from `paper`,
// searched between the rows `from` and `to`: the top and bottom edges of a box drawn there.
inline std::pair<int, int> drawnSpan(const QImage& image, int x, int from, int to, QColor paper)
{
    int first = -1, last = -1;
    for (int y = std::max(0, from); y <= std::min(image.height() - 1, to); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > 24) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

// The first and last columns inside `area` of the image that hold a pixel far from `paper`:
// where a text or a mark was drawn; -1 and -1 for none.
inline std::pair<int, int> inkColumns(const QImage& image, const QRect& area, QColor paper, int threshold = 120)
{
    int first = -1, last = -1;
    const QRect within = area.intersected(image.rect());
    for (int x = within.left(); x <= within.right(); ++x)
        for (int y = within.top(); y <= within.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > threshold) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    return {first, last};
}

}  // namespace testsupport
