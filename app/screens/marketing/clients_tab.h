#pragma once

// The clients tab of the marketing screen: the search, the group filter, the import notice and the
// client list (a model and a view), the client card and the deletion of a client.

#include "app/screens/marketing/marketing_state.h"
#include "app/widgets/queued_redraw.h"

#include <QWidget>

class Chip;
class ClientListModel;
class QLabel;
class QLineEdit;
class QListView;

class ClientsTab : public QWidget {
    Q_OBJECT
public:
    ClientsTab(MarketingContext context, QWidget* parent = nullptr);

    // Takes the clients, search and filter anew.
    void refresh();
    QListView* view() const { return view_; }
    ClientListModel* model() const { return model_; }
    // Opens the card of the listed client in that row.
    void openCard(int row);

private:
    void openGroupFilter();
    void openCardOf(const Client& client);
    void confirmDelete(const Client& client, QWidget* card);

    MarketingContext context_;
    QLineEdit* search_;
    Chip* groupChip_;
    QListView* view_;
    QWidget* listBox_;
    QWidget* emptyBox_;
    ClientListModel* model_;
    QueuedRedraw queued_{this, [this] { refresh(); }};
};
