#pragma once

// The pieces of the dark top bar that both register layouts draw (its buttons and the cashier
// button with the status dot) and what those buttons do.

#include "app/printing/printer_ui.h"

#include <QColor>
#include <QString>
#include <functional>

class AppState;
class HoverBox;
class KassaController;
class QWidget;

// A button of the dark bar: white text, a translucent light ground while filled or hovered.
HoverBox* darkBarButton(const QString& label, qreal fontSize, bool filled, std::function<void()> onTap, QWidget* parent);

// The cashier's first name, "🔒" and a status dot; accessible name "Заблокировать". `inset` at
// the sides, `spacing` between the three.
HoverBox* cashierButton(const QString& name, QColor dot, int inset, int spacing, std::function<void()> onTap, QWidget* parent);

// Locks the register: the register screen then shows the PIN screen in place of the layout,
// which may be gone when this returns.
void lockRegister(AppState& app, KassaController& controller);

// The orders page, pushed over the register; receipt copies print through `printing`.
void openOrdersScreen(QWidget* context, KassaController& controller, PrinterPickerOptions printing = {});
