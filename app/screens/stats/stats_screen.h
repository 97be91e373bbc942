#pragma once

// The statistics screen: eleven reports over the venue's sales, receipts, products, staff,
// clients and payments, one at a time under a row of chips, with a period control above the
// reports that have one. It only reads the state and follows it live; its choices (report,
// period, filters, sort) last while the page is open.

#include "app/widgets/queued_redraw.h"

#include <QString>
#include <QWidget>

class AppState;
class ListCard;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RedrawingContent;
class ReportReceiptsList;

class StatsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatsScreen(AppState& app, QWidget* parent = nullptr);

    QString report() const { return _report; }
    QString period() const { return _period; }
    QString waiter() const { return _waiter; }
    QString payment() const { return _payment; }
    QString sort() const { return _sort; }
    void setReport(const QString& key);
    void setPeriod(const QString& key);
    void setWaiter(const QString& key);
    void setPayment(const QString& key);
    void setSort(const QString& key);

    // The receipts report's list.
    ReportReceiptsList* receiptsList() const { return _receipts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refillReceipts();
    QWidget* reportChips();
    void buildReport(QVBoxLayout* column);
    void buildChecksHead(QVBoxLayout* column);
    QWidget* buildChecksPage();

    void salesBody(QVBoxLayout* column);
    void paysBody(QVBoxLayout* column);
    void taxBody(QVBoxLayout* column);
    void revBody(QVBoxLayout* column);
    void itemsBody(QVBoxLayout* column);
    void catsBody(QVBoxLayout* column);
    void shopsBody(QVBoxLayout* column);
    void abcBody(QVBoxLayout* column);
    void empBody(QVBoxLayout* column);
    void clientsBody(QVBoxLayout* column);

    AppState& _app;
    QString _report = QStringLiteral("sales");
    QString _period = QStringLiteral("today");
    QString _waiter = QStringLiteral("all");
    QString _payment = QStringLiteral("all");
    QString _sort = QStringLiteral("qty");

    QStackedWidget* _pages = nullptr;
    QScrollArea* _scroll = nullptr;
    RedrawingContent* _body = nullptr;
    QWidget* _checksPage = nullptr;
    RedrawingContent* _checksHead = nullptr;
    ListCard* _receiptsCard = nullptr;
    ReportReceiptsList* _receipts = nullptr;
    QLabel* _noReceipts = nullptr;
    QueuedRedraw _queued{this, [this] { refresh(); }};
};
