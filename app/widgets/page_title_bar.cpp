/*
 * Builds a bar with a back control, a title and a row for extra widgets. The options choose
 * between a centred title and one that follows the back control; both arrangements use the same
 * trailing layout, so widgets can be added later without knowing the choice. The back control
 * closes the page that holds the bar through the enclosing navigator.
 */
#include "app/widgets/page_title_bar.h"

#include "app/widgets/navigation.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>

PageTitleBar::PageTitleBar(const QString& title, const PageTitleBarOptions& options, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(options.height);
    // An empty label leaves just the arrow; "Orders" would give "‹ Orders".
    const QString backText = options.backLabel.isEmpty() ? QStringLiteral("‹") : QStringLiteral("‹ ") + options.backLabel;
    back_ = new TextButton(backText, [this] { closePageOf(this); }, AppTheme::color(AppTheme::accentText), this);
    back_->setObjectName(QStringLiteral("back"));
    back_->setBold(true);
    // Gives assistive tools a word in place of the arrow glyph.
    back_->setAccessibleName(QStringLiteral("Назад"));
    title_ = new AppLabel(title, AppTheme::sans({.size = options.titleSize, .weight = 600}), this);
    title_->setObjectName(QStringLiteral("pageTitle"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(8);
    trailing_ = new QHBoxLayout;
    trailing_->setSpacing(8);
    if (options.centredTitle) {
        // Equal room on both sides keeps the title in the middle of the bar.
        auto* left = new QWidget(this);
        auto* leftRow = new QHBoxLayout(left);
        leftRow->setContentsMargins(0, 0, 0, 0);
        leftRow->addWidget(back_);
        leftRow->addStretch(1);
        auto* right = new QWidget(this);
        auto* rightRow = new QHBoxLayout(right);
        rightRow->setContentsMargins(0, 0, 0, 0);
        rightRow->addStretch(1);
        rightRow->addLayout(trailing_);
        title_->setAlignment(Qt::AlignCenter);
        row->addWidget(left, 1);
        row->addWidget(title_, 0);
        row->addWidget(right, 1);
    } else {
        row->addWidget(back_);
        // The title takes the spare width, which pushes the trailing widgets to the right edge.
        row->addWidget(title_, 1);
        row->addLayout(trailing_);
    }
}

void PageTitleBar::setTitle(const QString& title)
{
    title_->setText(title);
}

void PageTitleBar::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    trailing_->addWidget(widget);
}

QAbstractButton* PageTitleBar::backLink() const
{
    return back_;
}

bool PageTitleBar::closePageOf(QWidget* inside)
{
    // The page is found by walking up from inside, so the result is false on the root page or
    // outside a navigator.
    return Navigator::popFrom(inside);
}
