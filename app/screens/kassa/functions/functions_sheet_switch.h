#pragma once

// The on/off switch of the functions sheet's switch rows: the success colour when on, the border
// colour when off, the knob sliding to its side in 180 ms. It only shows a value; the row around
// it takes the tap.

#include <QWidget>

class QVariantAnimation;

class SheetSwitch : public QWidget {
    Q_OBJECT
public:
    explicit SheetSwitch(bool on, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    // Slides the knob to the new side.
    void setOn(bool on);
    QSize sizeHint() const override { return QSize(44, 26); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
    qreal knob_;  // 0 at the off side, 1 at the on side
    QVariantAnimation* slide_;
};
