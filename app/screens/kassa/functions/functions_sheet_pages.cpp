/*
 * Fills its whole area with the theme background and puts a title bar at the top; the widget keeps
 * no state of its own.
 */
#include "app/screens/kassa/functions/functions_sheet_pages.h"

#include "app/theme.h"
#include "app/widgets/page_title_bar.h"

#include <QPainter>
#include <QVBoxLayout>

FunctionsSheetPage::FunctionsSheetPage(const QString& title, const QString& backLabel, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->addWidget(new PageTitleBar(title, {.backLabel = backLabel}, this));
    // The stretch takes the spare height, which holds the bar at the top.
    layout->addStretch(1);
}

void FunctionsSheetPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
