#pragma once

// The red warning of both register layouts that the last sale did not reach the cloud: it stays
// until the cashier closes it ("Скрыть предупреждение").

#include <QMargins>

class AppState;
class QWidget;

QWidget* saleSyncBanner(AppState& app, const QMargins& margins, QWidget* parent);
