#pragma once

// The left column of the desktop register: the tabs "Чек" and "Клиент", the context strip of the
// active check, its lines with their steppers, the client chip and the check's comment, the totals
// and the actions (check menu, precheck, payment); under "Клиент", the client picker. It keeps no data of its own: every rebuild
// draws the active check of the controller again. Line and check dialogs hold their line and
// check by id and find them again before they write.

#include "app/screens/kassa/check_doc.h"
#include "app/services/printer_ui.h"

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

    // The actions of the panel, as its buttons run them.
    void openLineDialog(const QString& lineId);
    void printPrecheck();
    void openCheckMenu();
    void openCommentDialog();
    void confirmCloseWithoutPay();
    void confirmClear();
    void pay();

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
    PrinterPickerOptions _printing;
    QWidget* _content = nullptr;
    QPointer<ClientTab> _clientTab;
    QVBoxLayout* _layout = nullptr;
};
