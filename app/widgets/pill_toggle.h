#pragma once

// The switch of settings rows: a 40 × 24 pill, green when on and grey when off, with a 20 px
// white knob that slides over 180 ms. A tap reports the negated value to the owner, which stores
// it and sets it back with setOn; without a handler the toggle ignores the mouse, so a whole row
// around it can take the tap.

#include <QWidget>
#include <functional>

class PillToggle : public QWidget {
    Q_OBJECT
public:
    explicit PillToggle(bool on, std::function<void(bool wanted)> onToggle = {}, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    // Moves the knob to the value, sliding unless `animated` is false.
    void setOn(bool on, bool animated = true);
    // The knob's position: 0 at the left (off) to 1 at the right (on).
    qreal knobPosition() const { return position_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool on_;
    qreal position_;
    std::function<void(bool)> onToggle_;
};
