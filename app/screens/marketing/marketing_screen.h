#pragma once

// The marketing screen: clients, client groups, loyalty settings, promotions and loyalty
// exclusions, one tab each, under the title bar with the back link "‹ Ещё". Everything but the
// records written through AppState lives only while the screen is open.

#include "app/screens/marketing/marketing_state.h"
#include "app/widgets/queued_redraw.h"

#include <QVariant>
#include <QWidget>

class AppState;
class ChipRow;
class ClientsTab;
class PrimaryButton;
class QStackedWidget;
class QVBoxLayout;
class RedrawingContent;

class MarketingScreen : public QWidget {
    Q_OBJECT
public:
    explicit MarketingScreen(AppState& app, QWidget* parent = nullptr);

    // The tab shown ("clients", "groups", "loyal", "promos", "excl"); choosing one keeps the rest.
    void showTab(const QString& key);
    const MarketingState& state() const { return _state; }
    ClientsTab* clientsTab() const { return _clients; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MarketingContext context();
    // Brings the frame in line with the state and draws the tab body again.
    void redraw();
    void addTapped();
    void buildBody(QVBoxLayout* column);
    // What of the venue the tab body shows; a change of the venue that leaves it alone leaves the
    // page as it is, with whatever is being typed.
    QVariant shownVenueData() const;
    // After a change of the venue: the body is drawn again only when what it shows changed, and
    // then the field being typed in keeps its focus and cursor.
    void followApp();

    AppState& _app;
    MarketingState _state;
    QWidget* _topRow;
    ChipRow* _tabs;
    PrimaryButton* _add;
    QStackedWidget* _pages;
    ClientsTab* _clients;
    RedrawingContent* _body;
    QVariant _drawnVenueData;
    QueuedRedraw _appChanged{this, [this] { followApp(); }};
};
