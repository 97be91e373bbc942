/*
 * Builds the sheet for creating or editing a client and turns its typed fields into a Client
 * record. showClientForm lays out the widgets, keeps the chosen gender and group in shared strings
 * that its handlers update, and on saving gathers all texts into a ClientFormInput. A new client
 * goes through newClientFromForm and AppState::addClient; an edited one is looked up again by id,
 * changed on a copy by applyClientForm and handed to saveClientProfile. The phone, address and
 * trimming helpers use no widgets, so both paths clean the texts the same way.
 */
#include "app/screens/shared/client_form.h"

#include "app/register/client_tab_figures.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// The trailing space belongs to the stored form. clientPhoneForField takes out exactly this text,
// so a phone stored without the space would appear whole in the field.
const QString kPhonePrefix = QStringLiteral("+998 ");
constexpr Icons::Icon kExpandIcon = 0xe5cf;

// A percent below 1 leaves the bare name, while 10 gives the name followed by " · 10%". Only the
// literal goes through arg, so a "%1" inside a group name stays as it is.
QString groupItemText(const ClientGroup& group)
{
    return group.percent >= 1 ? group.name + QStringLiteral(" · %1%").arg(group.percent) : group.name;
}

// The chooser's closed box in the danger colour while it shows a group that no longer exists.
void markMissingGroup(QComboBox* combo, const QList<ClientGroup>& groups)
{
    const QString shown = combo->currentData().toString();
    // An empty chooser is never marked. Otherwise the item's data, not its visible label, is
    // compared with the group names.
    const bool missing = combo->count() > 0
        && std::none_of(groups.begin(), groups.end(), [&](const ClientGroup& g) { return g.name == shown; });
    // An unset property also reads as false, so isValid lets the first call through to set it.
    // Later calls with the same answer skip the restyling.
    if (combo->property("missing").toBool() == missing && combo->property("missing").isValid())
        return;
    combo->setProperty("missing", missing);
    // Qt does not apply a property selector such as [missing="true"] again when the property
    // changes; taking the style off and putting it back makes the new colour show.
    combo->style()->unpolish(combo);
    combo->style()->polish(combo);
}

// Every item shows the name with its percent but carries the bare name as data. Finding the start
// item, marking a missing group and saving all work on that data, so the label can change without
// touching what is stored.
QComboBox* groupChooser(const QList<ClientGroup>& groups, const QString& chosen, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("clientGroup"));
    combo->setFont(AppTheme::sansFont(14));
    combo->setMinimumHeight(44);
    // On focus the border grows from 1 to 2 px while the side padding drops from 13 to 12. Both
    // add up to 14, so the text does not shift.
    combo->setStyleSheet(QStringLiteral("QComboBox { background: #FFFFFF; color: #141413; border: 1px solid #D1CEC2;"
                                        " border-radius: 12px; padding: 0px 13px; }"
                                        "QComboBox[missing=\"true\"] { color: #BF4D43; }"
                                        "QComboBox:focus { border: 2px solid #D97757; padding: 0px 12px; }"
                                        "QComboBox::drop-down { border: none; width: 32px; }"
                                        "QComboBox::down-arrow { image: none; }"));
    // The style sheet drops the native arrow; the icon font draws one that fits the rounded box.
    auto* arrowRow = new QHBoxLayout(combo);
    arrowRow->setContentsMargins(0, 0, 10, 0);
    arrowRow->addStretch(1);
    auto* arrow = new IconLabel(kExpandIcon, 22, AppTheme::color(AppTheme::muted), combo);
    // The icon lies on top of the box; without this, a click on it would not reach the chooser and
    // open the list.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowRow->addWidget(arrow);
    for (const ClientGroup& group : groups)
        combo->addItem(groupItemText(group), group.name);
    // What the box shows is what is saved: a group that no longer exists is shown as itself,
    // marked, and cannot be picked again once another one is chosen.
    if (!groups.isEmpty() && combo->findData(chosen) < 0) {
        // The data stays the stored name, so findData below returns 0 for this item and an
        // untouched form saves the old text.
        combo->insertItem(0, Dropdown::missingValueLabel(chosen), chosen);
        if (auto* items = qobject_cast<QStandardItemModel*>(combo->model()))
            items->item(0)->setEnabled(false);
        // This colours the entry in the open list; the closed box gets its colour from the style
        // sheet through markMissingGroup.
        combo->setItemData(0, AppTheme::color(AppTheme::danger), Qt::ForegroundRole);
    }
    // With no groups findData gives -1 and index 0 selects nothing in an empty chooser, so the box
    // stays blank.
    combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
    markMissingGroup(combo, groups);
    return combo;
}

// Text made only of blanks counts as not typed, which lets the callers decide between dropping a
// value, keeping the old one and filling in a default.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

LabeledField* formField(const QString& name, LabeledFieldOptions options, QWidget* parent)
{
    auto* field = new LabeledField(QString(), options, parent);
    field->setObjectName(name);
    return field;
}

// Two blocks side by side; a right block with a fixed width leaves the rest to the left one.
QWidget* pair(QWidget* left, QWidget* right, int rightWidth, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(left, 1);
    if (rightWidth > 0)
        right->setFixedWidth(rightWidth);
    // With rightWidth 0 both blocks stretch equally. The right one is aligned to the bottom, so it
    // stays on the lower edge when the left block is taller.
    layout->addWidget(right, rightWidth > 0 ? 0 : 1, Qt::AlignBottom);
    return row;
}

// groupDiscountOf asks for a client, so a throwaway one with only its group set carries the name.
qint64 groupPercentOf(const QList<ClientGroup>& groups, const QString& name)
{
    Client member;
    member.group = name;
    return groupDiscountOf(groups, member);
}

// The pointer leads into the list itself and holds only until that list changes. The save handler
// therefore copies the record before it writes through AppState.
const Client* clientById(const QList<Client>& clients, qint64 id)
{
    for (const Client& client : clients)
        if (client.id == id)
            return &client;
    return nullptr;
}

}  // namespace

QString clientPhoneFromField(const QString& text)
{
    // Typed "+998 90 123-45-67" loses its first four characters and the blank after them, leaving
    // "90 123-45-67" for the prefix below. The second trim is what keeps a double space out.
    QString number = text.trimmed();
    // A number typed with its own country code keeps one.
    if (number.startsWith(QStringLiteral("+998")))
        number = number.mid(4).trimmed();
    return kPhonePrefix + (number.isEmpty() ? QStringLiteral("—") : number);
}

QString clientPhoneForField(const QString& phone)
{
    // remove changes the string in place, so it works on a copy of the argument.
    return QString(phone).remove(kPhonePrefix);
}

QString defaultClientGroup(const QList<ClientGroup>& groups)
{
    // List order decides between several groups of 5 %: the first one wins.
    for (const ClientGroup& group : groups)
        if (group.percent == 5)
            return group.name;
    return groups.isEmpty() ? QString() : groups.first().name;
}

std::optional<QString> clientAddressFrom(const QString& first, const QString& second)
{
    QStringList parts;
    // Trimming comes before the emptiness test, so a blank first address leaves no leading
    // separator: " " and "Навои 5" give "Навои 5".
    for (const QString& part : {first.trimmed(), second.trimmed()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.join(QStringLiteral(" · ")));
}

Client newClientFromForm(const ClientFormInput& input, qint64 id)
{
    Client client;
    client.id = id;
    client.name = input.name.trimmed();
    client.phone = clientPhoneFromField(input.phone);
    client.group = input.group;
    // Without a typed card, id 24 gets card number "1024".
    client.card = trimmedOrNone(input.card).value_or(QString::number(id + 1000));
    client.birthday = trimmedOrNone(input.birthday);
    client.gender = input.gender;
    client.email = trimmedOrNone(input.email);
    client.comment = trimmedOrNone(input.comment);
    client.address = clientAddressFrom(input.address, input.secondAddress);
    return client;
}

// Fields this function does not touch, the id among them, stay as they are in the client passed
// in. The caller must therefore hand over a copy of the current record, not an empty Client.
void applyClientForm(Client& client, const ClientFormInput& input)
{
    client.name = input.name.trimmed();
    // An emptied field does not wipe a known number. Only a client with no phone text at all gets
    // "+998 —" from an empty field.
    if (!input.phone.trimmed().isEmpty() || client.phone.isEmpty())
        client.phone = clientPhoneFromField(input.phone);
    client.group = input.group;
    if (const auto card = trimmedOrNone(input.card))
        client.card = *card;
    if (const auto birthday = trimmedOrNone(input.birthday))
        client.birthday = birthday;
    client.gender = input.gender;
    // Unlike card and birthday above, these two are assigned without a test, so clearing the field
    // clears the value.
    client.email = trimmedOrNone(input.email);
    client.comment = trimmedOrNone(input.comment);
    if (const auto address = clientAddressFrom(input.address, input.secondAddress))
        client.address = address;
}

// The sheet stays open after this function returns. The handlers therefore capture widget pointers
// and shared strings by value, and AppState, held by address, must outlive the sheet.
void showClientForm(QWidget* context, AppState& app, std::function<void(const Client&)> onSaved,
                    std::optional<Client> existing)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("clientForm"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    using Keyboard = LabeledFieldKeyboard;

    auto* name = formField(QStringLiteral("clientName"), {.hint = QStringLiteral("Имя и фамилия"), .keyboard = Keyboard::Text},
                           content);
    column->addWidget(captioned(QStringLiteral("Имя *"), name));

    // Shared because the chip handlers write it and the save handler reads it later. A client
    // without a stored gender starts on "М".
    auto gender = std::make_shared<QString>(existing && existing->gender ? *existing->gender : QStringLiteral("М"));
    auto* birthday = formField(QStringLiteral("clientBirthday"), {.hint = QStringLiteral("дд.мм.гггг"), .keyboard = Keyboard::Text},
                               content);
    // The chips take their height from the birthday field, so the field has to be created first
    // for the two boxes to match.
    auto* genderChoice = new ChipGroup({.labels = {QStringLiteral("М"), QStringLiteral("Ж")}, .selected = *gender},
                                       ChipLook{.height = fieldBoxHeight(birthday), .horizontalPadding = 22, .fontSize = 14});
    genderChoice->setObjectName(QStringLiteral("clientGender"));
    column->addWidget(pair(captioned(QStringLiteral("Пол"), genderChoice),
                           captioned(QStringLiteral("Дата рождения"), birthday), 0, content));

    const QString startGroup = existing ? existing->group : defaultClientGroup(app.clientGroups);
    QComboBox* group = groupChooser(app.clientGroups, startGroup, nullptr);
    // Only shown: the percent belongs to the group and is changed on the groups tab.
    auto* percent = formField(QStringLiteral("clientPercent"), {.keyboard = Keyboard::Number}, content);
    percent->setText(QString::number(existing ? groupPercentOf(app.clientGroups, startGroup) : 5));
    percent->lineEdit()->setAlignment(Qt::AlignCenter);
    group->setFixedHeight(fieldBoxHeight(percent));
    column->addWidget(pair(captioned(QStringLiteral("Группа"), group), captioned(QStringLiteral("Скидка %"), percent), 90,
                           content));

    auto* phone = formField(QStringLiteral("clientPhone"), {.hint = QStringLiteral("90 123-45-67"), .keyboard = Keyboard::Phone},
                            content);
    auto* card = formField(QStringLiteral("clientCard"), {.hint = QStringLiteral("Например: 1024"), .keyboard = Keyboard::Number},
                           content);
    column->addWidget(pair(captioned(QStringLiteral("Телефон · +998"), phone), captioned(QStringLiteral("Номер карты"), card), 0,
                           content));
    auto* email = formField(QStringLiteral("clientEmail"),
                            {.hint = QStringLiteral("client@example.com"), .keyboard = Keyboard::Email}, content);
    column->addWidget(captioned(QStringLiteral("E-mail"), email));
    auto* comment = formField(QStringLiteral("clientComment"),
                              {.hint = QStringLiteral("Например: любит место у окна"), .keyboard = Keyboard::Text}, content);
    column->addWidget(captioned(QStringLiteral("Комментарий"), comment));
    auto* address = formField(QStringLiteral("clientAddress"),
                              {.hint = QStringLiteral("Улица, дом, квартира"), .keyboard = Keyboard::Text}, content);
    column->addWidget(captioned(QStringLiteral("Адрес доставки"), address));
    auto* secondAddress = formField(QStringLiteral("clientSecondAddress"),
                                    {.hint = QStringLiteral("Второй адрес"), .keyboard = Keyboard::Text}, content);
    secondAddress->caption()->hide();
    // Hidden means not used: the save handler reads this field only while it is visible.
    secondAddress->hide();
    column->addSpacing(-2);
    column->addWidget(secondAddress);
    auto* addAddress = new TextButton(QStringLiteral("＋ Добавить адрес"), {}, AppTheme::color(AppTheme::accent), content);
    // The step goes one way. The button disappears once tapped, which limits the form to two
    // addresses.
    addAddress->setOnTap([addAddress, secondAddress] {
        addAddress->hide();
        secondAddress->show();
        secondAddress->setFocusToField();
    });
    column->addWidget(addAddress, 0, Qt::AlignLeft);

    if (existing) {
        name->setText(existing->name);
        birthday->setText(existing->birthday.value_or(QString()));
        card->setText(existing->card);
        // A stored "+998 —" shows as "—", and saving it untouched builds "+998 —" again.
        phone->setText(clientPhoneForField(existing->phone));
        email->setText(existing->email.value_or(QString()));
        comment->setText(existing->comment.value_or(QString()));
        // Two addresses saved earlier come back as one text, separator included, in the first
        // field. A second address typed now is appended to that text with another " · ".
        address->setText(existing->address.value_or(QString()));
    }
    column->addSpacing(6);

    // Untouched, the chooser keeps the group text the client had, even one that no longer exists,
    // and shows it as such.
    auto chosenGroup = std::make_shared<QString>(startGroup);
    // The save handler captures with [=], which would copy the object behind the reference app; a
    // pointer copies only the address.
    AppState* state = &app;
    // activated fires only when the user picks an item, not on setCurrentIndex, so filling the
    // chooser leaves chosenGroup alone. The groups are read from the state at that moment, so the
    // percent and the mark follow changes made while the sheet is open.
    QObject::connect(group, &QComboBox::activated, group, [state, group, percent, chosenGroup] {
        *chosenGroup = group->currentData().toString();
        markMissingGroup(group, state->clientGroups);
        percent->setText(QString::number(groupPercentOf(state->clientGroups, *chosenGroup)));
    });
    // The shared string is what gets saved; setSelected only updates the look, so each handler has
    // to do both.
    QObject::connect(genderChoice->chip(QStringLiteral("М")), &QAbstractButton::clicked, genderChoice, [genderChoice, gender] {
        *gender = QStringLiteral("М");
        genderChoice->setSelected(*gender);
    });
    QObject::connect(genderChoice->chip(QStringLiteral("Ж")), &QAbstractButton::clicked, genderChoice, [genderChoice, gender] {
        *gender = QStringLiteral("Ж");
        genderChoice->setSelected(*gender);
    });

    // The caller's screen may be destroyed while the sheet is open. The guarded pointer then turns
    // null and the toasts are skipped.
    QPointer<QWidget> screen(context);
    auto* save = new PrimaryButton(existing ? QStringLiteral("Сохранить") : QStringLiteral("Добавить клиента"), {}, content);
    save->setObjectName(QStringLiteral("clientSave"));
    save->setFullWidth(true);
    save->setOnTap([=] {
        const ClientFormInput input{.name = name->text(), .gender = *gender, .birthday = birthday->text(),
                                    .group = *chosenGroup, .phone = phone->text(), .card = card->text(),
                                    .email = email->text(), .comment = comment->text(), .address = address->text(),
                                    .secondAddress = secondAddress->isVisible() ? secondAddress->text() : QString()};
        const QString trimmed = input.name.trimmed();
        // The name is checked before anything is written, and the sheet stays open with all fields
        // intact so the user can go on.
        if (trimmed.isEmpty()) {
            showToast(content, QStringLiteral("Введите имя"), ToastStyle::danger());
            return;
        }
        Client saved;
        if (existing) {
            // The record as the state holds it now, so counters that sales changed stay current.
            const Client* current = clientById(state->clients, existing->id);
            // The id is no longer in the state: the sheet closes, nothing is written and onSaved
            // is not called.
            if (!current) {
                ModalRoute::closeFrom(content);
                if (screen)
                    showToast(screen, QStringLiteral("Клиент удалён на другой кассе — изменения не сохранены"),
                              ToastStyle::danger());
                return;
            }
            // The copy starts from the state's record rather than from existing, which dates from
            // the opening of the sheet; only the profile fields are then laid over it.
            saved = *current;
            applyClientForm(saved, input);
            state->saveClientProfile(saved);
        } else {
            // The id is taken at saving, not at opening, so a sheet closed without saving asks for
            // none.
            saved = newClientFromForm(input, state->newClientId());
            state->addClient(saved);
            // The record as the state keeps it: the welcome bonus may have been added.
            if (const Client* added = clientById(state->clients, saved.id))
                saved = *added;
        }
        // The sheet goes first so that the toast appears on the caller's screen and the callback
        // runs with the form already closed.
        ModalRoute::closeFrom(content);
        if (screen)
            showToast(screen, existing ? QStringLiteral("Клиент сохранён") : QStringLiteral("Клиент добавлен: ") + trimmed);
        // The callback may be empty, and calling an empty std::function would throw.
        if (onSaved)
            onSaved(saved);
    });
    column->addSpacing(10);
    column->addWidget(save);
    // Submitting the name field presses the save button, so it passes the same name check as a
    // tap.
    QObject::connect(name, &LabeledField::submitted, save, &QAbstractButton::click);

    showAppSheet(context, existing ? QStringLiteral("Клиент") : QStringLiteral("Новый клиент"), content);
    // Focus is set on the next turn of the event loop, once the sheet has been put up. With name
    // as the context object the call is dropped if the field is gone by then.
    QTimer::singleShot(0, name, [name] { name->setFocusToField(); });
}
