#pragma once

// The frame of a register form in each layout: the desktop opens a form as a centred dialog, the
// narrow layout as a bottom sheet. A form builds its body with formBody(), fills formColumn() and
// opens it with showForm(), so one form serves both layouts.

#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/widgets/route_result.h"

#include <QString>
#include <functional>

class AppLabel;
class PrimaryButton;
class QVBoxLayout;
class QWidget;

enum class RegisterLayout { Desktop, Narrow };

// A form's body: a widget named `name` + "Dialog" (desktop) or + "Sheet" (narrow), holding a
// column without margins; `desktopSpacing` between its items in a dialog, 12 in a sheet.
QWidget* formBody(RegisterLayout layout, const QString& name, int desktopSpacing = 10);
QVBoxLayout* formColumn(QWidget* body);

// Opens `body` under `title` over `context`: showDesktopDialog() or showNarrowSheet(). The body's
// items close it with ModalRoute::closeFrom(body).
RouteResult showForm(RegisterLayout layout, QWidget* context, const QString& title, QWidget* body);

// The layout's confirmation: showDesktopConfirm() or showNarrowConfirm().
RouteResult showFormConfirm(RegisterLayout layout, QWidget* context, const ConfirmSpec& spec, std::function<void()> onConfirm);

// A grey caption above a value of a form; it wraps.
AppLabel* formCaption(const QString& text, QWidget* parent);

// The full-width main button of a form.
PrimaryButton* formButton(const QString& label, std::function<void()> onTap, QWidget* parent);

// Gives `field` the keyboard focus once the form that holds it is shown.
void focusSoon(QWidget* field);
