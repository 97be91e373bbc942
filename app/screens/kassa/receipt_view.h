#pragma once

// ReceiptView: the page shown in place of the payment screen once a sale is booked. It shows an
// on-screen copy of the receipt, prints the printable receipt by itself after its first frame
// when printing after payment was left on, reprints on "🖨 Печать", and "Новый чек" returns to
// the register page.

#include "app/register/receipt_view_data.h"
#include "app/printing/printer_ui.h"

#include <QWidget>

class AppState;

// The text of a dashed rule `width` pixels wide: "- " once per 7 pixels.
QString dashedRuleText(int width);

class ReceiptView : public QWidget {
    Q_OBJECT
public:
    // The result the page is popped with by "Новый чек".
    static inline const QString kNewCheck = QStringLiteral("newCheck");

    ReceiptView(const AppState& app, ReceiptViewData data, PrinterPickerOptions printing = {},
                QWidget* parent = nullptr);

    const ReceiptViewData& data() const { return _data; }
    // Passes the printable receipt to the printer (or the printer picker when none is chosen).
    void print();
    // Back to the register page.
    void newCheck();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPanel(const AppState& app);

    ReceiptViewData _data;
    PrinterPickerOptions _printing;
    bool _autoPrintDone = false;
};
