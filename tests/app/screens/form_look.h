#pragma once

// What the form tests of the back office check alike: the captions over the fields, where a
// field's box is drawn and where a text's ink lies.

#include <QImage>
#include <QRect>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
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

// Whether the one-line editor sits in the kit's text field as the window draws it: a box at
// least 44 px high with rounded corners (the paper shows in them), and the text kept 10 px in
// from the border. Reported through the test's expectations.
inline void expectKitTextField(QWidget* window, QLineEdit* edit)
{
    // The kit's field draws its box around the editor; a bare editor is its own box.
    QWidget* frame = qobject_cast<LabeledField*>(edit->parentWidget()->parentWidget()) ? edit->parentWidget() : edit;
    const QRect box(frame->mapTo(window, QPoint(0, 0)), frame->size());
    const QImage shown = window->grab().toImage();
    const auto far = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
    };
    const QColor paper = shown.pixelColor(box.left() - 3, box.center().y());
    EXPECT_GE(box.height(), 44);
    EXPECT_FALSE(far(shown.pixelColor(box.topLeft() + QPoint(1, 1)), paper)) << "square corner";
    EXPECT_TRUE(far(shown.pixelColor(box.center().x(), box.top()), paper)) << "no border along the top";
    const auto ink = inkColumns(shown, box.adjusted(3, box.height() / 4, -3, -box.height() / 4), Qt::white);
    EXPECT_GE(ink.first - box.left(), 10) << "text on the border";
}

}  // namespace testsupport
