#pragma once

// The stock page: what lies in store and what it is worth, supplies, write-offs, processings,
// inventories and suppliers, one tab each, with a "＋" that opens what fits the tab. It keeps
// only its view (tab, balance filter) and the goods added on it while it is open.

#include "app/screens/sklad/stock_balance.h"

#include <QWidget>

class AppState;
class ChipRow;
class RedrawingContent;
class QScrollArea;
class QVBoxLayout;

class SkladScreen : public QWidget {
    Q_OBJECT
public:
    explicit SkladScreen(AppState& app, QWidget* parent = nullptr);

    QString tab() const { return _tab; }
    QString filter() const { return _filter; }
    const QList<LocalGoods>& localGoods() const { return _goods; }

private:
    void _buildBody(QVBoxLayout* column);
    QWidget* _balance();
    QWidget* _balanceRow(const StockUnit& unit);
    void _stockDetail(const StockUnit& unit);
    void _openNotifications();
    void _addStockSheet();
    void _add();
    void _selectTab(const QString& key);

    AppState& _app;
    QString _tab = QStringLiteral("balance");
    QString _filter = QStringLiteral("all");
    QList<LocalGoods> _goods;
    ChipRow* _tabs = nullptr;
    RedrawingContent* _body = nullptr;
    int _scroll = 0;
};
