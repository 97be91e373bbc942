#pragma once

// Content of a sheet or page that draws itself again: the build function fills a fresh column
// every time, and redraw() (or a followed signal, coalesced to one redraw per turn of the event
// loop) replaces the old column. Forms keep their values in their own state, not in the widgets,
// so a redraw after every choice loses nothing typed.

#include "app/widgets/queued_redraw.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

class RedrawingContent : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<void(QVBoxLayout* column)>;
    explicit RedrawingContent(Build build, QWidget* parent = nullptr);

    // Builds the content again now.
    void redraw();
    // Builds it again once the event loop turns (safe from inside a button's action).
    void requestRedraw() { queued_.request(); }
    // Redraws (queued) whenever `sender` emits `signal`.
    template <class Sender, class Signal>
    void follow(const Sender* sender, Signal signal)
    {
        queued_.follow(sender, signal);
    }
    QWidget* current() const { return current_; }

private:
    Build build_;
    QVBoxLayout* layout_;
    QPointer<QWidget> current_;
    QueuedRedraw queued_{this, [this] { redraw(); }};
};
