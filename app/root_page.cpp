/*
 * Builds a page with a single bold title, which the equal stretches above and below it keep in the
 * vertical middle at any height.
 */
#include "app/root_page.h"

#include <QLabel>
#include <QVBoxLayout>

RootPage::RootPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Tolmaro POS"), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}
