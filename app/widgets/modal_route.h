#pragma once

#include "app/widgets/route_result.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

// One modal layer over the whole window: a dimmed barrier and a panel on it, either a bottom
// sheet or a centred dialog. It is a child widget of the top-level window (never an OS window),
// stacked above the page and above the layers opened before it. Nothing waits in a nested event
// loop: the opener gets a RouteResult that completes when the layer closes.
class ModalRoute : public QWidget {
    Q_OBJECT
public:
    enum class Placement { BottomSheet, CenteredDialog };

    struct Options {
        Placement placement = Placement::BottomSheet;
        QColor background = QColor::fromRgba(0xFFFFFFFF);
        int radius = 28;
        // Widest panel; a sheet on a wide window is centred at this width.
        int maxWidth = 640;
        // Tallest panel in pixels (0: no limit of its own) ...
        int maxHeight = 0;
        // ... and as a share of the window's height (0: no limit of its own).
        qreal maxHeightFactor = 0;
        // A tap on the barrier or Escape closes without a result.
        bool dismissible = true;
        // Space kept free around a dialog: left/right and top/bottom.
        int dialogInsetX = 40;
        int dialogInsetY = 24;
    };

    // Opens a layer over the window of `context`. `header` (may be null) stays fixed at the top
    // of the panel; `content` scrolls below it inside `contentMargins`. Both become children of
    // the layer.
    static ModalRoute* open(QWidget* context, const Options& options, QWidget* header,
                            QWidget* content, const QMargins& contentMargins);

    // The layer that holds `inside`, or null.
    static ModalRoute* of(const QWidget* inside);
    // Closes the layer that holds `inside` with the result; false when it is in none.
    static bool closeFrom(const QWidget* inside, const QVariant& result = {});
    // The open layers of a window, bottom first.
    static QList<ModalRoute*> openRoutes(const QWidget* window);

    RouteResult result() const { return result_; }
    void close(const QVariant& result = {});
    bool isClosing() const { return closing_; }

    QWidget* panel() const { return panel_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* content() const { return content_; }

    ~ModalRoute() override;

signals:
    void closed(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ModalRoute(QWidget* window, const Options& options);
    void relayout();
    int contentHeightFor(int width) const;

    Options options_;
    RouteResult result_;
    QWidget* panel_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QMargins contentMargins_;
    QPointer<QWidget> previousFocus_;
    bool closing_ = false;
};

// Widgets with this dynamic property set to true (toasts) stay above every modal layer.
inline constexpr const char* kStaysOnTopProperty = "tolmaroStaysOnTop";
