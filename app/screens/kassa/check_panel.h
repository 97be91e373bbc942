#pragma once

// The left column of the desktop register: the tabs "Чек" and "Клиент", the context strip of the
// active check, its lines with their steppers, the client chip and the check's comment, the totals
// and the actions (check menu, precheck, payment); under "Клиент", the client picker. It keeps no data of its own: every rebuild
// draws the active check of the controller again. Its dialogs are CheckActions'.

#include "app/screens/kassa/check_actions.h"
#include "app/register/check_doc.h"
#include "app/printing/printer_ui.h"

#include <QPointer>
#include <QWidget>

class AppState;
class ClientTab;
class KassaController;
class KassaDesktopView;
class QVBoxLayout;

class CheckPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    CheckPanel(AppState& app, KassaController& controller, KassaDesktopView& view, PrinterPickerOptions printing,
               QWidget* parent = nullptr);

    // Draws the panel from the active check again.
    ClientTab* clientTab() const;
    void rebuild();


protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* tabs();
    QWidget* contextRow(const CheckDoc& check);
    QWidget* checkBody(const CheckDoc& check);
    QWidget* lineRow(const CheckLine& line);
    QWidget* totalsAndActions(const CheckDoc& check);

    AppState& _app;
    QPointer<KassaController> _controller;
    KassaDesktopView& _view;
    CheckActions _actions;
    QWidget* _content = nullptr;
    QPointer<ClientTab> _clientTab;
    QVBoxLayout* _layout = nullptr;
};
