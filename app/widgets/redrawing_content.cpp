/*
 * Swaps one child widget per redraw: the old column is hidden and deleted later, and a freshly
 * built one takes its place in the layout.
 */
#include "app/widgets/redrawing_content.h"

#include <QVBoxLayout>

RedrawingContent::RedrawingContent(Build build, QWidget* parent)
    : QWidget(parent), build_(std::move(build)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    redraw();
}

void RedrawingContent::redraw()
{
    // Null on the first call, which comes from the constructor.
    if (current_) {
        current_->hide();
        current_->deleteLater();  // a control of the old content may still be running its action
    }
    auto* fresh = new QWidget(this);
    auto* column = new QVBoxLayout(fresh);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build_(column);
    layout_->addWidget(fresh);
    current_ = fresh;
}
