#pragma once

// Chips of the back-office pages: pills whose selected one is filled dark (0xFF2D2C28) with white
// text, the others white with a thin border and grey text. A chip row scrolls sideways on one
// line (tabs, filters); a chip group wraps onto further lines (reasons, workshops, units).

#include <QAbstractButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <functional>

class FlowLayout;
class QHBoxLayout;

// How the chips of a row or group look.
struct ChipLook {
    int height = 34;             // 0: as tall as the text and the vertical padding need
    int horizontalPadding = 13;
    int verticalPadding = 0;
    qreal fontSize = 12.5;
    int spacing = 6;
};

// One pill.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    Chip(const QString& label, bool selected, const ChipLook& look = {}, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    ChipLook look_;
};

// A choice among texts shown as chips; `onPick` gets the tapped chip's key, also when it is the
// selected one. Keys default to the labels.
struct ChipChoice {
    QStringList labels;
    QStringList keys{};     // empty: the labels
    QString selected{};     // the key of the selected chip
    std::function<void(const QString& key)> onPick{};
};

// The chips on one line that scrolls sideways without a scroll bar: by drag, by touch and by the
// vertical wheel (see touch_scrolling.h). The selected chip is kept in view.
class ChipRow : public QScrollArea {
    Q_OBJECT
public:
    explicit ChipRow(const ChipChoice& choice, const ChipLook& look = {}, QWidget* parent = nullptr);
    // Selects the chip with this key (none when no chip has it).
    void setSelected(const QString& key);
    QString selected() const { return selected_; }
    // The chip with this key, or null.
    Chip* chip(const QString& key) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bringSelectedIntoView();

    QStringList keys_;
    QString selected_;
    QList<Chip*> chips_;
};

// The chips wrapping onto further lines, `look.spacing` apart in both directions.
class ChipGroup : public QWidget {
    Q_OBJECT
public:
    explicit ChipGroup(const ChipChoice& choice, const ChipLook& look = {}, QWidget* parent = nullptr);
    void setSelected(const QString& key);
    QString selected() const { return selected_; }
    Chip* chip(const QString& key) const;

private:
    QStringList keys_;
    QString selected_;
    QList<Chip*> chips_;
};

// The wrapping group of the stock forms: 12 px padding, 7 px above and below, 12 pt text.
ChipLook wrappingChipLook();
