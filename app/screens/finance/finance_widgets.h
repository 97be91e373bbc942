#pragma once

// Small pieces the tabs and sheets of the finance screen share: the summary card, the dashed
// "add" action, the segments of a two- or three-way choice, the captioned dropdown of the sheets,
// the dashed rule of the shift cards, the small captioned switch, and a grey caption-value line.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>


namespace finance {

// A white card with the caption in small grey type over the value in bold of `color`.
QWidget* summaryCard(const QString& caption, const QString& value, QColor color, const QString& name = {});

// A full-width action 46 high with the caption centred in the accent colour and a dashed outline.
class DashedAction : public QAbstractButton {
    Q_OBJECT
public:
    DashedAction(const QString& caption, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One segment of a segmented choice: selected white with a border and dark text, otherwise
// without fill or border and with grey text.
class Segment : public QAbstractButton {
    Q_OBJECT
public:
    Segment(const QString& caption, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

// Segments of equal width side by side on a light tile; `onPick` gets the tapped caption's index.
QWidget* segmentedChoice(const QStringList& captions, int selected, std::function<void(int)> onPick,
                         const QString& name = {});

// The caption above a dropdown of the sheets (the value shown is the first option when it is not
// among them; an empty choice is ignored).
QWidget* sheetDropdown(const QString& caption, const QString& value, const QStringList& options,
                       std::function<void(const QString&)> onChanged, const QString& name = {});

// A rule of 4-pixel dashes with 3-pixel gaps from the left edge.
class DashedRule : public QWidget {
public:
    explicit DashedRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A tiny bold grey caption above a switch; the switch reports the wanted position.
QWidget* miniToggle(const QString& caption, bool on, std::function<void(bool wanted)> onToggle, const QString& name = {});

// A white bordered box of lines, the caption grey at the left and the value bold at the right,
// thin rules between them.
QWidget* captionValueBox(const QList<std::pair<QString, QString>>& rows);

// A horizontal row of widgets taking equal widths, `spacing` apart.
QWidget* equalRow(const QList<QWidget*>& widgets, int spacing = 8);

}  // namespace finance
