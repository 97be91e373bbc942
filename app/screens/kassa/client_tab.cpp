/*
 * Lets the cashier find a client and tie it to the active check. Typing stores the query and calls
 * refresh(), which filters the clients and replaces the whole list; changes in AppState and the
 * controller reach the same method through `_refresh`. Rows remember only a client id, and
 * attach() and repay() look the client up again when tapped. The controller is held weakly and
 * tested before use, and handlers that finish in another form or dialog also guard the tab itself.
 * `_onDone` runs after attaching, not after detaching or repaying.
 */
#include "app/screens/kassa/client_tab.h"

#include "app/register/client_tab_figures.h"
#include "app/screens/kassa/functions/debtors_screen.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/initials_avatar.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/shared/client_form.h"
#include "app/state/app_state.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns a copy, so the caller's client stays valid even if `app.clients` changes while it works.
// An id no longer in the list gives nullopt, which callers treat as "do nothing".
std::optional<Client> findClient(const AppState& app, qint64 id)
{
    for (const Client& client : app.clients)
        if (client.id == id)
            return client;
    return std::nullopt;
}

}  // namespace

// The search field and the scroll area have to exist before the refresh() at the end, which fills
// the scroll area for the first time. That first list is unfiltered, because the query is still
// empty.
ClientTab::ClientTab(AppState& app, KassaController& controller, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("clientTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(searchRow());
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Without this the viewport paints its own palette colour over the transparent style sheet
    // background.
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    _refresh.follow(&app, &AppState::changed);
    _refresh.follow(&controller, &KassaController::changed);
    refresh();
}

// Builds the field and the "＋ Новый" button and sets `_search`, which setQuery() relies on.
QWidget* ClientTab::searchRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* field = new QWidget(row);
    field->setObjectName(QStringLiteral("clientSearchField"));
    field->setFixedHeight(46);
    field->setAttribute(Qt::WA_StyledBackground);
    field->setStyleSheet(QStringLiteral("#clientSearchField { background: #FFFFFF; border: 1px solid #D1CEC2; border-radius: 12px; }"));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 0, 10, 0);
    fieldRow->setSpacing(8);
    fieldRow->addWidget(new IconLabel(Icons::search, 20, AppTheme::color(AppTheme::faint), field));
    _search = new QLineEdit(field);
    _search->setObjectName(QStringLiteral("clientSearch"));
    _search->setPlaceholderText(QStringLiteral("Имя или телефон…"));
    _search->setFrame(false);
    _search->setFont(AppTheme::sansFont(14));
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #141413; }"));
    // textChanged, unlike textEdited, also fires for setText(), which is what makes setQuery()
    // behave like typing. The list is redrawn directly here rather than through `_refresh`.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _query = text;
        refresh();
    });
    fieldRow->addWidget(_search, 1);
    layout->addWidget(field, 1);
    HoverBox* add = textBox(QStringLiteral("＋ Новый"),
                            AppTheme::sans({.size = 14, .weight = 700, .color = AppTheme::color(AppTheme::white)}),
                            {.fill = AppTheme::color(AppTheme::accent), .hoverFill = AppTheme::color(AppTheme::accentText)},
                            [this] { newClient(); }, row);
    add->setObjectName(QStringLiteral("newClientButton"));
    add->setFixedHeight(46);
    layout->addWidget(add);
    return row;
}

void ClientTab::setQuery(const QString& text)
{
    // Setting the text that is already there emits nothing, so no redraw and no refreshed()
    // follow.
    _search->setText(text);  // refreshes through textChanged
}

// Builds the new list completely, then swaps it into the scroll area. The search field is outside
// that area, so it keeps its focus and cursor while the list changes under it.
void ClientTab::refresh()
{
    // Leaves the old list on screen and does not emit refreshed() when the controller is gone or
    // disposed, as activeCheck() must not be asked then.
    if (!_controller || _controller->isDisposed())
        return;
    // A reference into the active check, good for this pass only; nothing below changes the check
    // while it is in use.
    const std::optional<Client>& attached = _controller->activeCheck().client;
    const QList<Client> matches = matchingClients(_app.clients, _query);
    QWidget* body = nullptr;
    if (matches.isEmpty()) {
        body = new EmptyState(QStringLiteral("👤"), QStringLiteral("Клиент не найден"),
                              QStringLiteral("Проверьте имя или добавьте нового"));
        body->setObjectName(QStringLiteral("clientsEmpty"));
    } else {
        body = new QWidget;
        auto* outer = new QVBoxLayout(body);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* card = new QWidget(body);
        card->setObjectName(QStringLiteral("clientList"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#clientList { background: #FFFFFF; border: 1px solid #E3E0D5; border-radius: 14px; }"));
        auto* rows = new QVBoxLayout(card);
        // The 1 px margin keeps the rows' fills from covering the card's border.
        rows->setContentsMargins(1, 1, 1, 1);
        rows->setSpacing(0);
        bool first = true;
        for (const Client& client : matches) {
            if (!first)
                rows->addWidget(hairline(card));
            rows->addWidget(clientRow(client, attached && attached->id == client.id));
            first = false;
        }
        outer->addWidget(card);
        // The scroll area stretches the body to at least its own height; the stretch takes up the
        // spare room so that a short list stays at the top.
        outer->addStretch(1);
    }
    // setWidget() deletes the previous widget at once, so the old body is taken out first and its
    // deletion put off. On the first pass there is none and takeWidget() returns null.
    if (QWidget* old = _scroll->takeWidget()) {
        old->hide();
        old->deleteLater();  // a row of the old list may be running its action
    }
    _scroll->setWidget(body);
    body->setAutoFillBackground(false);  // setWidget() turns it on; the ground shows through
    body->show();
    emit refreshed();
}

QWidget* ClientTab::clientRow(const Client& client, bool attached)
{
    // The handlers capture the id by value because `client` refers to an element of the temporary
    // list in refresh(), which is gone by the time of a tap.
    const qint64 id = client.id;
    const HoverLook look = attached ? HoverLook{.fill = AppTheme::color(AppTheme::accentTint), .radius = 0}
                                    : HoverLook{.hoverFill = AppTheme::color(AppTheme::background), .radius = 0};
    auto* row = new HoverBox(look, [this, id] { attach(id); });
    row->setObjectName(QStringLiteral("clientRow"));
    row->setAccessibleName(client.name);
    row->setProperty("clientId", id);
    row->setProperty("attached", attached);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(new InitialsAvatar(client.initials(), 40, row), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(client.name, AppTheme::sans({.size = 15, .weight = 600}), row);
    name->setObjectName(QStringLiteral("clientName"));
    texts->addWidget(name);
    auto* details = new ElidedLabel(clientDetailsText(client), AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), row);
    details->setObjectName(QStringLiteral("clientDetails"));
    texts->addWidget(details);
    const QString bonus = clientBonusText(client.bonus);
    const QString debt = clientDebtText(client.debt);
    // Both texts are empty for amounts of zero or less, so a client with neither gets no third
    // line and no spare spacing.
    if (!bonus.isEmpty() || !debt.isEmpty()) {
        auto* extras = new QHBoxLayout;
        extras->setSpacing(10);
        if (!bonus.isEmpty()) {
            auto* label = new AppLabel(bonus, AppTheme::sans({.size = 12.5, .weight = 600, .color = AppTheme::color(AppTheme::warning)}), row);
            label->setObjectName(QStringLiteral("clientBonus"));
            extras->addWidget(label);
        }
        if (!debt.isEmpty()) {
            // Its own button: a tap here repays and does not reach the row.
            HoverBox* link = textBox(debt, AppTheme::sans({.size = 12.5, .weight = 600, .color = AppTheme::color(AppTheme::danger)}),
                                     {.hoverFill = AppTheme::color(AppTheme::dangerBg), .radius = 6},
                                     [this, id] { repay(id); }, row);
            link->setObjectName(QStringLiteral("clientDebt"));
            link->layout()->setContentsMargins(2, 1, 2, 1);
            extras->addWidget(link);
        }
        extras->addStretch(1);
        texts->addLayout(extras);
    }
    layout->addLayout(texts, 1);

    // A client whose group is not found gets 0, and the pill then reads "−0%".
    const qint64 percent = groupDiscountOf(_app.clientGroups, client);
    auto* pill = StatusBadge::success(discountPillText(percent), row);
    pill->setObjectName(QStringLiteral("clientDiscount"));
    layout->addWidget(pill, 0, Qt::AlignVCenter);
    if (attached) {
        auto* tick = new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 17, .weight = 700, .color = AppTheme::color(AppTheme::success)}), row);
        tick->setObjectName(QStringLiteral("clientAttached"));
        layout->addWidget(tick, 0, Qt::AlignVCenter);
    }
    // Only labels let the mouse through, not every child as in the checks dropdown: the debt link
    // is a HoverBox and has to keep its taps. The loop must follow the last label added.
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set separately, so the pill passes taps on whether or not it is itself a QLabel.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Toggles by comparing ids. A tap on the attached client detaches it and stays in the tab; a tap
// on another replaces it and leaves through `_onDone`. A client that has vanished since the row
// was drawn is ignored.
void ClientTab::attach(qint64 clientId)
{
    if (!_controller)
        return;
    const std::optional<Client> client = findClient(_app, clientId);
    if (!client)
        return;
    // Refers into the check itself, so the comparison has to be finished before detachClient() or
    // attachClient() changes it.
    const std::optional<Client>& attached = _controller->activeCheck().client;
    if (attached && attached->id == clientId) {
        _controller->detachClient();
        showToast(this, QStringLiteral("Клиент откреплён"), ToastStyle::neutral(Icons::personOff));
        return;
    }
    const qint64 percent = groupDiscountOf(_app.clientGroups, *client);
    _controller->attachClient(*client);
    // Shown before `done` runs, since `done` may lead the owner to drop this tab, which is the
    // toast's context.
    showToast(this, attachedToastText(client->name, percent));
    // Calls a copy, so the callable survives if the owner destroys the tab during the call. An
    // empty `_onDone` is skipped.
    if (auto done = _onDone)
        done();
}

void ClientTab::newClient()
{
    QPointer<ClientTab> self(this);
    QPointer<KassaController> controller = _controller;
    // The form may report back after the tab has been closed, hence the weak pointers. The saved
    // client is attached even then, as that needs only the controller; just the return to the
    // check view is dropped.
    auto onSaved = [self, controller](const Client& client) {
        if (!controller || controller->isDisposed())
            return;
        controller->attachClient(client);
        // Tested after attachClient(), because its notifications may already have removed the tab.
        if (self && self->_onDone) {
            auto done = self->_onDone;
            done();
        }
    };
    showClientForm(this, _app, onSaved);
}

void ClientTab::repay(qint64 clientId)
{
    const std::optional<Client> client = findClient(_app, clientId);
    if (!client)
        return;
    QPointer<ClientTab> self(this);
    // The tab may be gone when the repayment ends. If it is still there, a redraw is requested so
    // that the row shows the new debt or loses the link.
    showRepayDialog(this, _app, *client, [self] {
        if (self)
            self->_refresh.request();
    });
}
