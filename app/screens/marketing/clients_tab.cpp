/*
 * Draws the filtered client list and leads from a tapped row to the client card, its edit form or
 * a confirmed deletion. The search text and group filter are kept in context_.state, and refresh()
 * is the one place that passes them with AppState.clients to the model, so a change to either has
 * to end in refresh(). Sheets and dialogs are answered later, when the tab may be gone, so their
 * handlers hold a QPointer to the tab and test it before use. The card works on a copy of the
 * client, so a removal goes by id.
 */
#include "app/screens/marketing/clients_tab.h"

#include "app/screens/marketing/client_list_model.h"
#include "app/screens/shared/client_form.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr Icons::Icon kDownloadIcon = 0xe2c4;

// The stored key "all" stands for no filter and is shown as the plain caption, "Группа ▾"; any
// other key is a group name and is shown as it is.
QString groupChipText(const QString& filter)
{
    return (filter == QStringLiteral("all") ? QStringLiteral("Группа") : filter) + QStringLiteral(" ▾");
}

// A rounded pill label in two colours.
QWidget* pill(const QString& text, QRgb color, QRgb background, QWidget* parent)
{
    auto* badge = new StatusBadge(text, AppTheme::color(color), AppTheme::color(background), parent);
    badge->setObjectName(QStringLiteral("groupBadge"));
    return badge;
}

// A square label becomes a circle because its corner radius is half its side, and the font grows
// with it: size 52 gives a radius of 26 and a font size of about 17.3.
QWidget* circleInitials(const QString& initials, int size, QWidget* parent)
{
    auto* label = new AppLabel(initials, AppTheme::sans({.size = size / 3.0, .weight = 600, .color = AppTheme::color(AppTheme::muted)}),
                               parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: #F0EEE6; border-radius: %1px;").arg(size / 2));
    return label;
}

// A label and value line of the client card.
QWidget* keyValue(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    // Each row's value label has the same object name, "value", so the row's accessible name is
    // what tells one line of the card from another.
    row->setAccessibleName(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* key = new AppLabel(label, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), row);
    key->setFixedWidth(120);
    layout->addWidget(key);
    auto* shown = new AppLabel(value, AppTheme::sans({.size = 13.5, .weight = 500}), row);
    shown->setObjectName(QStringLiteral("value"));
    shown->setWordWrap(true);
    layout->addWidget(shown, 1);
    return row;
}

// The client list as tall as its rows: the box ends under the last client, and only a list
// taller than the page scrolls inside it.
class FittingListView : public QListView {
public:
    using QListView::QListView;
    // The height is computed from the row count instead of Qt's default hint: 5 clients without a
    // frame give 5 * 64 = 320 pixels. This holds only while the delegate draws rows of kRowHeight.
    QSize sizeHint() const override
    {
        const int rows = model() ? model()->rowCount() : 0;
        return {QListView::sizeHint().width(), rows * ClientRowDelegate::kRowHeight + 2 * frameWidth()};
    }
    // Lets the layout squeeze a long list down to two rows, 128 pixels, from where it scrolls. A
    // single client keeps its 64 pixels, and an empty list asks for none.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 2 * ClientRowDelegate::kRowHeight)}; }
};

}  // namespace

ClientsTab::ClientsTab(MarketingContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("clientSearch"));
    search_->setPlaceholderText(QStringLiteral("Поиск по имени или телефону…"));
    search_->setFixedHeight(38);
    search_->setFont(AppTheme::sansFont(13.5));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid #D1CEC2; border-radius: 10px;"
                                          " padding: 0 12px; color: #141413; } QLineEdit:focus { border: 1.5px solid #D97757; }"));
    // The saved search is put back before textChanged is connected. The other way round, the
    // handler would call refresh() while model_ and the boxes do not exist yet.
    search_->setText(context_.state.search);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text goes into the shared state and not just into the field, so a tab built later
        // from the same state starts with the same search.
        context_.state.search = text;
        refresh();
    });
    top->addWidget(search_, 1);
    const ChipLook look{.height = 38, .horizontalPadding = 12, .fontSize = 12.5};
    groupChip_ = new Chip(groupChipText(context_.state.groupFilter), false, look, this);
    groupChip_->setObjectName(QStringLiteral("groupFilterChip"));
    connect(groupChip_, &QAbstractButton::clicked, this, [this] { openGroupFilter(); });
    top->addWidget(groupChip_);
    auto* import = new Chip(QStringLiteral("↓ Импорт"), false, look, this);
    connect(import, &QAbstractButton::clicked, this, [this] {
        showToast(context_.screen, QStringLiteral("Импорт из Excel и iiko появится после подключения"),
                  ToastStyle::neutral(kDownloadIcon));
    });
    top->addWidget(import);
    column->addLayout(top);

    model_ = new ClientListModel(this);
    listBox_ = new ListCard(this);
    view_ = new FittingListView(listBox_);
    view_->setObjectName(QStringLiteral("clientList"));
    view_->setModel(model_);
    view_->setItemDelegate(new ClientRowDelegate(view_));
    view_->setFrameShape(QFrame::NoFrame);
    // With uniform sizes the view measures one row and uses the result for the rest, which keeps
    // the layout of thousands of clients cheap. Rows of differing heights would be laid out
    // wrongly.
    view_->setUniformItemSizes(true);
    view_->setMouseTracking(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // listBox_ is declared as a plain QWidget, and the cast is valid because it was created as a
    // ListCard just above.
    static_cast<ListCard*>(listBox_)->addRow(view_);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) { openCard(index.row()); });
    column->addWidget(listBox_);

    auto* empty = new ListCard(this);
    // The padding is the row's own layout: the text keeps clear of the box's border.
    auto* emptyRow = new QWidget(empty);
    auto* emptyLayout = new QVBoxLayout(emptyRow);
    emptyLayout->setContentsMargins(16, 28, 16, 28);
    auto* emptyText = new AppLabel(QStringLiteral("Клиенты не найдены"),
                                   AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}), emptyRow);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    empty->addRow(emptyRow);
    // The list box and the empty box both stay in the column; refresh() shows one and hides the
    // other.
    emptyBox_ = empty;
    column->addWidget(emptyBox_);
    // The stretch takes the height left over, so a short list is not pulled down to the bottom of
    // the page.
    column->addStretch(1);

    // A change of AppState reaches refresh() through queued_, so edits made elsewhere show up here
    // too. The direct call after it does the first fill and must stay last, since it touches the
    // model, the chip, the view and both boxes.
    queued_.follow(&context_.app, &AppState::changed);
    refresh();
}

void ClientsTab::refresh()
{
    model_->refill(context_.app.clients, context_.state.search, context_.state.groupFilter);
    groupChip_->setText(groupChipText(context_.state.groupFilter));
    // The caption's width changes with the group name, so the layout has to ask the chip for its
    // size again.
    groupChip_->updateGeometry();
    // Counted after the filter: the empty text appears both when there are no clients and when
    // none of them passes the search and group.
    const bool any = model_->rowCount() > 0;
    // The view's size hint depends on the row count, and the layout would keep the old height
    // without being told.
    view_->updateGeometry();
    listBox_->setVisible(any);
    emptyBox_->setVisible(!any);
}

void ClientsTab::openGroupFilter()
{
    // keys and labels run in parallel: index 0 is the "all" key with its own label, and after it
    // each group gives its name to both lists, in the order of clientGroups.
    QStringList keys{QStringLiteral("all")};
    QStringList labels{QStringLiteral("Все группы")};
    for (const ClientGroup& group : context_.app.clientGroups) {
        keys.append(group.name);
        labels.append(group.name);
    }
    auto* content = new ListCard;
    content->setObjectName(QStringLiteral("groupFilterSheet"));
    // The sheet may still be open when the tab is destroyed, for example after the screen is
    // rebuilt.
    QPointer<ClientsTab> self(this);
    for (int i = 0; i < keys.size(); ++i) {
        auto* row = new TextButton(labels.at(i), {}, AppTheme::color(AppTheme::ink), content);
        row->setAccessibleName(labels.at(i));
        row->setMinimumHeight(46);
        if (keys.at(i) == context_.state.groupFilter)
            row->setIconCode(Icons::check);
        // Each row's handler takes its own copy of the key, because the lists are locals and are
        // gone by the time of a tap.
        const QString key = keys.at(i);
        row->setOnTap([self, content, key] {
            if (self) {
                self->context_.state.groupFilter = key;
                self->refresh();
            }
            // Closes the sheet even when the tab is gone and the choice can no longer be applied.
            ModalRoute::closeFrom(content);
        });
        content->addRow(row);
    }
    showAppSheet(context_.screen, QStringLiteral("Группа"), content);
}

void ClientsTab::openCard(int row)
{
    // Guards clientAt(), which must not be given a row outside the list; an invalid model index
    // arrives here as row -1.
    if (row >= 0 && row < model_->rowCount())
        openCardOf(model_->clientAt(row));
}

// Builds the card from the client as it is at this moment. The labels do not follow later changes,
// and the button handlers keep their own copy because the reference points into the model's rows,
// which the next refill() may replace.
void ClientsTab::openCardOf(const Client& client)
{
    const BadgeColours colours = groupBadgeColours(client.group);
    // A client refers to its group by name, so the percent is looked up in the current groups and
    // is not read from the client.
    const qint64 percent = groupPercentByName(context_.app.clientGroups, client.group);
    // The month comes from the app's clock, not straight from the system date, so the cake mark
    // follows the same time as the rest of the app.
    const bool birthMonth = isBirthdayInMonth(client.birthday, context_.app.now().date().month());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("clientCard"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(circleInitials(client.initials(), 52, content));
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(new AppLabel(client.name, AppTheme::sans({.size = 16, .weight = 700}), content));
    nameColumn->addWidget(pill(client.group, colours.text, colours.background, content), 0, Qt::AlignLeft);
    header->addLayout(nameColumn, 1);
    column->addLayout(header);
    column->addSpacing(8);

    column->addWidget(keyValue(QStringLiteral("Телефон"), client.phone, content));
    column->addWidget(keyValue(QStringLiteral("E-mail"), client.email.value_or(QStringLiteral("—")), content));
    // The address line is left out when the address is missing or empty, while phone and e-mail
    // keep their lines in any case.
    if (client.address && !client.address->isEmpty())
        column->addWidget(keyValue(QStringLiteral("Адрес"), *client.address, content));
    column->addWidget(keyValue(QStringLiteral("Скидка"), QString::number(percent) + QStringLiteral("%"), content));
    column->addWidget(keyValue(QStringLiteral("Бонусы"), sum(client.bonus), content));
    column->addWidget(keyValue(QStringLiteral("Потрачено"), sum(client.totalSpent), content));
    const QString birthday = client.birthday ? *client.birthday : QStringLiteral("—");
    column->addWidget(keyValue(QStringLiteral("День рождения"), (birthMonth ? QStringLiteral("🎂 ") : QString()) + birthday,
                               content));
    column->addSpacing(10);
    column->addWidget(formFieldCaption(QStringLiteral("Покупки"), content));
    auto* purchases = new QWidget(content);
    purchases->setObjectName(QStringLiteral("purchases"));
    purchases->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and the rounding to this box; a bare rule would also
    // be inherited by the labels inside it.
    purchases->setStyleSheet(QStringLiteral("#purchases { background: #F0EEE6; border-radius: 12px; }"));
    auto* purchaseColumn = new QVBoxLayout(purchases);
    purchaseColumn->setContentsMargins(14, 12, 14, 12);
    const TextStyle muted = AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)});
    // With nothing spent the box shows one line and leaves out the bonus total, which the "Бонусы"
    // line above still gives.
    if (client.totalSpent < 1) {
        purchaseColumn->addWidget(new AppLabel(QStringLiteral("Покупок пока нет"), muted, purchases));
    } else {
        purchaseColumn->addWidget(new AppLabel(QStringLiteral("Всего покупок на ") + sum(client.totalSpent),
                                               AppTheme::sans({.size = 13.5, .weight = 600}), purchases));
        purchaseColumn->addWidget(new AppLabel(QStringLiteral("Накоплено бонусов: ") + sum(client.bonus), muted, purchases));
    }
    column->addWidget(purchases);
    column->addSpacing(14);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPointer<ClientsTab> self(this);
    auto* edit = new SecondaryButton(QStringLiteral("Редактировать"), {}, content);
    edit->setFullWidth(true);
    // The card closes before the form opens, so the old values are not left showing beneath it.
    // The tab is tested twice, once for opening the form and once more when the form reports back.
    edit->setOnTap([self, content, client] {
        ModalRoute::closeFrom(content);
        if (self)
            showClientForm(self->context_.screen, self->context_.app, [self](const Client&) {
                if (self)
                    self->context_.redraw();
            }, client);
    });
    auto* remove = new PrimaryButton(QStringLiteral("Удалить"), {}, content);
    remove->setColor(AppTheme::color(AppTheme::danger));
    remove->setFullWidth(true);
    // The card stays open under the question and is closed by confirmDelete() after a yes, so a
    // cancelled deletion returns to it.
    remove->setOnTap([self, content, client] {
        if (self)
            self->confirmDelete(client, content);
    });
    buttons->addWidget(edit, 1);
    buttons->addWidget(remove, 1);
    column->addLayout(buttons);
    showAppSheet(context_.screen, client.name, content);
}

void ClientsTab::confirmDelete(const Client& client, QWidget* card)
{
    // The debt is told from the record as it stands now; the card may be older.
    Client current = client;
    // When the client is no longer listed, the loop finds nothing and the text is made from the
    // card's copy.
    for (const Client& listed : context_.app.clients)
        if (listed.id == client.id)
            current = listed;
    QPointer<ClientsTab> self(this);
    QPointer<QWidget> cardContent(card);
    // The answer comes after this function has returned, so the handler keeps the id by value and
    // guarded pointers to the tab and the card, not the client reference.
    showConfirmDialog(context_.screen, {.title = QStringLiteral("Удалить клиента?"), .text = deleteClientText(current),
                                        .confirmLabel = QStringLiteral("Удалить"), .destructive = true})
        .then([self, cardContent, id = client.id](const QVariant& answer) {
            // An answer without a value reads as false, so it counts as a no. If the tab has gone
            // meanwhile, nothing is removed either.
            if (!answer.toBool() || !self)
                return;
            self->context_.app.removeClient(id);
            if (cardContent)
                ModalRoute::closeFrom(cardContent);
            showToast(self->context_.screen, QStringLiteral("Клиент удалён"), ToastStyle::danger(Icons::deleteOutline));
            self->refresh();
        });
}
