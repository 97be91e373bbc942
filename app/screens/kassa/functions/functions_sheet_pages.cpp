#include "app/screens/kassa/functions/functions_sheet_pages.h"

#include "app/widgets/navigation.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

FunctionsSheetPage::FunctionsSheetPage(const QString& title, const QString& backLabel, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    const QString backText = backLabel.isEmpty() ? QStringLiteral("‹") : QStringLiteral("‹ ") + backLabel;
    auto* back = new TextButton(backText, {}, AppTheme::color(AppTheme::accent), this);
    back->setObjectName(QStringLiteral("back"));
    back->setOnTap([this] { Navigator::popFrom(this); });
    header->addWidget(back);
    auto* titleLabel = new AppLabel(title, AppTheme::serif(700, 22), this);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);
    layout->addStretch(1);
}

void FunctionsSheetPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
