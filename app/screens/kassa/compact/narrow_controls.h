#pragma once

// The building blocks of the narrow register layout: the white bottom sheet with its grab handle
// and title, the square icon button of the catalogue's header and the confirmation sheet. Text
// fields, stepper buttons and menu rows are the desktop's own (kassa_desktop_controls.h): they
// look the same in both layouts.

#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/widgets/icons.h"
#include "app/widgets/route_result.h"

#include <functional>

// Opens a modal bottom sheet on a white ground, as tall as its content needs and at most the
// window: the grab handle, `title` in bold serif, then `body`. The body's items close it with
// ModalRoute::closeFrom(body).
RouteResult showNarrowSheet(QWidget* context, const QString& title, QWidget* body);

// A white 36 × 36 square with a light border holding one icon.
HoverBox* squareIconButton(Icons::Icon icon, const QString& name, std::function<void()> onTap, QWidget* parent = nullptr);

// The narrow confirmation: a bottom sheet with the handle, the emoji, the title, the text, a red
// confirm button and "Отмена". The confirm button closes the sheet and then runs the action.
RouteResult showNarrowConfirm(QWidget* context, const ConfirmSpec& spec, std::function<void()> onConfirm);
