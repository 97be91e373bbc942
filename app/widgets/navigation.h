#pragma once

#include "app/widgets/route_result.h"

#include <QVariant>
#include <QVector>
#include <QWidget>

class QStackedLayout;

// The page stack of the window: the root page at the bottom, full pages pushed over it. Only
// the top page is shown. A pushed page's RouteResult completes when it is popped, with the value
// it was popped with (invalid when it had none or was torn down).
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* root = nullptr, QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `widget`; for a widget outside every navigator (in a sheet or a
    // dialog) the window's own navigator.
    static Navigator* of(const QWidget* widget);

    // Shows `page` over the current top; the navigator takes ownership.
    RouteResult push(QWidget* page);
    // Replaces the top page by `page`; the old top completes with `resultForOld`.
    RouteResult replace(QWidget* page, const QVariant& resultForOld = {});
    // Pops the top page with the result; the root stays (false then).
    bool pop(const QVariant& result = {});
    // Pops the page that holds `inside` (and, as a pop would, only it), for back controls.
    static bool popFrom(const QWidget* inside, const QVariant& result = {});
    // Pops every page above the root, each with an invalid result.
    void popToRoot();
    // Puts a new root page under the pushed pages (the old root is deleted).
    void setRoot(QWidget* root);

    bool canPop() const { return pages_.size() > 1; }
    int depth() const { return static_cast<int>(pages_.size()); }
    QWidget* top() const;
    QWidget* root() const;

signals:
    void topChanged(QWidget* top);

private:
    struct Page {
        QWidget* widget = nullptr;
        RouteResult result;
    };
    void removeAt(int index, const QVariant& result);
    void showTop();

    QStackedLayout* stack_;
    QVector<Page> pages_;
};

// A page that centres `screen` in a column at most `maxWidth` wide on the page background, as the
// back-office pages are shown on a wide window.
QWidget* centeredPage(QWidget* screen, int maxWidth);
