#pragma once

// PaymentScreen: the page on which the cashier takes payment for one open check, split between
// cash, card, debt on the attached client and the client's bonus points. Amounts come from the
// on-screen keypad or the hardware keys; "Оплатить" books the sale through
// KassaController::completePayment and replaces the page with the receipt view. The page pays the
// check it was opened for (by id), whatever check the register makes active meanwhile.

#include "app/register/check_doc.h"
#include "app/register/payment_model.h"
#include "app/printing/printer_ui.h"
#include "app/widgets/route_result.h"

#include <QPointer>
#include <QWidget>

class AppState;
class KassaController;
class QVariantAnimation;

class PaymentScreen : public QWidget {
    Q_OBJECT
public:
    // Results of the payment flow (see showPaymentScreen).
    static inline const QString kPaid = QStringLiteral("paid");
    static inline const QString kClosedWithoutPay = QStringLiteral("closedWithoutPay");

    // The check must be open; its amounts are fixed here, when the page opens.
    PaymentScreen(AppState& app, KassaController& controller, CheckId checkId, PrinterPickerOptions printing = {},
                  QWidget* parent = nullptr);
    ~PaymentScreen() override;

    CheckId checkId() const { return _checkId; }
    const PaymentModel& model() const { return _model; }
    const PaymentOpening& opening() const { return _opening; }
    bool printAfterPayment() const { return _printAfter; }
    bool isPaying() const { return _paying; }
    bool isShaking() const;
    // Completes when the cashier leaves the flow: kPaid after the receipt view, kClosedWithoutPay,
    // or an invalid value for "Отменить".
    RouteResult flow() const { return _flow; }

    // The page's actions, as its controls run them.
    void key(const QString& key);
    void chooseQuick(qint64 amount);
    void assign(Tender tender);
    void clear(Tender tender);
    void setPrintAfterPayment(bool on);
    void submit();
    // Asks for confirmation in a bottom sheet, then voids the check and returns to the register.
    void closeWithoutPayment();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The check as it is open now, or the copy taken at opening once it is gone.
    const CheckDoc& check() const;
    ClientBonus clientBonus() const;
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildDuePanel();
    QWidget* buildEntered(bool wide);
    QWidget* buildChips(bool withKeyboard);
    QWidget* buildKeypad(int keyHeight);
    QWidget* buildTenderPanel();
    QWidget* buildDebtBonus();
    QWidget* buildBonusHint();
    QWidget* buildPrintRow();
    QWidget* buildPayButton();
    QWidget* buildCloseLink();
    QWidget* paymentColumn();
    void startShake();
    void applyShake();
    void confirmCloseWithoutPay();
    void leaveAfterLostCheck();

    AppState& _app;
    KassaController& _controller;
    CheckId _checkId;
    CheckDoc _snapshot;
    PrinterPickerOptions _printing;
    PaymentOpening _opening;
    PaymentModel _model;
    bool _printAfter = true;
    bool _paying = false;
    bool _builtWide = false;
    QVariantAnimation* _shake = nullptr;
    QWidget* _content = nullptr;
    QPointer<QWidget> _tenderPanel;
    RouteResult _flow;
};

// Pushes the payment page for the check with that id over the page of `context`, when that check
// is open with at least one line; after a completed sale the receipt view takes its place. The
// result completes when the cashier is back on the register page (see PaymentScreen::flow).
RouteResult showPaymentScreen(QWidget* context, AppState& state, KassaController& controller, CheckId checkId,
                              PrinterPickerOptions printing = {});
