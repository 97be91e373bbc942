/*
 * Makes the line from a plain widget of fixed height filled by its style sheet, leaving the width
 * to the layout.
 */
#include "app/widgets/hairline.h"

#include "app/theme.h"

#include <QWidget>

QWidget* hairline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::color(AppTheme::line).name()));
    return line;
}
