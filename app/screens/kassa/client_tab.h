#pragma once

// ClientTab: the register's client picker, shown by both layouts in place of their check view
// while their "Клиент" tab is chosen. A search by name or phone over the venue's clients, one
// row per client with its bonus, debt (with the repayment link) and group discount; a tap
// attaches the client to the active check, or detaches the one attached. "＋ Новый" creates a
// client in the client form and attaches it. The query lives as long as the tab; the list is
// drawn again whenever AppState or the controller notifies.

#include "app/models.h"
#include "app/widgets/queued_redraw.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppState;
class KassaController;
class QLineEdit;
class QScrollArea;

class ClientTab : public QWidget {
    Q_OBJECT
public:
    // `onDone` takes the owner back to its check view; it runs after a client was attached.
    ClientTab(AppState& app, KassaController& controller, std::function<void()> onDone, QWidget* parent = nullptr);

    const QString& query() const { return _query; }
    // As typing into the search field does.
    void setQuery(const QString& text);

    // What a client row does: detaches the client when it is the one attached, else attaches it
    // and runs onDone.
    void attach(qint64 clientId);
    // "＋ Новый": the client form; the saved client is attached and onDone runs.
    void newClient();
    // The debt link of a row.
    void repay(qint64 clientId);

signals:
    // After the list was drawn again (tests wait for it).
    void refreshed();

private:
    void refresh();
    QWidget* searchRow();
    QWidget* clientRow(const Client& client, bool attached);

    AppState& _app;
    QPointer<KassaController> _controller;
    QueuedRedraw _refresh{this, [this] { refresh(); }};
    std::function<void()> _onDone;
    QString _query;
    QLineEdit* _search = nullptr;
    QScrollArea* _scroll = nullptr;
};
