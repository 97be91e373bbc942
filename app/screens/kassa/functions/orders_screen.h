#pragma once

// The register's "Заказы" page: the archive of sold checks with filter chips, a search by check
// number, the detail of each receipt and its refund. The orders tab has nothing to list yet. The
// page reads AppState::receipts and changes them only through a refund; it rebuilds on every
// change of the state. Its tab, filter and search start afresh each time it opens.

#include "app/printing/printer_ui.h"
#include "app/register/orders_archive.h"

#include <QPointer>
#include <QWidget>

class AppState;
class KassaController;
class QLineEdit;
class QVBoxLayout;
class TextButton;

class OrdersScreen : public QWidget {
    Q_OBJECT
public:
    // `initialTab`: 0 the orders tab, 1 the archive (what the register opens). `printing`: where a
    // receipt's copy is printed.
    explicit OrdersScreen(KassaController& controller, int initialTab = 1, QWidget* parent = nullptr,
                          PrinterPickerOptions printing = {});

    int tab() const { return _tab; }
    ArchiveFilter filter() const { return _filter; }
    QString query() const { return _query; }

    void setTab(int tab);
    void setFilter(ArchiveFilter filter);
    // The detail sheet of the receipt with that key (receiptKey; nothing when it is gone).
    void showReceipt(const QString& receiptKey);
    // The refund confirmation of the receipt with that key.
    void confirmRefund(const QString& receiptKey);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* archive();
    QWidget* chips();
    void newOrder();
    void refund(const QString& receiptKey);
    const Receipt* receiptByKey(const QString& key) const;

    QPointer<KassaController> _controller;
    AppState& _app;
    PrinterPickerOptions _printing;
    int _tab = 1;
    ArchiveFilter _filter = ArchiveFilter::All;
    QString _query;
    TextButton* _ordersTab = nullptr;
    TextButton* _archiveTab = nullptr;
    QLineEdit* _search = nullptr;
    QVBoxLayout* _body = nullptr;
};
