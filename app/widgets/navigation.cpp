/*
 * Keeps a list of pages in step with a stacked layout: the last entry is the visible top, the
 * first the root. Pushing, replacing, removing and changing the root all go through one routine
 * that selects the last page, moves the focus into it and announces it. Popped and replaced pages
 * are deleted from the event loop, and their results complete last, when the new top is already in
 * place.
 */
#include "app/widgets/navigation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStackedLayout>

#include "app/theme.h"

Navigator::Navigator(QWidget* root, QWidget* parent) : QWidget(parent), stack_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigator"));
    stack_->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    setPalette(p);
    if (root)
        setRoot(root);
}

Navigator::~Navigator()
{
    // Whoever still waits for a page hears that it is gone, from the event loop.
    for (const Page& page : pages_)
        page.result.complete(QVariant(), true);
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    const QWidget* window = widget ? widget->window() : QApplication::activeWindow();
    if (!window)
        return nullptr;
    return window->findChild<Navigator*>();
}

void Navigator::setRoot(QWidget* root)
{
    if (!pages_.isEmpty()) {
        QWidget* old = pages_.first().widget;
        if (old == root)
            return;
        stack_->removeWidget(old);
        old->deleteLater();
        pages_.first().widget = root;
    } else {
        pages_.append(Page{root, RouteResult()});
    }
    // Index 0 keeps the new root below the pushed pages. Removing the old one may have changed the
    // current widget, which showTop() puts right.
    stack_->insertWidget(0, root);
    showTop();
}

RouteResult Navigator::push(QWidget* page)
{
    Page entry{page, RouteResult()};
    pages_.append(entry);
    stack_->addWidget(page);
    showTop();
    return entry.result;
}

RouteResult Navigator::replace(QWidget* page, const QVariant& resultForOld)
{
    // The root is not replaced: with no pushed page this is a plain push, and resultForOld goes
    // unused.
    if (pages_.size() <= 1)
        return push(page);
    Page old = pages_.takeLast();
    Page entry{page, RouteResult()};
    pages_.append(entry);
    // The new page goes in before the old one comes out, so the layout does not fall back to the
    // page below in between.
    stack_->addWidget(page);
    showTop();
    stack_->removeWidget(old.widget);
    old.widget->hide();
    old.widget->deleteLater();
    old.result.complete(resultForOld);
    return entry.result;
}

bool Navigator::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    removeAt(static_cast<int>(pages_.size()) - 1, result);
    return true;
}

bool Navigator::popFrom(const QWidget* inside, const QVariant& result)
{
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        // Climbs until the parent is a navigator; w is then the page itself. The search below
        // starts at 1, so the root is refused, and pages above the one found stay open.
        auto* navigator = qobject_cast<Navigator*>(w->parentWidget());
        if (!navigator)
            continue;
        for (int i = 1; i < navigator->pages_.size(); ++i) {
            if (navigator->pages_[i].widget == w) {
                navigator->removeAt(i, result);
                return true;
            }
        }
        return false;
    }
    return false;
}

void Navigator::popToRoot()
{
    while (canPop())
        pop();
}

QWidget* Navigator::top() const
{
    return pages_.isEmpty() ? nullptr : pages_.last().widget;
}

QWidget* Navigator::root() const
{
    return pages_.isEmpty() ? nullptr : pages_.first().widget;
}

void Navigator::removeAt(int index, const QVariant& result)
{
    Page page = pages_.takeAt(index);
    stack_->removeWidget(page.widget);
    page.widget->hide();
    page.widget->deleteLater();
    showTop();
    page.result.complete(result);
}

void Navigator::showTop()
{
    QWidget* current = top();
    if (!current)
        return;
    stack_->setCurrentWidget(current);
    // Focus already inside the page is left where it is.
    if (!current->isAncestorOf(QApplication::focusWidget()))
        current->setFocus(Qt::OtherFocusReason);
    emit topChanged(current);
}

QWidget* centeredPage(QWidget* screen, int maxWidth)
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    page->setPalette(p);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    screen->setMaximumWidth(maxWidth);
    layout->addStretch(1);
    // Stretch 1:100:1 gives the screen nearly the whole width until its maximum stops it: with
    // maxWidth 720 in a 1020 px window it gets 720 and the sides 150 each.
    layout->addWidget(screen, 100);
    layout->addStretch(1);
    return page;
}
