#pragma once

// What the controls of a check panel do, in both register layouts: the precheck, payment,
// detaching the client, and the forms of a line (quantity and comment), of the check menu and of
// the check's comment, with the confirmations of closing without payment and of clearing
// (check_panel_dialogs.cpp). A form holds its line and check by id and finds them again before it
// writes. The layouts differ only where their screens do: the narrow line form keeps a comment as
// typed (the desktop trims it), and closing without payment takes the desktop back to its halls.

#include "app/screens/kassa/register_forms.h"
#include "app/printing/printer_ui.h"

#include <QPointer>
#include <QString>

class AppState;
class KassaController;
class RegisterViewState;
class QWidget;

class CheckActions {
public:
    // `panel` is the check panel: forms and toasts open over it, and what needs it stops once it
    // is gone.
    CheckActions(RegisterLayout layout, QWidget* panel, AppState& app, KassaController& controller, RegisterViewState& view,
                 PrinterPickerOptions printing);

    void openLine(const QString& lineId) const;
    void openMenu() const;
    void openComment() const;
    void confirmCloseWithoutPay() const;
    void confirmClear() const;
    void detachClient() const;
    void printPrecheck() const;
    void pay() const;

private:
    RegisterLayout _layout;
    QPointer<QWidget> _panel;
    AppState* _app;
    QPointer<KassaController> _controller;
    QPointer<RegisterViewState> _view;
    PrinterPickerOptions _printing;
};
