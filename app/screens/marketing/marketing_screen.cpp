/*
 * Assembles the marketing screen and decides when its parts are drawn again. The tabs share one
 * _state, handed out by reference in a MarketingContext, whose callback leads to redraw(); that
 * brings the tab row, the add button and the page in line with the state. The clients tab is a
 * lasting widget on page 0, while the other tabs and the promotion editor are built by buildBody
 * into the scrolled page 1. Changes of the venue come through followApp, which compares
 * shownVenueData with the copy kept at the last drawing.
 */
#include "app/screens/marketing/marketing_screen.h"

#include "app/screens/marketing/clients_tab.h"
#include "app/screens/marketing/exclusions_tab.h"
#include "app/screens/marketing/groups_tab.h"
#include "app/screens/marketing/loyalty_tab.h"
#include "app/screens/marketing/marketing_inputs.h"
#include "app/screens/marketing/promotions_tab.h"
#include "app/screens/shared/client_form.h"
#include "app/state/app_state.h"
#include "app/widgets/chips.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Paired with kTabLabels by position, so both lists must change together. The keys are also
// compared as literals in the methods below.
const QStringList kTabKeys = {QStringLiteral("clients"), QStringLiteral("groups"), QStringLiteral("loyal"),
                              QStringLiteral("promos"), QStringLiteral("excl")};
const QStringList kTabLabels = {QStringLiteral("Клиенты"), QStringLiteral("Группы"), QStringLiteral("Лояльность"),
                                QStringLiteral("Акции"), QStringLiteral("Исключения")};

// Must name the same tabs as the branches of addTapped; a tab named only here would show a button
// that does nothing.
bool tabHasAdd(const QString& key)
{
    return key == QStringLiteral("clients") || key == QStringLiteral("groups") || key == QStringLiteral("promos");
}

}  // namespace

MarketingScreen::MarketingScreen(AppState& app, QWidget* parent)
    : QWidget(parent), _app(app)
{
    // The bonus fields start from the settings once; later changes elsewhere don't overwrite typing.
    _state.maxPayText = QString::number(app.maxPayPct);
    _state.welcomeText = QString::number(app.welcome);
    _state.earnText = QString::number(app.earnPct);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTitleBar(QStringLiteral("Маркетинг"), {.backLabel = QStringLiteral("Ещё")}, this));

    auto* frame = new QWidget(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    _topRow = new QWidget(frame);
    auto* top = new QHBoxLayout(_topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    QPointer<MarketingScreen> self(this);
    _tabs = new ChipRow({.labels = kTabLabels, .keys = kTabKeys, .selected = _state.tab,
                         .onPick = [self](const QString& key) {
                             if (self)
                                 self->showTab(key);
                         }},
                        ChipLook{.height = 36}, _topRow);
    _tabs->setObjectName(QStringLiteral("marketingTabs"));
    top->addWidget(_tabs, 1);
    _add = new PrimaryButton(QStringLiteral("＋"), [self] {
        if (self)
            self->addTapped();
    }, _topRow);
    _add->setObjectName(QStringLiteral("marketingAdd"));
    _add->setAccessibleName(QStringLiteral("＋"));
    _add->setFixedSize(36, 36);
    top->addWidget(_add);
    column->addWidget(_topRow);

    _pages = new QStackedWidget(frame);
    // Added first, this is page 0 and the scroll area below is page 1; redraw and followApp rely
    // on these numbers.
    _clients = new ClientsTab(context(), _pages);
    _pages->addWidget(_clients);
    auto* scroll = new QScrollArea(_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _body = new RedrawingContent([self](QVBoxLayout* body) {
        if (self)
            self->buildBody(body);
    });
    _body->setObjectName(QStringLiteral("marketingBody"));
    _body->setAutoFillBackground(false);
    scroll->setWidget(_body);
    scroll->viewport()->setAutoFillBackground(false);
    _pages->addWidget(scroll);
    column->addWidget(_pages, 1);
    layout->addWidget(frame, 1);

    // These steps come last because redraw() and followApp use the widgets made above.
    _appChanged.follow(&_app, &AppState::changed);
    redraw();
}

// Refers to the screen's own _state instead of copying it, so a holder must not touch it after the
// screen is gone; only the redraw callback checks for that.
MarketingContext MarketingScreen::context()
{
    QPointer<MarketingScreen> self(this);
    return {_app, _state, this, [self] {
                if (self)
                    self->redraw();
            }};
}

void MarketingScreen::showTab(const QString& key)
{
    _state.tab = key;
    redraw();
}

void MarketingScreen::redraw()
{
    const bool editing = _state.editingPromo.has_value();
    _topRow->setVisible(!editing);
    _tabs->setSelected(_state.tab);
    _add->setVisible(tabHasAdd(_state.tab));
    // The editor is drawn on page 1, so an open draft overrides the clients tab. Only the page in
    // front is refreshed.
    _pages->setCurrentIndex(!editing && _state.tab == QStringLiteral("clients") ? 0 : 1);
    if (_pages->currentIndex() == 0)
        _clients->refresh();
    else
        _body->requestRedraw();
}

// Must cover whatever venue data a tab's body displays: followApp doesn't redraw for a value left
// out here.
QVariant MarketingScreen::shownVenueData() const
{
    if (_state.editingPromo || _state.tab == QStringLiteral("excl") || _state.tab == QStringLiteral("clients"))
        return {};  // the editor and the exclusions read the venue only when a sheet opens
    QVariantList shown;
    if (_state.tab == QStringLiteral("promos")) {
        for (const QVariantMap& promotion : _app.promotions)
            shown.append(promotion);
        return shown;
    }
    for (const ClientGroup& group : _app.clientGroups) {
        // Renaming a group redraws the loyalty tab, but a percent going from 5 to 7 doesn't; on
        // the groups tab either one does.
        if (_state.tab == QStringLiteral("loyal"))
            shown.append(group.name);  // the rules' group choices
        else
            shown.append(QVariantList{group.id, group.name, group.type, group.percent});
    }
    return shown;
}

void MarketingScreen::followApp()
{
    if (_pages->currentIndex() == 0 || shownVenueData() == _drawnVenueData)
        return;  // the clients tab follows the venue on its own
    // Read before the redraw, while the old field still exists. The body is then redrawn directly,
    // not by request, because the focus needs the new content to return to.
    const FocusedField focused = FocusedField::of(_body->current());
    _body->redraw();
    if (_body->isVisible())
        _body->current()->show();  // at once, so the field can take the focus back
    focused.restoreIn(_body->current());
}

void MarketingScreen::buildBody(QVBoxLayout* column)
{
    // Taken on every drawing, also those asked for by redraw(), so that followApp compares with
    // what was last drawn.
    _drawnVenueData = shownVenueData();
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    const MarketingContext ctx = context();
    if (_state.editingPromo) {
        column->setSpacing(12);
        buildPromotionEditor(column, ctx);
    } else if (_state.tab == QStringLiteral("groups")) {
        buildGroupsTab(column, ctx);
    } else if (_state.tab == QStringLiteral("loyal")) {
        buildLoyaltyTab(column, ctx);
    } else if (_state.tab == QStringLiteral("promos")) {
        buildPromotionsTab(column, ctx);
    } else if (_state.tab == QStringLiteral("excl")) {
        buildExclusionsTab(column, ctx);
    }
    column->addStretch(1);
}

void MarketingScreen::addTapped()
{
    // The client form's callback copies redraw out of this local context, since it may run after
    // the function has returned.
    const MarketingContext ctx = context();
    if (_state.tab == QStringLiteral("clients"))
        showClientForm(this, _app, [redraw = ctx.redraw](const Client&) { redraw(); });
    else if (_state.tab == QStringLiteral("groups"))
        openGroupSheet(ctx, std::nullopt);
    else if (_state.tab == QStringLiteral("promos"))
        openPromotion(ctx, std::nullopt);
}

void MarketingScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
