#pragma once

#include "app/widgets/route_result.h"

#include <QString>

class QWidget;

struct ConfirmDialogOptions {
    QString title{};
    QString text{};
    QString cancelLabel = QStringLiteral("Отмена");
    QString confirmLabel{};
    // The confirming action is drawn in the danger colour (leaving, deleting).
    bool destructive = false;
    // A tap outside or Escape closes the dialog with no answer.
    bool dismissible = true;
};

// A question with two text buttons: completes with true (confirmed), false (cancelled), or an
// invalid QVariant when dismissed. The title is in serif, the text in the muted colour.
RouteResult showConfirmDialog(QWidget* context, const ConfirmDialogOptions& options);
