/*
 * Builds a one-row strip of icon, wrapping text and close button; closing only clears the
 * failed-sync mark in AppState, and the widget itself is left as it is.
 */
#include "app/screens/kassa/sale_sync_banner.h"

#include "app/state/app_state.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>

QWidget* saleSyncBanner(AppState& app, const QMargins& margins, QWidget* parent)
{
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("syncFailedBanner"));
    // A plain QWidget does not paint a stylesheet background without this attribute, so the red
    // would be missing.
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#syncFailedBanner { background: #BF4D43; }"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(margins);
    row->setSpacing(10);
    const QColor white = AppTheme::color(AppTheme::white);
    row->addWidget(new IconLabel(Icons::syncProblem, 20, white, banner));
    auto* text = new AppLabel(QStringLiteral("Продажа не синхронизирована: чек сохранён, но касса/склад могли не "
                                             "обновиться. Проверьте связь."),
                              AppTheme::sans({.size = 13, .weight = 500, .color = white}), banner);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    AppState* state = &app;
    // Whoever shows the banner must hide it once the mark is cleared. The handler keeps a bare
    // pointer, so the AppState has to outlive the banner.
    auto* close = new IconButton(Icons::close, [state] { state->clearSaleSyncFailed(); }, white, banner);
    close->setAccessibleName(QStringLiteral("Скрыть предупреждение"));
    row->addWidget(close);
    return banner;
}
